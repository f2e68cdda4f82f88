// BLAKE3 for processors with AVX2 (compiled with -mavx2): chunks, parents
// and the lanes of many messages eight at a time, one per 32-bit lane of a
// YMM register (blake3_lanes.h on lanes_avx2.h), the last few chunks and
// parents four at a time in an XMM register.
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
    blake_g::Batches<Eight, Four>(chunks, [&]<class K>(std::size_t first, std::size_t n) {
        K::Chunks(input + first * kBLAKE3Chunk, n, key, counter + first, flags, cvs + 8 * first);
    });
}

void BLAKE3ParentsAvx2(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key, std::uint32_t flags,
                       std::uint32_t* out) noexcept {
    blake_g::Batches<Eight, Four>(parents, [&]<class K>(std::size_t first, std::size_t n) {
        K::Parents(cvs + 16 * first, n, key, flags, out + 8 * first);
    });
}

void BLAKE3LanesAvx2(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept {
    if (count == 0) return;
    blake_g::Batches<Eight>(laneCount, [&]<class K>(std::size_t first, std::size_t n) { K::Lanes(lanes + first, n, count); });
}

}  // namespace digest::engines
