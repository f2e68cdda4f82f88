// BLAKE3 for processors with AVX2 (compiled with -mavx2): chunks, parents
// and the lanes of many messages eight at a time, one per 32-bit lane of a
// YMM register (blake3_lanes.h on lanes_avx2.h), the last few four at a
// time in an XMM register.
#include <cstddef>
#include <cstdint>

#include "digest/engines/blake3_lanes.h"
#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx2.h"
#include "digest/engines/lanes_sse41.h"

namespace digest::engines {

namespace {

using Eight = blake3_lanes::Kernel<lanes::Avx2x32>;
using Four = blake3_lanes::Kernel<lanes::Sse41x32>;

}  // namespace

void BLAKE3ChunksAvx2(const std::uint8_t* input, std::size_t chunks, const std::uint32_t* key, std::uint64_t counter,
                      std::uint32_t flags, std::uint32_t* cvs) noexcept {
    std::size_t done = 0;
    for (; chunks - done >= 8; done += 8) {
        Eight::Chunks(input + done * kBLAKE3Chunk, 8, key, counter + done, flags, cvs + 8 * done);
    }
    for (; done < chunks; done += 4) {
        const std::size_t n = chunks - done < 4 ? chunks - done : 4;
        Four::Chunks(input + done * kBLAKE3Chunk, n, key, counter + done, flags, cvs + 8 * done);
    }
}

void BLAKE3ParentsAvx2(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key, std::uint32_t flags,
                       std::uint32_t* out) noexcept {
    std::size_t done = 0;
    for (; parents - done >= 8; done += 8) Eight::Parents(cvs + 16 * done, 8, key, flags, out + 8 * done);
    for (; done < parents; done += 4) {
        const std::size_t n = parents - done < 4 ? parents - done : 4;
        Four::Parents(cvs + 16 * done, n, key, flags, out + 8 * done);
    }
}

void BLAKE3LanesAvx2(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept {
    if (count == 0) return;
    for (std::size_t done = 0; done < laneCount; done += 8) {
        Eight::Lanes(lanes + done, laneCount - done < 8 ? laneCount - done : 8, count);
    }
}

}  // namespace digest::engines
