// MD5 beside the SHA-512 sizes over the same blocks, for processors with
// AVX-512 F and VL and BMI1/BMI2 (compiled with -mavx2 -mavx512f -mavx512vl
// -mbmi -mbmi2).
//
// MD5's steps are a chain in general-purpose registers, each waiting for the
// one before; the SHA-512 lanes' rounds are chains in vector registers.
// Written interleaved (interleave.h), each MD5 block beside half of a
// 128-byte block's eighty rounds, the out-of-order core runs them side by
// side. For that, neither may crowd the other's registers: MD5 reads its
// message words straight from the block as memory operands, and the
// SHA-512 schedule is made in vector registers, so that only MD5 works in
// general-purpose registers. Both halves of a
// block run the same code, a loop of two turns: unrolled over the whole
// block, the code measured no faster and its speed swung with its layout.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/interleave.h"
#include "digest/engines/kernels.h"
#include "digest/engines/sha2_constants.h"
#include "digest/engines/sha512_avx512_ops.h"
#include "digest/engines/sha512_shared.h"

namespace digest::engines {

namespace {

// The SHA-512 schedule of one block in vector registers, two words a step
// (W[t] depends on W[t - 2]), with AVX-512's rotates and three-input
// exclusive or: vector work beside the rounds' vector chains, rather than
// general-purpose work beside MD5's. Step j makes words 2j and 2j + 1 and
// stores them plus their round constants at wk[2j]; steps 0 to 7 load the
// block's words, the others compute theirs from the eight steps before,
// kept in registers, step j in w[j % 8], the latest also in `last`. (In the
// SHA-512 lanes alone, the schedule runs in general-purpose registers,
// which their rounds leave idle.)
class VectorSchedule {
public:
    // Steps 0 to 7.
    [[gnu::always_inline]] void Load(const std::uint8_t* block, std::uint64_t* wk) {
        const __m128i swap = _mm_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL);
        for (int j = 0; j < 8; ++j) {
            w_[j] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * j)), swap);
            Store(w_[j], j, wk);
        }
        last_ = w_[7];
    }

    // Step j (8 to 39), with Slot = j % 8.
    template <int Slot>
    [[gnu::always_inline]] void Compute(int j, std::uint64_t* wk) {
        const __m128i w15 = _mm_alignr_epi8(w_[(Slot + 1) % 8], w_[Slot], 8);
        const __m128i w7 = _mm_alignr_epi8(w_[(Slot + 5) % 8], w_[(Slot + 4) % 8], 8);
        // sigma1 of the step before comes last: the rest need not wait.
        const __m128i rest = _mm_add_epi64(_mm_add_epi64(w_[Slot], Sigma0(w15)), w7);
        last_ = _mm_add_epi64(rest, Sigma1(last_));
        w_[Slot] = last_;
        Store(last_, j, wk);
    }

    // The whole schedule at once.
    void Whole(const std::uint8_t* block, std::uint64_t* wk) {
        Load(block, wk);
        for (int j = 8; j < 40; j += 8) {
            Compute<0>(j, wk), Compute<1>(j + 1, wk), Compute<2>(j + 2, wk), Compute<3>(j + 3, wk);
            Compute<4>(j + 4, wk), Compute<5>(j + 5, wk), Compute<6>(j + 6, wk), Compute<7>(j + 7, wk);
        }
    }

private:
    static __m128i Sigma0(__m128i x) {
        return _mm_ternarylogic_epi64(_mm_ror_epi64(x, 1), _mm_ror_epi64(x, 8), _mm_srli_epi64(x, 7), 0x96);
    }
    static __m128i Sigma1(__m128i x) {
        return _mm_ternarylogic_epi64(_mm_ror_epi64(x, 19), _mm_ror_epi64(x, 61), _mm_srli_epi64(x, 6), 0x96);
    }

    [[gnu::always_inline]] static void Store(__m128i x, int j, std::uint64_t* wk) {
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants64 + 2 * j));
        _mm_store_si128(reinterpret_cast<__m128i*>(wk + 2 * j), _mm_add_epi64(x, k));
    }

    __m128i w_[8];
    __m128i last_;
};

// Forty SHA-512 rounds, half a block's, as a function of interleave.h beside
// one MD5 block (a group is a round), with sixteen steps of the next
// block's schedule among them, two every five rounds: steps `first` to
// `first` + 15, `first` being 8 or 24, so that each step's place in the
// schedule's ring is known here. Forty rounds leave the words in their
// places, so both halves run the same code.
class HalfRounds {
public:
    static constexpr int kGroups = 40;

    HalfRounds(sha512_shared::V (&v)[8], const std::uint64_t* wk, VectorSchedule& schedule, int first,
               std::uint64_t* nextWk)
        : v_(v), wk_(wk), schedule_(schedule), first_(first), nextWk_(nextWk) {}

    template <int G>
    [[gnu::always_inline]] void Rounds() {
        constexpr int r = G % 8;
        sha512_shared::Round<Avx512Ops>(v_[(8 - r) % 8], v_[(9 - r) % 8], v_[(10 - r) % 8], v_[(11 - r) % 8],
                                        v_[(12 - r) % 8], v_[(13 - r) % 8], v_[(14 - r) % 8], v_[(15 - r) % 8],
                                        wk_ + G);
        if constexpr (G % 5 == 1 || G % 5 == 3) {
            constexpr int k = 2 * (G / 5) + (G % 5 == 3 ? 1 : 0);
            schedule_.Compute<k % 8>(first_ + k, nextWk_);
        }
    }

private:
    sha512_shared::V (&v_)[8];
    const std::uint64_t* wk_;
    VectorSchedule& schedule_;
    int first_;
    std::uint64_t* nextWk_;
};

// Slices of a 64-byte MD5 block: five rounds and eight MD5 steps each.
constexpr int kSlicesOf64 = 8;

}  // namespace

void MD5SHA512Avx512(std::uint32_t* md5, std::uint64_t* const* sha512, std::size_t sha512Count,
                     const std::uint8_t* blocks, std::size_t count) noexcept {
    const std::size_t together = sha512Count < 4 ? sha512Count : 4;
    // More states than one register's four go on their own, over the same
    // blocks.
    if (sha512Count > together) SHA512SharedAvx512(sha512 + together, sha512Count - together, blocks, count);
    if (count != 0) {
        using sha512_shared::V;
        V h[8];
        sha512_shared::LoadStates(sha512, together, h);
        interleave::MD5Steps<true> md5Function(md5);
        // The schedule of the next block is made while the current block's
        // rounds run, into the other half of a double buffer: its steps are a
        // chain of their own that the rounds need not wait for. After the
        // last block the same block is scheduled once more, unused.
        VectorSchedule schedule;
        alignas(32) std::uint64_t wk[2][80];
        schedule.Whole(blocks, wk[0]);
        unsigned current = 0;
        for (; count > 0; --count, blocks += 128, current ^= 1) {
            schedule.Load(count > 1 ? blocks + 128 : blocks, wk[current ^ 1]);
            V v[8];
            for (int i = 0; i < 8; ++i) v[i] = h[i];
            for (int half = 0; half < 2; ++half) {
                md5Function.Begin(blocks + 64 * half);
                HalfRounds rounds(v, wk[current] + 40 * half, schedule, 8 + 16 * half, wk[current ^ 1]);
                interleave::AllSlices<kSlicesOf64>(std::make_integer_sequence<int, kSlicesOf64>{}, md5Function,
                                                   rounds);
                md5Function.End();
            }
            for (int i = 0; i < 8; ++i) h[i] = sha512_shared::Add(h[i], v[i]);
        }
        md5Function.Store();
        sha512_shared::StoreStates(sha512, together, h);
    }
}

}  // namespace digest::engines
