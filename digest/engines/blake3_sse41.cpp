// BLAKE3 for processors with SSE4.1 (compiled with -msse4.1): one block's
// compression on the rows of blake_rows.h, its message words loaded one by
// one and inserted, and chunks and parents four at a time, one per 32-bit
// lane (blake3_lanes.h on lanes_sse41.h).
#include <cstddef>
#include <cstdint>

#include "digest/engines/blake3_lanes.h"
#include "digest/engines/blake3_rows.h"
#include "digest/engines/kernels.h"
#include "digest/engines/lanes_sse41.h"

namespace digest::engines {

namespace {

using Four = blake3_lanes::Kernel<lanes::Sse41x32>;

}  // namespace

void BLAKE3Sse41(const std::uint32_t* cv, const std::uint8_t* block, std::uint64_t counter, std::uint32_t blockLength,
                 std::uint32_t flags, std::uint32_t* out) noexcept {
    blake_rows::CompressBLAKE3<lanes::Sse41x32>(cv, counter, blockLength, flags, out,
                                                blake_rows::Gathered<std::uint32_t, BLAKE3Schedule>(block));
}

void BLAKE3ChunksSse41(const std::uint8_t* input, std::size_t chunks, const std::uint32_t* key, std::uint64_t counter,
                       std::uint32_t flags, std::uint32_t* cvs) noexcept {
    blake_g::Batches<Four>(chunks, [&]<class K>(std::size_t first, std::size_t n) {
        K::Chunks(input + first * kBLAKE3Chunk, n, key, counter + first, flags, cvs + 8 * first);
    });
}

void BLAKE3ParentsSse41(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key, std::uint32_t flags,
                        std::uint32_t* out) noexcept {
    blake_g::Batches<Four>(parents, [&]<class K>(std::size_t first, std::size_t n) {
        K::Parents(cvs + 16 * first, n, key, flags, out + 8 * first);
    });
}

}  // namespace digest::engines
