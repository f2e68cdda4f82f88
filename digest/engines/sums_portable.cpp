// The two legacy sums of the checksum unit, on general-purpose registers.
//   System V: the 32-bit sum of the bytes (what the unit folds to 16 bits at
//   the end). Eight bytes at a time: their even and odd bytes added into
//   the four 16-bit fields of two words, which take 256 such steps before
//   one of them can overflow, then added up.
//   BSD: a 16-bit register rotated right by one place before each byte is
//   added, a chain of dependent steps that nothing shortens: it is kept two
//   instructions long.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "digest/engines/kernels.h"
#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;

// The four 16-bit fields of x added up.
inline std::uint32_t FieldSum(std::uint64_t x) {
    const std::uint64_t pairs = (x & 0x0000FFFF0000FFFFull) + ((x >> 16) & 0x0000FFFF0000FFFFull);
    return static_cast<std::uint32_t>(pairs) + static_cast<std::uint32_t>(pairs >> 32);
}

}  // namespace

std::uint32_t SysVPortable(std::uint32_t sum, const std::uint8_t* bytes, std::size_t size) noexcept {
    while (size >= 8) {
        const std::size_t words = size / 8 < 256 ? size / 8 : 256;
        std::uint64_t even = 0, odd = 0;
        for (std::size_t i = 0; i < words; ++i, bytes += 8) {
            const std::uint64_t word = LoadLittle<std::uint64_t>(bytes);
            even += word & kEvenBytes;
            odd += (word >> 8) & kEvenBytes;
        }
        sum += FieldSum(even) + FieldSum(odd);
        size -= 8 * words;
    }
    for (; size > 0; --size, ++bytes) sum += *bytes;
    return sum;
}

// A 16-bit rotation and an addition per byte, two instructions on the chain
// (a rotation of the low half of a register, and an addition whose carries
// past bit 15 the next rotation does not see).
std::uint32_t BSDPortable(std::uint32_t sum, const std::uint8_t* bytes, std::size_t size) noexcept {
    auto value = static_cast<std::uint16_t>(sum);
    for (; size > 0; --size, ++bytes) value = static_cast<std::uint16_t>(std::rotr(value, 1) + *bytes);
    return value;
}

}  // namespace digest::engines
