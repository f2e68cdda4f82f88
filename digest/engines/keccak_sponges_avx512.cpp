// The sponges of a KeccakAbsorbSponges call, eight at a time, for processors
// with AVX-512 F (compiled with -mavx2 -mavx512f -mavx512vl): sponge i lives
// in 64-bit word i of 25 ZMM registers, one register per lane, and every
// instruction of a round works on the same lane of the eight states. Rho and theta's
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

constexpr std::size_t kWidth = 8;  // sponges per group, one per 64-bit word

// Truth tables of vpternlogq on (a, b, c).
constexpr int kXor3 = 0x96;  // a ^ b ^ c
constexpr int kChi = 0xD2;   // a ^ (~b & c)

using State = __m512i[kLanes];

// Rotation left by N places. The zero-masked form with every word kept is
// the same vprolq; GCC 12's plain form warns of its undefined source.
template <unsigned N>
[[gnu::always_inline]] inline __m512i Rotate(__m512i x) {
    if constexpr (N == 0) {
        return x;
    } else {
        return _mm512_maskz_rol_epi64(0xFF, x, N);
    }
}

[[gnu::always_inline]] inline __m512i Xor3(__m512i a, __m512i b, __m512i c) {
    return _mm512_ternarylogic_epi64(a, b, c, kXor3);
}

// Row Y of the round's output: theta's `d` is added to the five lanes that
// rho and pi bring in, chi combines them.
template <std::size_t Y, std::size_t... X>
[[gnu::always_inline]] inline void Row(const State& a, State& e, const __m512i (&d)[5], std::index_sequence<X...>) {
    __m512i b[5];
    ((b[X] = Rotate<kRho.v[PiSource(X + 5 * Y)]>(_mm512_xor_si512(a[PiSource(X + 5 * Y)], d[PiSource(X + 5 * Y) % 5]))),
     ...);
    ((e[X + 5 * Y] = _mm512_ternarylogic_epi64(b[X], b[(X + 1) % 5], b[(X + 2) % 5], kChi)), ...);
}

// Whole states are copied, loaded, stored and absorbed into lane by lane
// with indices known at compile time, so that they stay in registers.
template <std::size_t... K>
[[gnu::always_inline]] inline void Copy(const State& from, State& to, std::index_sequence<K...>) {
    ((to[K] = from[K]), ...);
}

// One round, iota included. What theta adds to the lanes of column x, the
// parity of column x - 1 and the rotated parity of column x + 1, is summed
// into d[x] first and added to each lane just before its rotation: five
// instructions more than adding the two parities with one vpternlogq per
// lane ahead of the rows, but then exclusive ors and rotations alternate and
// more of the processor's pipes are busy at once (a tenth faster here).
template <std::size_t... Y>
[[gnu::always_inline]] inline void Round(State& a, std::uint64_t constant, std::index_sequence<Y...>) {
    __m512i c[5], d[5];
    for (std::size_t x = 0; x < 5; ++x) c[x] = Xor3(Xor3(a[x], a[x + 5], a[x + 10]), a[x + 15], a[x + 20]);
    for (std::size_t x = 0; x < 5; ++x) d[x] = _mm512_xor_si512(c[(x + 4) % 5], Rotate<1>(c[(x + 1) % 5]));
    State e;
    (Row<Y>(a, e, d, std::make_index_sequence<5>{}), ...);
    e[0] = _mm512_xor_si512(e[0], _mm512_set1_epi64(static_cast<long long>(constant)));
    Copy(e, a, std::make_index_sequence<kLanes>{});
}

class Group {
public:
    [[gnu::always_inline]] explicit Group(const Interleaved<kWidth>& states) {
        Load(states, std::make_index_sequence<kLanes>{});
    }

    [[gnu::always_inline]] void Absorb(const Interleaved<kWidth>& staged, std::size_t rateLanes) {
        AbsorbRows(staged, rateLanes, std::make_index_sequence<kLanes>{});
    }

    [[gnu::always_inline]] void Permute() {
        for (std::size_t round = 0; round < kRounds; ++round) {
            Round(a_, kRoundConstants.v[round], std::make_index_sequence<5>{});
        }
    }

    [[gnu::always_inline]] void Store(Interleaved<kWidth>& states) const {
        StoreRows(states, std::make_index_sequence<kLanes>{});
    }

private:
    template <std::size_t... K>
    [[gnu::always_inline]] void Load(const Interleaved<kWidth>& states, std::index_sequence<K...>) {
        ((a_[K] = _mm512_load_si512(states.rows[K])), ...);
    }

    template <std::size_t... K>
    [[gnu::always_inline]] void AbsorbRows(const Interleaved<kWidth>& staged, std::size_t rateLanes,
                                           std::index_sequence<K...>) {
        ((K < rateLanes ? a_[K] = _mm512_xor_si512(a_[K], _mm512_load_si512(staged.rows[K])) : a_[K]), ...);
    }

    template <std::size_t... K>
    [[gnu::always_inline]] void StoreRows(Interleaved<kWidth>& states, std::index_sequence<K...>) const {
        (_mm512_store_si512(states.rows[K], a_[K]), ...);
    }

    State a_;
};

}  // namespace

void KeccakSpongesAvx512(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                         std::size_t sponges, std::size_t steps) noexcept {
    AbsorbSpongesInGroups<kWidth, Group>(lanes, blocks, rates, sponges, steps);
}

}  // namespace digest::engines
