// The sponges of a KeccakAbsorbSponges call, eight at a time, on the
// AVX-512 group of keccak_sponges_avx512.h (compiled with -mavx2 -mavx512f
// -mavx512vl).
#include <cstddef>
#include <cstdint>

#include "digest/engines/keccak_sponges_avx512.h"
#include "digest/engines/kernels.h"

namespace digest::engines {

void KeccakSpongesAvx512(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                         std::size_t sponges, std::size_t steps) noexcept {
    AbsorbSpongesInGroups<kWidth, Group>(lanes, blocks, rates, sponges, steps);
}

}  // namespace digest::engines
