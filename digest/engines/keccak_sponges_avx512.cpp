// The sponges of a KeccakAbsorbSponges call, eight at a time (four or fewer
// at a time in YMM registers), for processors with AVX-512 F and VL
// (compiled with -mavx2 -mavx512f -mavx512vl): sponge i lives in 64-bit word
// i of 25 vector registers, one register per lane, and every instruction of a
// round works on the same lane of every state. Rho and theta's
// rotations are vprolq, chi's a ^ (~b & c) is one vpternlogq and a column
// parity two: 95 instructions a round. The state stays in registers from
// step to step (the rounds spill a few of theta's values); the blocks come in
// through the staging of keccak_interleaved.h, one load and exclusive or per
// lane.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/keccak_constants.h"
#include "digest/engines/keccak_interleaved.h"
#include "digest/engines/kernels.h"

namespace digest::engines {

namespace {

// Truth tables of vpternlogq on (a, b, c).
constexpr int kXor3 = 0x96;  // a ^ b ^ c
constexpr int kChi = 0xD2;   // a ^ (~b & c)

// The operations of a round on one register width: eight sponges in ZMM
// registers, or four in YMM ones (AVX-512 VL gives these the same rotations
// and three-input logic, and 32 registers).
struct Zmm {
    using V = __m512i;
    static constexpr std::size_t kWidth = 8;
    // The zero-masked form with every word kept is the same vprolq; GCC
    // 12's plain form warns of its undefined source.
    template <unsigned N>
    [[gnu::always_inline]] static V Rotate(V x) { return _mm512_maskz_rol_epi64(0xFF, x, N); }
    [[gnu::always_inline]] static V Xor(V a, V b) { return _mm512_xor_si512(a, b); }
    template <int Table>
    [[gnu::always_inline]] static V Logic(V a, V b, V c) { return _mm512_ternarylogic_epi64(a, b, c, Table); }
    [[gnu::always_inline]] static V Broadcast(std::uint64_t word) {
        return _mm512_set1_epi64(static_cast<long long>(word));
    }
    [[gnu::always_inline]] static V Load(const std::uint64_t* row) { return _mm512_load_si512(row); }
    [[gnu::always_inline]] static void Store(std::uint64_t* row, V x) { _mm512_store_si512(row, x); }
};

struct Ymm {
    using V = __m256i;
    static constexpr std::size_t kWidth = 4;
    template <unsigned N>
    [[gnu::always_inline]] static V Rotate(V x) { return _mm256_maskz_rol_epi64(0xF, x, N); }
    [[gnu::always_inline]] static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    template <int Table>
    [[gnu::always_inline]] static V Logic(V a, V b, V c) { return _mm256_ternarylogic_epi64(a, b, c, Table); }
    [[gnu::always_inline]] static V Broadcast(std::uint64_t word) {
        return _mm256_set1_epi64x(static_cast<long long>(word));
    }
    [[gnu::always_inline]] static V Load(const std::uint64_t* row) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(row));
    }
    [[gnu::always_inline]] static void Store(std::uint64_t* row, V x) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(row), x);
    }
};

template <class W, unsigned N>
[[gnu::always_inline]] inline typename W::V Rotate(typename W::V x) {
    if constexpr (N == 0) {
        return x;
    } else {
        return W::template Rotate<N>(x);
    }
}

// Row Y of the round's output: theta's `d` is added to the five lanes that
// rho and pi bring in, chi combines them.
template <class W, std::size_t Y, std::size_t... X>
[[gnu::always_inline]] inline void Row(const typename W::V (&a)[kLanes], typename W::V (&e)[kLanes],
                                       const typename W::V (&d)[5], std::index_sequence<X...>) {
    typename W::V b[5];
    ((b[X] = Rotate<W, kRho.v[PiSource(X + 5 * Y)]>(W::Xor(a[PiSource(X + 5 * Y)], d[PiSource(X + 5 * Y) % 5]))),
     ...);
    ((e[X + 5 * Y] = W::template Logic<kChi>(b[X], b[(X + 1) % 5], b[(X + 2) % 5])), ...);
}

// Whole states are copied, loaded, stored and absorbed into lane by lane
// with indices known at compile time, so that they stay in registers.
template <class V, std::size_t... K>
[[gnu::always_inline]] inline void Copy(const V (&from)[kLanes], V (&to)[kLanes], std::index_sequence<K...>) {
    ((to[K] = from[K]), ...);
}

// One round, iota included. What theta adds to the lanes of column x, the
// parity of column x - 1 and the rotated parity of column x + 1, is summed
// into d[x] first and added to each lane just before its rotation: five
// instructions more than adding the two parities with one vpternlogq per
// lane ahead of the rows, but then exclusive ors and rotations alternate and
// more of the processor's pipes are busy at once (a tenth faster here).
template <class W, std::size_t... Y>
[[gnu::always_inline]] inline void Round(typename W::V (&a)[kLanes], std::uint64_t constant,
                                         std::index_sequence<Y...>) {
    using V = typename W::V;
    V c[5], d[5];
    for (std::size_t x = 0; x < 5; ++x) {
        c[x] = W::template Logic<kXor3>(W::template Logic<kXor3>(a[x], a[x + 5], a[x + 10]), a[x + 15], a[x + 20]);
    }
    for (std::size_t x = 0; x < 5; ++x) d[x] = W::Xor(c[(x + 4) % 5], Rotate<W, 1>(c[(x + 1) % 5]));
    V e[kLanes];
    (Row<W, Y>(a, e, d, std::make_index_sequence<5>{}), ...);
    e[0] = W::Xor(e[0], W::Broadcast(constant));
    Copy(e, a, std::make_index_sequence<kLanes>{});
}

template <class W>
class Group {
public:
    static constexpr std::size_t kWidth = W::kWidth;

    [[gnu::always_inline]] explicit Group(const Interleaved<kWidth>& states) {
        Load(states, std::make_index_sequence<kLanes>{});
    }

    [[gnu::always_inline]] void Absorb(const Interleaved<kWidth>& staged, std::size_t rateLanes) {
        AbsorbRows(staged, rateLanes, std::make_index_sequence<kLanes>{});
    }

    [[gnu::always_inline]] void Permute() {
        for (std::size_t round = 0; round < kRounds; ++round) {
            Round<W>(a_, kRoundConstants.v[round], std::make_index_sequence<5>{});
        }
    }

    [[gnu::always_inline]] void Store(Interleaved<kWidth>& states) const {
        StoreRows(states, std::make_index_sequence<kLanes>{});
    }

private:
    template <std::size_t... K>
    [[gnu::always_inline]] void Load(const Interleaved<kWidth>& states, std::index_sequence<K...>) {
        ((a_[K] = W::Load(states.rows[K])), ...);
    }

    template <std::size_t... K>
    [[gnu::always_inline]] void AbsorbRows(const Interleaved<kWidth>& staged, std::size_t rateLanes,
                                           std::index_sequence<K...>) {
        ((K < rateLanes ? a_[K] = W::Xor(a_[K], W::Load(staged.rows[K])) : a_[K]), ...);
    }

    template <std::size_t... K>
    [[gnu::always_inline]] void StoreRows(Interleaved<kWidth>& states, std::index_sequence<K...>) const {
        (W::Store(states.rows[K], a_[K]), ...);
    }

    typename W::V a_[kLanes];
};

}  // namespace

// Up to four sponges in YMM registers: where a 512-bit operation costs more
// than a 256-bit one (Intel's cores with two 512-bit pipes but three 256-bit
// ones, cores that split 512-bit operations in two), the lanes of a ZMM
// register that no sponge fills would only cost.
void KeccakSpongesAvx512(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                         std::size_t sponges, std::size_t steps) noexcept {
    if (sponges <= Ymm::kWidth) {
        AbsorbSpongesInGroups<Ymm::kWidth, Group<Ymm>>(lanes, blocks, rates, sponges, steps);
    } else {
        AbsorbSpongesInGroups<Zmm::kWidth, Group<Zmm>>(lanes, blocks, rates, sponges, steps);
    }
}

// Every group in ZMM registers, for cores that run 512-bit operations as
// fast as 256-bit ones.
void KeccakSpongesAvx512Zmm(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                            std::size_t sponges, std::size_t steps) noexcept {
    AbsorbSpongesInGroups<Zmm::kWidth, Group<Zmm>>(lanes, blocks, rates, sponges, steps);
}

}  // namespace digest::engines
