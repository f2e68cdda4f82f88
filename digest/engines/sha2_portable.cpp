// The two SHA-2 block compressions of FIPS 180-4 (section 6.2.2 for 32-bit
// words and 64-byte blocks, section 6.4.2 for 64-bit words and 128-byte
// blocks), fully unrolled. Both follow one round template; they differ in
// word width, round count, constants and rotation amounts. SHA-512's also
// comes in a version for several states fed the same blocks, which makes
// each block's schedule once for all of them.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/kernels.h"
#include "digest/engines/word_ops.h"
#include "digest/engines/sha2_constants.h"

namespace digest::engines {

namespace {

struct Params32 {
    using Word = std::uint32_t;
    static constexpr const Word* kK = kRoundConstants32;
    static constexpr std::size_t kRounds = 64;
    static constexpr const SHA2Rotations& kRotations = kRotations32;
};

struct Params64 {
    using Word = std::uint64_t;
    static constexpr const Word* kK = kRoundConstants64;
    static constexpr std::size_t kRounds = 80;
    static constexpr const SHA2Rotations& kRotations = kRotations64;
};

template <class W>
inline W Sum(W x, const unsigned (&r)[3]) {
    return Ror(x, r[0]) ^ Ror(x, r[1]) ^ Ror(x, r[2]);
}

template <class W>
inline W Sig(W x, const unsigned (&r)[3]) {
    return Ror(x, r[0]) ^ Ror(x, r[1]) ^ (x >> r[2]);
}

// Schedule word I (16 and up) into the ring of the last sixteen, over the
// word sixteen places back.
template <class P, unsigned I, class W = typename P::Word>
inline void Expand(W* w) {
    if constexpr (I >= 16) {
        w[I % 16] += Sig(w[(I - 2) % 16], P::kRotations.sig1) + w[(I - 7) % 16] + Sig(w[(I - 15) % 16], P::kRotations.sig0);
    }
}

// One round, given its schedule word plus its round constant. T1 goes into
// d (the next e) and T1 + T2 into h (the next a); the words then change roles
// instead of places.
template <class P, class W = typename P::Word>
inline void Round(W a, W b, W c, W& d, W e, W f, W g, W& h, W wk) {
    const W t1 = h + Sum(e, P::kRotations.sum1) + (((f ^ g) & e) ^ g) + wk;
    d += t1;
    h = t1 + Sum(a, P::kRotations.sum0) + ((a & b) | ((a | b) & c));
}

// Round t works on (a, ..., h) rotated right by t mod 8 places.
template <class P, unsigned I, class W = typename P::Word>
inline void RoundOf(W (&v)[8], W wk) {
    Round<P>(v[(8 - I % 8) % 8], v[(9 - I % 8) % 8], v[(10 - I % 8) % 8], v[(11 - I % 8) % 8],
             v[(12 - I % 8) % 8], v[(13 - I % 8) % 8], v[(14 - I % 8) % 8], v[(15 - I % 8) % 8], wk);
}

// The rounds of one block, its schedule made along the way in a ring of
// sixteen words.
template <class P, std::size_t... I, class W = typename P::Word>
inline void Rounds(W (&v)[8], W* w, std::index_sequence<I...>) {
    ((Expand<P, I>(w), RoundOf<P, I>(v, P::kK[I] + w[I % 16])), ...);
}

// The rounds of one block whose schedule words plus round constants are
// already in wk[0 .. rounds - 1].
template <class P, std::size_t... I, class W = typename P::Word>
inline void RoundsOver(W (&v)[8], const W* wk, std::index_sequence<I...>) {
    (RoundOf<P, I>(v, wk[I]), ...);
}

template <class P, class W = typename P::Word>
inline void CompressBlocks(W* state, const std::uint8_t* blocks, std::size_t count) {
    W h[8];
    for (unsigned i = 0; i < 8; ++i) h[i] = state[i];
    for (; count > 0; --count, blocks += 16 * sizeof(W)) {
        W w[16];
        for (unsigned i = 0; i < 16; ++i) w[i] = LoadBig<W>(blocks + sizeof(W) * i);
        W v[8] = {h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7]};
        Rounds<P>(v, w, std::make_index_sequence<P::kRounds>{});
        for (unsigned i = 0; i < 8; ++i) h[i] += v[i];
    }
    for (unsigned i = 0; i < 8; ++i) state[i] = h[i];
}

// Every schedule word plus its round constant into wk.
template <class P, std::size_t... I, class W = typename P::Word>
inline void ScheduleInto(W* w, W* wk, std::index_sequence<I...>) {
    ((Expand<P, I>(w), wk[I] = P::kK[I] + w[I % 16]), ...);
}

// Several states fed the same blocks: the schedule of a block is the same
// for all of them, so it is made once, and the rounds run for each state in
// turn.
template <class P, class W = typename P::Word>
inline void CompressShared(W* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                           std::size_t count) {
    for (; count > 0; --count, blocks += 16 * sizeof(W)) {
        W wk[P::kRounds];
        W w[16];
        for (unsigned i = 0; i < 16; ++i) w[i] = LoadBig<W>(blocks + sizeof(W) * i);
        ScheduleInto<P>(w, wk, std::make_index_sequence<P::kRounds>{});
        for (std::size_t s = 0; s < stateCount; ++s) {
            W* state = states[s];
            W v[8];
            for (unsigned i = 0; i < 8; ++i) v[i] = state[i];
            RoundsOver<P>(v, wk, std::make_index_sequence<P::kRounds>{});
            for (unsigned i = 0; i < 8; ++i) state[i] += v[i];
        }
    }
}

}  // namespace

void SHA256Portable(std::uint32_t* state, const std::uint8_t* blocks,
                             std::size_t count) noexcept {
    CompressBlocks<Params32>(state, blocks, count);
}

void SHA512Portable(std::uint64_t* state, const std::uint8_t* blocks,
                             std::size_t count) noexcept {
    CompressBlocks<Params64>(state, blocks, count);
}

void SHA512SharedPortable(std::uint64_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                          std::size_t count) noexcept {
    CompressShared<Params64>(states, stateCount, blocks, count);
}

}  // namespace digest::engines
