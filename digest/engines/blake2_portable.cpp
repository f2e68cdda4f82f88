// BLAKE2b and BLAKE2s block compression in plain C++ (RFC 7693, section
// 3.2), written once over the word type, and their lanes families' engines
// that run everywhere, one lane after the other: "portable" on this
// compression (what every BLAKE2 engine is tested against), "separate" on
// the engine each single family has chosen.
#include <cstddef>
#include <cstdint>

#include "digest/bits.h"
#include "digest/engines/blake2_constants.h"
#include "digest/engines/kernels.h"
#include "digest/engines/registry.h"

namespace digest::engines {

namespace {

// The shape of a function: word, rounds, rotations and initial value.
template <class W>
struct Shape;
template <>
struct Shape<std::uint64_t> {
    static constexpr std::size_t kRounds = kBLAKE2bRounds;
    static constexpr const unsigned (&kRotations)[4] = kBLAKE2bRotations;
    static constexpr const std::uint64_t (&kIV)[8] = kBLAKE2bIV;
};
template <>
struct Shape<std::uint32_t> {
    static constexpr std::size_t kRounds = kBLAKE2sRounds;
    static constexpr const unsigned (&kRotations)[4] = kBLAKE2sRotations;
    static constexpr const std::uint32_t (&kIV)[8] = kBLAKE2sIV;
};

template <class W>
inline void G(W* v, std::size_t a, std::size_t b, std::size_t c, std::size_t d, W x, W y) noexcept {
    constexpr const unsigned(&r)[4] = Shape<W>::kRotations;
    v[a] = v[a] + v[b] + x;
    v[d] = ROR<W>(v[d] ^ v[a], r[0]);
    v[c] = v[c] + v[d];
    v[b] = ROR<W>(v[b] ^ v[c], r[1]);
    v[a] = v[a] + v[b] + y;
    v[d] = ROR<W>(v[d] ^ v[a], r[2]);
    v[c] = v[c] + v[d];
    v[b] = ROR<W>(v[b] ^ v[c], r[3]);
}

template <class W>
void Compress(W* h, W* t, const std::uint8_t* blocks, std::size_t count, std::size_t increment,
              bool last) noexcept {
    for (; count > 0; --count, blocks += 16 * sizeof(W)) {
        W m[16];
        for (std::size_t i = 0; i < 16; ++i) m[i] = LoadWord<W, ByteOrder::Little>(blocks + i * sizeof(W));
        t[0] += static_cast<W>(increment);
        if (t[0] < static_cast<W>(increment)) ++t[1];
        W v[16];
        for (std::size_t i = 0; i < 8; ++i) {
            v[i] = h[i];
            v[i + 8] = Shape<W>::kIV[i];
        }
        v[12] ^= t[0];
        v[13] ^= t[1];
        if (last) v[14] = ~v[14];
        for (std::size_t round = 0; round < Shape<W>::kRounds; ++round) {
            const std::uint8_t* s = kBLAKE2Sigma[round % 10];
            G(v, 0, 4, 8, 12, m[s[0]], m[s[1]]);
            G(v, 1, 5, 9, 13, m[s[2]], m[s[3]]);
            G(v, 2, 6, 10, 14, m[s[4]], m[s[5]]);
            G(v, 3, 7, 11, 15, m[s[6]], m[s[7]]);
            G(v, 0, 5, 10, 15, m[s[8]], m[s[9]]);
            G(v, 1, 6, 11, 12, m[s[10]], m[s[11]]);
            G(v, 2, 7, 8, 13, m[s[12]], m[s[13]]);
            G(v, 3, 4, 9, 14, m[s[14]], m[s[15]]);
        }
        for (std::size_t i = 0; i < 8; ++i) h[i] ^= v[i] ^ v[i + 8];
    }
}

// Each lane through `compress`: its blocks but the last, then the last with
// the lane's final flag and length.
template <class W>
void EachLane(const BLAKE2Lane<W>* lanes, std::size_t laneCount, std::size_t count,
              CompressBLAKE2<W> compress) noexcept {
    if (count == 0) return;
    constexpr std::size_t kBlock = 16 * sizeof(W);
    for (std::size_t i = 0; i < laneCount; ++i) {
        const BLAKE2Lane<W>& lane = lanes[i];
        compress(lane.h, lane.t, lane.blocks, count - 1, kBlock, false);
        compress(lane.h, lane.t, lane.blocks + (count - 1) * kBlock, 1, lane.last ? lane.lastBytes : kBlock,
                 lane.last);
    }
}

}  // namespace

void BLAKE2bPortable(std::uint64_t* h, std::uint64_t* t, const std::uint8_t* blocks, std::size_t count,
                     std::size_t increment, bool last) noexcept {
    Compress(h, t, blocks, count, increment, last);
}

void BLAKE2sPortable(std::uint32_t* h, std::uint32_t* t, const std::uint8_t* blocks, std::size_t count,
                     std::size_t increment, bool last) noexcept {
    Compress(h, t, blocks, count, increment, last);
}

void BLAKE2bLanesPortable(const BLAKE2Lane<std::uint64_t>* lanes, std::size_t laneCount, std::size_t count) noexcept {
    EachLane(lanes, laneCount, count, BLAKE2bPortable);
}

void BLAKE2bLanesSeparate(const BLAKE2Lane<std::uint64_t>* lanes, std::size_t laneCount, std::size_t count) noexcept {
    EachLane(lanes, laneCount, count, blake2b.Run());
}

void BLAKE2sLanesPortable(const BLAKE2Lane<std::uint32_t>* lanes, std::size_t laneCount, std::size_t count) noexcept {
    EachLane(lanes, laneCount, count, BLAKE2sPortable);
}

void BLAKE2sLanesSeparate(const BLAKE2Lane<std::uint32_t>* lanes, std::size_t laneCount, std::size_t count) noexcept {
    EachLane(lanes, laneCount, count, blake2s.Run());
}

}  // namespace digest::engines
