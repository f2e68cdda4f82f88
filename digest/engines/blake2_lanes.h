// BLAKE2b or BLAKE2s on several messages at once, one per lane of a vector
// register (the shape CompressBLAKE2Lanes of registry.h): word j of every
// lane's state in one vector, the byte counters in two, each block's sixteen
// message words transposed into sixteen more. An engine file puts it
// together with one instruction set's vector operations (lanes_avx512.h,
// lanes_avx2.h) and their way of carrying the counter's low word into its
// high one, compiled with its own flags; internal linkage, like everything
// the engine files share (see kernels.h).
//
// Up to O::kWidth lanes; the lanes past the live ones compute lane 0's
// blocks a second time and are dropped, so that nothing is read or written
// beyond the live lanes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/blake2_constants.h"
#include "digest/engines/blake_g.h"
#include "digest/engines/registry.h"

namespace digest::engines {

namespace {

namespace blake2_lanes {

// `O`: the vector operations (Set, Add, Xor, Ror, LoadU, StoreU, LoadBlock)
// on words of the function's width; `Carry::Add(low, high, step)`: the
// counters advanced by `step`, lane by lane, with the carry.
template <class O, class Carry>
struct Kernel {
    using V = typename O::V;
    using W = typename O::Word;
    static constexpr std::size_t kWidth = O::kWidth;
    using F = BLAKE2Function<W>;
    static constexpr std::size_t kBlock = 16 * sizeof(W);

    [[gnu::always_inline]] static void Run(const BLAKE2Lane<W>* table, std::size_t lanes, std::size_t count) {
        const std::uint8_t* rows[kWidth];
        W columns[8][kWidth], low[kWidth], high[kWidth], lastStep[kWidth], lastFlag[kWidth];
        for (std::size_t i = 0; i < kWidth; ++i) {
            const BLAKE2Lane<W>& lane = table[i < lanes ? i : 0];
            rows[i] = lane.blocks;
            for (std::size_t j = 0; j < 8; ++j) columns[j][i] = lane.h[j];
            low[i] = lane.t[0];
            high[i] = lane.t[1];
            lastStep[i] = lane.last ? static_cast<W>(lane.lastBytes) : static_cast<W>(kBlock);
            lastFlag[i] = lane.last ? ~W{0} : W{0};
        }
        V h[8];
        for (std::size_t j = 0; j < 8; ++j) h[j] = O::LoadU(columns[j]);
        V t0 = O::LoadU(low), t1 = O::LoadU(high);
        const V step = O::Set(static_cast<W>(kBlock)), zero = O::Set(W{0});
        // Each block's words are transposed while the block before it goes
        // through its rounds (into memory, as the rounds hold every
        // register): in the order of the instructions, the shuffles of the
        // transposition stand beside the rounds' operations instead of all
        // before them.
        V words[2][16];
        O::LoadBlock(rows, words[0]);
        for (std::size_t b = 0; b < count; ++b) {
            for (const std::uint8_t*& row : rows) row += kBlock;
            const bool isLast = b + 1 == count;
            if (!isLast) O::LoadBlock(rows, words[(b + 1) % 2]);
            const V(&m)[16] = words[b % 2];
            Carry::Add(t0, t1, isLast ? O::LoadU(lastStep) : step);
            V v[16] = {h[0],
                       h[1],
                       h[2],
                       h[3],
                       h[4],
                       h[5],
                       h[6],
                       h[7],
                       O::Set(F::kIV[0]),
                       O::Set(F::kIV[1]),
                       O::Set(F::kIV[2]),
                       O::Set(F::kIV[3]),
                       O::Xor(O::Set(F::kIV[4]), t0),
                       O::Xor(O::Set(F::kIV[5]), t1),
                       O::Xor(O::Set(F::kIV[6]), isLast ? O::LoadU(lastFlag) : zero),
                       O::Set(F::kIV[7])};
            blake_g::Rounds<O, F::kRotations, BLAKE2Schedule>(v, m, std::make_index_sequence<F::kRounds>{});
            for (std::size_t j = 0; j < 8; ++j) h[j] = O::Xor(h[j], O::Xor(v[j], v[j + 8]));
        }
        for (std::size_t j = 0; j < 8; ++j) O::StoreU(columns[j], h[j]);
        O::StoreU(low, t0);
        O::StoreU(high, t1);
        for (std::size_t i = 0; i < lanes; ++i) {
            for (std::size_t j = 0; j < 8; ++j) table[i].h[j] = columns[j][i];
            table[i].t[0] = low[i];
            table[i].t[1] = high[i];
        }
    }
};

}  // namespace blake2_lanes

}  // namespace

}  // namespace digest::engines
