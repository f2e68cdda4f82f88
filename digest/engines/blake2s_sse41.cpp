// BLAKE2s block compression for processors with SSE4.1 (compiled with
// -msse4.1): the rows of blake_rows.h in XMM registers, four 32-bit words
// each; the rotations by 16 and 8 are one byte shuffle, by 12 and 7 two
// shifts and an or. Each round's message words are loaded one by one and
// inserted.
#include <cstddef>
#include <cstdint>

#include "digest/engines/blake2_rows.h"
#include "digest/engines/kernels.h"
#include "digest/engines/lanes_sse41.h"

namespace digest::engines {

void BLAKE2sSse41(std::uint32_t* h, std::uint32_t* t, const std::uint8_t* blocks, std::size_t count,
                  std::size_t increment, bool last) noexcept {
    blake_rows::CompressBLAKE2<lanes::Sse41x32>(h, t, blocks, count, increment, last, [](const std::uint8_t* block) {
        return blake_rows::Gathered<std::uint32_t, BLAKE2Schedule>(block);
    });
}

}  // namespace digest::engines
