// The SM3 round constants (GB/T 32905, section 4.2): T is 79cc4519 for
// rounds 0 to 15 and 7a879d8a for rounds 16 to 63, and round j adds T
// rotated left by j mod 32 places. Kept rotated here, once for every
// compression engine of the SM3 unit.
#pragma once

#include <array>
#include <cstdint>

namespace digest::engines {

inline constexpr std::array<std::uint32_t, 64> kSM3RoundConstants = [] {
    std::array<std::uint32_t, 64> k{};
    for (unsigned j = 0; j < 64; ++j) {
        const std::uint32_t t = j < 16 ? 0x79cc4519u : 0x7a879d8au;
        const unsigned n = j % 32;
        k[j] = n == 0 ? t : (t << n) | (t >> (32 - n));
    }
    return k;
}();

}  // namespace digest::engines
