// BLAKE3's compression of one block in every lane of a vector register (the
// sixteen state words of lane i in lane i of sixteen vectors), and on it the
// engines that take many blocks side by side: whole chunks of one message,
// parent nodes, and the lanes of many messages. An engine file puts them
// together with one instruction set's vector operations (lanes_avx512.h,
// lanes_avx2.h, lanes_sse41.h), compiled with its own flags; internal
// linkage, like everything the engine files share (see kernels.h).
//
// The operations `O` give: the vector type V of O::kWidth 32-bit words,
// Set, Add, Xor, Ror by a count known at compile time, LoadU/StoreU of
// kWidth words, and LoadBlock, the sixteen words of one 64-byte block of
// each lane transposed into sixteen vectors.
//
// Every kernel takes up to kWidth lanes; the lanes past the live ones
// compute lane 0's blocks a second time and are dropped, so that nothing is
// read or written beyond the live lanes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/blake3_constants.h"
#include "digest/engines/blake_g.h"
#include "digest/engines/registry.h"

namespace digest::engines {

namespace {

namespace blake3_lanes {

template <class O>
struct Kernel {
    using V = typename O::V;
    static constexpr std::size_t kWidth = O::kWidth;

    // One block in every lane: h (the chaining values) becomes the first
    // eight words of the output.
    [[gnu::always_inline]] static void Block(V (&h)[8], const V (&m)[16], const V& low, const V& high,
                                             const V& length, const V& flags) {
        V v[16] = {h[0],
                   h[1],
                   h[2],
                   h[3],
                   h[4],
                   h[5],
                   h[6],
                   h[7],
                   O::Set(kBLAKE3IV[0]),
                   O::Set(kBLAKE3IV[1]),
                   O::Set(kBLAKE3IV[2]),
                   O::Set(kBLAKE3IV[3]),
                   low,
                   high,
                   length,
                   flags};
        blake_g::Rounds<O, kBLAKE3Rotations, BLAKE3Schedule>(v, m, std::make_index_sequence<kBLAKE3Rounds>{});
        for (std::size_t j = 0; j < 8; ++j) h[j] = O::Xor(v[j], v[j + 8]);
    }

    // The chaining values of every lane, word j of lane i to out[i][j].
    [[gnu::always_inline]] static void Store(const V (&h)[8], std::size_t lanes, std::uint32_t* const* out) {
        std::uint32_t columns[8][kWidth];
        for (std::size_t j = 0; j < 8; ++j) O::StoreU(columns[j], h[j]);
        for (std::size_t i = 0; i < lanes; ++i) {
            for (std::size_t j = 0; j < 8; ++j) out[i][j] = columns[j][i];
        }
    }

    // Whole chunks (HashBLAKE3Chunks), `lanes` of them.
    [[gnu::always_inline]] static void Chunks(const std::uint8_t* input, std::size_t lanes, const std::uint32_t* key,
                                              std::uint64_t counter, std::uint32_t flags, std::uint32_t* cvs) {
        const std::uint8_t* rows[kWidth];
        std::uint32_t low[kWidth], high[kWidth];
        std::uint32_t* out[kWidth];
        for (std::size_t i = 0; i < kWidth; ++i) {
            const std::size_t from = i < lanes ? i : 0;
            rows[i] = input + from * kBLAKE3Chunk;
            low[i] = static_cast<std::uint32_t>(counter + from);
            high[i] = static_cast<std::uint32_t>((counter + from) >> 32);
            out[i] = cvs + 8 * from;
        }
        V h[8];
        for (std::size_t j = 0; j < 8; ++j) h[j] = O::Set(key[j]);
        const V vlow = O::LoadU(low), vhigh = O::LoadU(high), length = O::Set(kBLAKE3Block);
        // Each block's words are transposed while the block before it goes
        // through its rounds (into memory, as the rounds hold every
        // register): in the order of the instructions, the shuffles of the
        // transposition stand beside the rounds' operations instead of all
        // before them.
        V words[2][16];
        O::LoadBlock(rows, words[0]);
        for (std::size_t b = 0; b < kBLAKE3BlocksPerChunk; ++b) {
            // The same block of the next batch's chunks, asked for ahead: the
            // sixteen streams 1 KiB apart outrun the processor's own
            // prefetching of memory (1 GiB from memory: 0.29 -> 0.20 s).
            for (std::size_t i = 0; i < kWidth; ++i) __builtin_prefetch(rows[i] + kWidth * kBLAKE3Chunk);
            for (const std::uint8_t*& row : rows) row += kBLAKE3Block;
            if (b + 1 < kBLAKE3BlocksPerChunk) O::LoadBlock(rows, words[(b + 1) % 2]);
            const std::uint32_t blockFlags = flags | (b == 0 ? kBLAKE3ChunkStart : 0) |
                                             (b + 1 == kBLAKE3BlocksPerChunk ? kBLAKE3ChunkEnd : 0);
            Block(h, words[b % 2], vlow, vhigh, length, O::Set(blockFlags));
        }
        Store(h, lanes, out);
    }

    // Parent nodes (HashBLAKE3Parents), `lanes` of them; every block is
    // read before any chaining value is written.
    [[gnu::always_inline]] static void Parents(const std::uint32_t* cvs, std::size_t lanes, const std::uint32_t* key,
                                               std::uint32_t flags, std::uint32_t* result) {
        const std::uint8_t* rows[kWidth];
        std::uint32_t* out[kWidth];
        for (std::size_t i = 0; i < kWidth; ++i) {
            const std::size_t from = i < lanes ? i : 0;
            rows[i] = reinterpret_cast<const std::uint8_t*>(cvs + 16 * from);
            out[i] = result + 8 * from;
        }
        V h[8], m[16];
        for (std::size_t j = 0; j < 8; ++j) h[j] = O::Set(key[j]);
        O::LoadBlock(rows, m);
        const V zero = O::Set(0);
        Block(h, m, zero, zero, O::Set(kBLAKE3Block), O::Set(flags | kBLAKE3Parent));
        Store(h, lanes, out);
    }

    // The lanes of many messages (CompressBLAKE3Lanes), `lanes` of them.
    [[gnu::always_inline]] static void Lanes(const BLAKE3Lane* table, std::size_t lanes, std::size_t count) {
        const std::uint8_t* rows[kWidth];
        std::uint32_t low[kWidth], high[kWidth], flags[kWidth], first[kWidth], last[kWidth], both[kWidth],
            lastLength[kWidth];
        std::uint32_t columns[8][kWidth];
        std::uint32_t* out[kWidth];
        for (std::size_t i = 0; i < kWidth; ++i) {
            const BLAKE3Lane& lane = table[i < lanes ? i : 0];
            rows[i] = lane.blocks;
            low[i] = static_cast<std::uint32_t>(lane.counter);
            high[i] = static_cast<std::uint32_t>(lane.counter >> 32);
            flags[i] = lane.flags;
            first[i] = lane.flags | lane.firstFlags;
            last[i] = lane.flags | lane.lastFlags;
            both[i] = first[i] | last[i];
            lastLength[i] = lane.lastLength;
            for (std::size_t j = 0; j < 8; ++j) columns[j][i] = lane.cv[j];
            out[i] = lane.cv;
        }
        V h[8];
        for (std::size_t j = 0; j < 8; ++j) h[j] = O::LoadU(columns[j]);
        const V vlow = O::LoadU(low), vhigh = O::LoadU(high), full = O::Set(kBLAKE3Block);
        const V vflags = O::LoadU(flags), vfirst = O::LoadU(first), vlast = O::LoadU(last);
        V words[2][16];  // the next block's words transposed beside this one's rounds, as in Chunks
        O::LoadBlock(rows, words[0]);
        for (std::size_t b = 0; b < count; ++b) {
            for (const std::uint8_t*& row : rows) row += kBLAKE3Block;
            const bool isFirst = b == 0, isLast = b + 1 == count;
            if (!isLast) O::LoadBlock(rows, words[(b + 1) % 2]);
            const V blockFlags = isFirst && isLast ? O::LoadU(both)
                                 : isFirst         ? vfirst
                                 : isLast          ? vlast
                                                   : vflags;
            Block(h, words[b % 2], vlow, vhigh, isLast ? O::LoadU(lastLength) : full, blockFlags);
        }
        Store(h, lanes, out);
    }
};

}  // namespace blake3_lanes

}  // namespace

}  // namespace digest::engines
