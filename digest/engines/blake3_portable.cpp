// BLAKE3's compression in plain C++, and the engines of its families that
// run everywhere on it: chunks and parents one after the other, and the
// lanes one lane after the other ("portable"; "separate" on the chosen
// engine of the one-block family).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "digest/bits.h"
#include "digest/engines/blake3_constants.h"
#include "digest/engines/blake_g.h"
#include "digest/engines/kernels.h"
#include "digest/engines/registry.h"

namespace digest::engines {

namespace {

using u32 = std::uint32_t;

// The chaining value of a chain of blocks within one chunk, as lanes feed
// them: `flags` on every block, `first` on the first, `last` and the length
// `lastLength` on the last.
void Chain(CompressBLAKE3 compress, u32* cv, const std::uint8_t* blocks, std::size_t count, std::uint64_t counter,
           u32 flags, u32 first, u32 last, u32 lastLength) noexcept {
    for (std::size_t b = 0; b < count; ++b) {
        const bool isLast = b + 1 == count;
        u32 out[16];
        compress(cv, blocks + b * kBLAKE3Block, counter, isLast ? lastLength : kBLAKE3Block,
                 flags | (b == 0 ? first : 0) | (isLast ? last : 0), out);
        std::memcpy(cv, out, 32);
    }
}

void EachLane(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count, CompressBLAKE3 compress) noexcept {
    for (std::size_t i = 0; i < laneCount; ++i) {
        const BLAKE3Lane& lane = lanes[i];
        Chain(compress, lane.cv, lane.blocks, count, lane.counter, lane.flags, lane.firstFlags, lane.lastFlags,
              lane.lastLength);
    }
}

}  // namespace

void BLAKE3Portable(const u32* cv, const std::uint8_t* block, std::uint64_t counter, u32 blockLength, u32 flags,
                    u32* out) noexcept {
    u32 m[16];
    for (std::size_t i = 0; i < 16; ++i) m[i] = LoadWord<u32, ByteOrder::Little>(block + 4 * i);
    u32 v[16] = {cv[0],        cv[1],        cv[2],        cv[3],
                 cv[4],        cv[5],        cv[6],        cv[7],
                 kBLAKE3IV[0], kBLAKE3IV[1], kBLAKE3IV[2], kBLAKE3IV[3],
                 static_cast<u32>(counter), static_cast<u32>(counter >> 32), blockLength, flags};
    blake_g::Rounds<blake_g::Scalar<u32>, kBLAKE3Rotations, BLAKE3Schedule>(v, m,
                                                                          std::make_index_sequence<kBLAKE3Rounds>{});
    for (std::size_t i = 0; i < 8; ++i) {
        const u32 input = cv[i];
        out[i] = v[i] ^ v[i + 8];
        out[i + 8] = v[i + 8] ^ input;
    }
}

void BLAKE3ChunksPortable(const std::uint8_t* input, std::size_t chunks, const u32* key, std::uint64_t counter,
                          u32 flags, u32* cvs) noexcept {
    for (std::size_t i = 0; i < chunks; ++i) {
        u32* cv = cvs + 8 * i;
        std::memcpy(cv, key, 32);
        Chain(BLAKE3Portable, cv, input + i * kBLAKE3Chunk, kBLAKE3BlocksPerChunk, counter + i, flags,
              kBLAKE3ChunkStart, kBLAKE3ChunkEnd, kBLAKE3Block);
    }
}

void BLAKE3ParentsPortable(const u32* cvs, std::size_t parents, const u32* key, u32 flags, u32* out) noexcept {
    for (std::size_t i = 0; i < parents; ++i) {
        std::uint8_t block[kBLAKE3Block];
        for (std::size_t j = 0; j < 16; ++j) StoreWord<u32, ByteOrder::Little>(block + 4 * j, cvs[16 * i + j]);
        u32 words[16];
        BLAKE3Portable(key, block, 0, kBLAKE3Block, flags | kBLAKE3Parent, words);
        std::memcpy(out + 8 * i, words, 32);
    }
}

void BLAKE3LanesPortable(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept {
    EachLane(lanes, laneCount, count, BLAKE3Portable);
}

void BLAKE3LanesSeparate(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept {
    EachLane(lanes, laneCount, count, blake3.Run());
}

}  // namespace digest::engines
