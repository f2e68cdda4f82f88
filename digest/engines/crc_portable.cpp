// The CRC-32s by table look-up, slicing by sixteen: the register is
// exclusive-ored into the first four of sixteen bytes, and each of the
// sixteen then takes one look-up in a table of its own (crc_models.h), the
// look-ups independent of one another. The bytes past the last whole
// sixteen take one look-up each.
#include <cstddef>
#include <cstdint>

#include "digest/engines/crc_models.h"
#include "digest/engines/kernels.h"
#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

template <const crcs::Model& M>
struct Sliced {
    static constexpr crcs::Tables kTables = crcs::MakeTables(M);

    static std::uint32_t Update(std::uint32_t r, const std::uint8_t* p, std::size_t n) {
        const auto& t = kTables;
        for (; n >= 16; n -= 16, p += 16) {
            std::uint32_t x;
            if constexpr (M.reflected) {
                x = r ^ LoadLittle<std::uint32_t>(p);
                r = t[15][x & 0xFF] ^ t[14][(x >> 8) & 0xFF] ^ t[13][(x >> 16) & 0xFF] ^ t[12][x >> 24];
            } else {
                x = r ^ LoadBig<std::uint32_t>(p);
                r = t[15][x >> 24] ^ t[14][(x >> 16) & 0xFF] ^ t[13][(x >> 8) & 0xFF] ^ t[12][x & 0xFF];
            }
            for (std::size_t i = 4; i < 16; ++i) r ^= t[15 - i][p[i]];
        }
        for (; n > 0; --n, ++p) {
            if constexpr (M.reflected) {
                r = t[0][(r ^ *p) & 0xFF] ^ (r >> 8);
            } else {
                r = t[0][(r >> 24) ^ *p] ^ (r << 8);
            }
        }
        return r;
    }
};

}  // namespace

std::uint32_t CRCPortable(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept {
    return Sliced<crcs::kPosix>::Update(crc, bytes, size);
}

std::uint32_t CRC32BPortable(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept {
    return Sliced<crcs::kZlib>::Update(crc, bytes, size);
}

std::uint32_t CRC32CPortable(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept {
    return Sliced<crcs::kCastagnoli>::Update(crc, bytes, size);
}

}  // namespace digest::engines
