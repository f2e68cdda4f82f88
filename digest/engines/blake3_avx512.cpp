// BLAKE3 for processors with AVX-512 F and VL (compiled with -mavx512f
// -mavx512vl): chunks, parents and the lanes of many messages sixteen at a
// time, one per 32-bit lane of a ZMM register (blake3_lanes.h on
// lanes_avx512.h), the rest eight and four at a time in YMM and XMM
// registers; and one block's compression on the rows of blake_rows.h, its
// message words broadcast from memory and blended. Every rotation is one
// vprord, in registers of every width.
#include <cstddef>
#include <cstdint>

#include "digest/engines/blake3_lanes.h"
#include "digest/engines/blake3_rows.h"
#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx512.h"
#include "digest/engines/lanes_avx512vl.h"

namespace digest::engines {

namespace {

using Sixteen = blake3_lanes::Kernel<lanes::Avx512x32>;
using Eight = blake3_lanes::Kernel<lanes::Avx512VLx32x8>;
using Four = blake3_lanes::Kernel<lanes::Avx512VLx32x4>;

}  // namespace

void BLAKE3Avx512(const std::uint32_t* cv, const std::uint8_t* block, std::uint64_t counter, std::uint32_t blockLength,
                  std::uint32_t flags, std::uint32_t* out) noexcept {
    blake_rows::CompressBLAKE3<lanes::Avx512VLx32x4>(cv, counter, blockLength, flags, out,
                                                     blake_rows::Broadcasted<std::uint32_t, BLAKE3Schedule>(block));
}

void BLAKE3ChunksAvx512(const std::uint8_t* input, std::size_t chunks, const std::uint32_t* key,
                        std::uint64_t counter, std::uint32_t flags, std::uint32_t* cvs) noexcept {
    blake_g::Batches<Sixteen, Eight, Four>(chunks, [&]<class K>(std::size_t first, std::size_t n) {
        K::Chunks(input + first * kBLAKE3Chunk, n, key, counter + first, flags, cvs + 8 * first);
    });
}

void BLAKE3ParentsAvx512(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key,
                         std::uint32_t flags, std::uint32_t* out) noexcept {
    blake_g::Batches<Sixteen, Eight, Four>(parents, [&]<class K>(std::size_t first, std::size_t n) {
        K::Parents(cvs + 16 * first, n, key, flags, out + 8 * first);
    });
}

void BLAKE3LanesAvx512(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept {
    if (count == 0) return;
    blake_g::Batches<Sixteen>(laneCount, [&]<class K>(std::size_t first, std::size_t n) { K::Lanes(lanes + first, n, count); });
}

}  // namespace digest::engines
