// The CRC-32s by folding with PCLMULQDQ (compiled with -mssse3 -mpclmul):
// eight 128-bit registers side by side, 128 bytes a step, each register a
// chain of a carry-less multiplication and an exclusive or, which eight of
// them keep the multiplier busy through (crc_fold.h).
#include <cstddef>
#include <cstdint>

#include "digest/engines/crc_fold.h"
#include "digest/engines/kernels.h"

namespace digest::engines {

namespace {

constexpr std::size_t kStreams = 8;

}  // namespace

std::uint32_t CRCPclmul(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept {
    return crcs::Lane128<crcs::kPosix>::Streams<kStreams>(crc, bytes, size, CRCPortable);
}

std::uint32_t CRC32BPclmul(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept {
    return crcs::Lane128<crcs::kZlib>::Streams<kStreams>(crc, bytes, size, CRC32BPortable);
}

std::uint32_t CRC32CPclmul(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept {
    return crcs::Lane128<crcs::kCastagnoli>::Streams<kStreams>(crc, bytes, size, CRC32CPortable);
}

}  // namespace digest::engines
