// CRC-32C by the SSE4.2 crc32 instruction (compiled with -msse4.2 -mpclmul),
// which computes Castagnoli's reflected register update for 8 bytes at a
// time. Its result comes three cycles after its input but a new one can
// start every cycle, so three streams run side by side over three
// consecutive stretches of a block, the second and third from a zero
// register; they are joined by moving the first two registers over the
// stretches that follow them (a carry-less product with a multiplier of
// crc_models.h and one more crc32) and adding the third.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "digest/engines/crc_models.h"
#include "digest/engines/kernels.h"

namespace digest::engines {

namespace {

[[gnu::always_inline]] inline std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The register after 8 more bytes, the least significant first (32-bit
// builds take them as two words).
[[gnu::always_inline]] inline std::uint32_t Crc64(std::uint32_t r, std::uint64_t word) {
#if defined(__x86_64__)
    return static_cast<std::uint32_t>(_mm_crc32_u64(r, word));
#else
    r = _mm_crc32_u32(r, static_cast<std::uint32_t>(word));
    return _mm_crc32_u32(r, static_cast<std::uint32_t>(word >> 32));
#endif
}

// Blocks of three stretches of `Stretch` bytes each, as long as there are.
template <std::size_t Stretch>
[[gnu::always_inline]] inline std::uint32_t Blocks(std::uint32_t r, const std::uint8_t*& p, std::size_t& n) {
    static constexpr std::uint64_t kOverOne = crcs::ShiftMultiplier(crcs::kCastagnoli, Stretch);
    static constexpr std::uint64_t kOverTwo = crcs::ShiftMultiplier(crcs::kCastagnoli, 2 * Stretch);
    const __m128i multipliers =
        _mm_set_epi64x(static_cast<long long>(kOverOne), static_cast<long long>(kOverTwo));
    for (; n >= 3 * Stretch; n -= 3 * Stretch, p += 3 * Stretch) {
        std::uint32_t a = r, b = 0, c = 0;
        for (std::size_t i = 0; i < Stretch; i += 8) {
            a = Crc64(a, Load64(p + i));
            b = Crc64(b, Load64(p + Stretch + i));
            c = Crc64(c, Load64(p + 2 * Stretch + i));
        }
        const __m128i ab = _mm_setr_epi32(static_cast<int>(a), 0, static_cast<int>(b), 0);
        const __m128i moved =
            _mm_xor_si128(_mm_clmulepi64_si128(ab, multipliers, 0x00), _mm_clmulepi64_si128(ab, multipliers, 0x11));
        std::uint64_t joined;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&joined), moved);
        r = Crc64(0, joined) ^ c;
    }
    return r;
}

}  // namespace

std::uint32_t CRC32CSse42(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept {
    crc = Blocks<1024>(crc, bytes, size);
    crc = Blocks<128>(crc, bytes, size);
    for (; size >= 8; size -= 8, bytes += 8) crc = Crc64(crc, Load64(bytes));
    for (; size > 0; --size, ++bytes) crc = _mm_crc32_u8(crc, *bytes);
    return crc;
}

}  // namespace digest::engines
