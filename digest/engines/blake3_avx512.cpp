// BLAKE3 for processors with AVX-512 F and VL (compiled with -mavx512f
// -mavx512vl): chunks, parents and the lanes of many messages sixteen at a
// time, one per 32-bit lane of a ZMM register (blake3_lanes.h on
// lanes_avx512.h), the rest eight and four at a time in YMM and XMM
// registers; and one block's compression on the rows of blake_rows.h, its
// message words broadcast from memory and blended. Every rotation is one
// vprord, in registers of every width.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "digest/engines/blake3_lanes.h"
#include "digest/engines/blake3_rows.h"
#include "digest/engines/kernels.h"
#include "digest/engines/lanes_avx2.h"
#include "digest/engines/lanes_avx512.h"
#include "digest/engines/lanes_sse41.h"

namespace digest::engines {

namespace {

// AVX2's and SSE's operations with AVX-512 VL's rotations.
struct Ymm : lanes::Avx2x32 {
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) {
        return _mm256_maskz_ror_epi32(0xFF, x, N);
    }
};
struct Xmm : lanes::Sse41x32 {
    template <unsigned N>
    [[gnu::always_inline]] static V Ror(V x) {
        return _mm_maskz_ror_epi32(0xF, x, N);
    }
};

using Sixteen = blake3_lanes::Kernel<lanes::Avx512x32>;
using Eight = blake3_lanes::Kernel<Ymm>;
using Four = blake3_lanes::Kernel<Xmm>;

}  // namespace

void BLAKE3Avx512(const std::uint32_t* cv, const std::uint8_t* block, std::uint64_t counter, std::uint32_t blockLength,
                  std::uint32_t flags, std::uint32_t* out) noexcept {
    const blake_rows::Broadcasted<blake_rows::Rows32<Xmm>, std::uint32_t, BLAKE3Schedule> words(block);
    blake_rows::CompressBLAKE3<Xmm>(cv, counter, blockLength, flags, out, words);
}

void BLAKE3ChunksAvx512(const std::uint8_t* input, std::size_t chunks, const std::uint32_t* key,
                        std::uint64_t counter, std::uint32_t flags, std::uint32_t* cvs) noexcept {
    std::size_t done = 0;
    for (; chunks - done >= 16; done += 16) {
        Sixteen::Chunks(input + done * kBLAKE3Chunk, 16, key, counter + done, flags, cvs + 8 * done);
    }
    if (chunks - done >= 8) {
        Eight::Chunks(input + done * kBLAKE3Chunk, 8, key, counter + done, flags, cvs + 8 * done);
        done += 8;
    }
    for (; done < chunks; done += 4) {
        const std::size_t n = chunks - done < 4 ? chunks - done : 4;
        Four::Chunks(input + done * kBLAKE3Chunk, n, key, counter + done, flags, cvs + 8 * done);
    }
}

void BLAKE3ParentsAvx512(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key,
                         std::uint32_t flags, std::uint32_t* out) noexcept {
    std::size_t done = 0;
    for (; parents - done >= 16; done += 16) Sixteen::Parents(cvs + 16 * done, 16, key, flags, out + 8 * done);
    if (parents - done >= 8) {
        Eight::Parents(cvs + 16 * done, 8, key, flags, out + 8 * done);
        done += 8;
    }
    for (; done < parents; done += 4) {
        const std::size_t n = parents - done < 4 ? parents - done : 4;
        Four::Parents(cvs + 16 * done, n, key, flags, out + 8 * done);
    }
}

void BLAKE3LanesAvx512(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept {
    if (count == 0) return;
    for (std::size_t done = 0; done < laneCount; done += 16) {
        Sixteen::Lanes(lanes + done, laneCount - done < 16 ? laneCount - done : 16, count);
    }
}

}  // namespace digest::engines
