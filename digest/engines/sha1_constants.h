// The SHA-1 constants (FIPS 180-4, section 4.2.1), one for each group of 20
// steps, shared by every compression engine of the SHA-1 unit.
#pragma once

#include <cstdint>

namespace digest::engines {

inline constexpr std::uint32_t kSHA1Constants[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};

}  // namespace digest::engines
