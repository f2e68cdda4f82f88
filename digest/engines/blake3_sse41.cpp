// BLAKE3 for processors with SSE4.1 (compiled with -msse4.1): one block's
// compression on the rows of blake_rows.h, and chunks and parents four at a
// time, one per 32-bit lane (blake3_lanes.h on lanes_sse41.h).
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
    const blake_rows::Gathered<blake_rows::Rows32<lanes::Sse41x32>, std::uint32_t, BLAKE3Schedule> words(block);
    blake_rows::CompressBLAKE3<lanes::Sse41x32>(cv, counter, blockLength, flags, out, words);
}

void BLAKE3ChunksSse41(const std::uint8_t* input, std::size_t chunks, const std::uint32_t* key, std::uint64_t counter,
                       std::uint32_t flags, std::uint32_t* cvs) noexcept {
    for (std::size_t done = 0; done < chunks; done += 4) {
        const std::size_t n = chunks - done < 4 ? chunks - done : 4;
        Four::Chunks(input + done * kBLAKE3Chunk, n, key, counter + done, flags, cvs + 8 * done);
    }
}

void BLAKE3ParentsSse41(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key, std::uint32_t flags,
                        std::uint32_t* out) noexcept {
    for (std::size_t done = 0; done < parents; done += 4) {
        const std::size_t n = parents - done < 4 ? parents - done : 4;
        Four::Parents(cvs + 16 * done, n, key, flags, out + 8 * done);
    }
}

}  // namespace digest::engines
