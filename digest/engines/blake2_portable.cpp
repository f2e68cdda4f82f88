// BLAKE2b and BLAKE2s block compression in plain C++ (RFC 7693, section
// 3.2), written once over the word type, and their lanes families' engines
// that run everywhere, one lane after the other: "portable" on this
// compression (what every BLAKE2 engine is tested against), "separate" on
// the engine each single family has chosen.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/bits.h"
#include "digest/engines/blake2_constants.h"
#include "digest/engines/blake_g.h"
#include "digest/engines/kernels.h"
#include "digest/engines/registry.h"

namespace digest::engines {

namespace {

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
            v[i + 8] = BLAKE2Function<W>::kIV[i];
        }
        v[12] ^= t[0];
        v[13] ^= t[1];
        if (last) v[14] = ~v[14];
        blake_g::Rounds<blake_g::Scalar<W>, BLAKE2Function<W>::kRotations, BLAKE2Schedule>(
            v, m, std::make_index_sequence<BLAKE2Function<W>::kRounds>{});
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
