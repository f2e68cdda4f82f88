// Up to four Keccak-f[1600] sponges at once for processors with AVX2
// (compiled with -mavx2): sponge i lives in 64-bit word i of 25 YMM-sized
// lanes, and every instruction of a round works on the same lane of the four
// states. Sixteen YMM registers do not hold 25 lanes, so the rounds work as
// those of keccak_rounds.h do: the lanes live in memory, in two arrays that
// the rounds alternate between, and a round reads them as memory operands a
// row of its output at a time. The column parities of theta stay in
// registers instead: each row adds itself into the next round's as it is
// written. Rotations are two shifts and an or; chi's ~b & c is one vpandn.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/keccak_constants.h"
#include "digest/engines/keccak_interleaved.h"
#include "digest/engines/kernels.h"

namespace digest::engines {

namespace {

constexpr std::size_t kWidth = 4;  // sponges per group, one per 64-bit word

using Parities = __m256i[5];

template <unsigned N>
[[gnu::always_inline]] inline __m256i Rotate(__m256i x) {
    if constexpr (N == 0) {
        return x;
    } else {
        return _mm256_or_si256(_mm256_slli_epi64(x, N), _mm256_srli_epi64(x, 64 - N));
    }
}

[[gnu::always_inline]] inline __m256i Xor(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }

// Row Y of the round's output, written to `e`: rho and pi bring in the five
// lanes that theta's `d` has been added to, chi combines them (iota too in
// row 0), and the row goes into the parities `next` of the next round.
template <std::size_t Y, std::size_t... X>
[[gnu::always_inline]] inline void RoundRow(const __m256i* a, __m256i* e, const Parities& d, Parities& next,
                                            std::uint64_t constant, std::index_sequence<X...>) {
    __m256i b[5], row[5];
    ((b[X] = Rotate<kRho.v[PiSource(X + 5 * Y)]>(Xor(a[PiSource(X + 5 * Y)], d[PiSource(X + 5 * Y) % 5]))), ...);
    ((row[X] = Xor(b[X], _mm256_andnot_si256(b[(X + 1) % 5], b[(X + 2) % 5]))), ...);
    if constexpr (Y == 0) {
        row[0] = Xor(row[0], _mm256_set1_epi64x(static_cast<long long>(constant)));
        ((next[X] = row[X]), ...);
    } else {
        ((next[X] = Xor(next[X], row[X])), ...);
    }
    ((e[X + 5 * Y] = row[X]), ...);
}

// One round from lanes `a`, whose column parities are `c`, into lanes `e`,
// whose parities it leaves in `c`.
template <std::size_t... Y>
[[gnu::always_inline]] inline void RoundInto(const __m256i* a, __m256i* e, Parities& c, std::uint64_t constant,
                                             std::index_sequence<Y...>) {
    Parities d;
    for (std::size_t x = 0; x < 5; ++x) d[x] = Xor(c[(x + 4) % 5], Rotate<1>(c[(x + 1) % 5]));
    (RoundRow<Y>(a, e, d, c, constant, std::make_index_sequence<5>{}), ...);
}

// The permutation of the lanes at `a`, two rounds per turn of the loop so
// that the lanes end where they started.
[[gnu::noinline]] void PermuteLanes(__m256i* __restrict a) noexcept {
    alignas(32) __m256i e[kLanes];
    Parities c;
    for (std::size_t x = 0; x < 5; ++x) c[x] = Xor(Xor(Xor(a[x], a[x + 5]), Xor(a[x + 10], a[x + 15])), a[x + 20]);
    constexpr auto kRows = std::make_index_sequence<5>{};
    for (std::size_t round = 0; round < kRounds; round += 2) {
        RoundInto(a, e, c, kRoundConstants.v[round], kRows);
        RoundInto(e, a, c, kRoundConstants.v[round + 1], kRows);
    }
}

class Group {
public:
    explicit Group(const Interleaved<kWidth>& states) {
        for (std::size_t k = 0; k < kLanes; ++k) a_[k] = _mm256_load_si256(Row(states, k));
    }

    void Absorb(const Interleaved<kWidth>& staged, std::size_t rateLanes) {
        for (std::size_t k = 0; k < rateLanes; ++k) a_[k] = Xor(a_[k], _mm256_load_si256(Row(staged, k)));
    }

    void Permute() { PermuteLanes(a_); }

    void Store(Interleaved<kWidth>& states) const {
        for (std::size_t k = 0; k < kLanes; ++k) _mm256_store_si256(Row(states, k), a_[k]);
    }

private:
    static const __m256i* Row(const Interleaved<kWidth>& lanes, std::size_t k) {
        return reinterpret_cast<const __m256i*>(lanes.rows[k]);
    }
    static __m256i* Row(Interleaved<kWidth>& lanes, std::size_t k) { return reinterpret_cast<__m256i*>(lanes.rows[k]); }

    alignas(32) __m256i a_[kLanes];
};

}  // namespace

void KeccakSpongesAvx2(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                       std::size_t sponges, std::size_t steps) noexcept {
    AbsorbSpongesInGroups<kWidth, Group>(lanes, blocks, rates, sponges, steps);
}

}  // namespace digest::engines
