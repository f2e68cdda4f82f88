// The SHA-1 block compression of FIPS 180-4, section 6.1.2, fully unrolled.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/kernels.h"
#include "digest/engines/sha1_constants.h"
#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

// One step: e += Rol(a, 5) + f(b, c, d) + K + W[t]; b = Rol(b, 30). The
// words then change roles instead of places. Only the last 16 schedule words
// are kept, in a ring.
template <unsigned I>
inline void Step(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t& e, std::uint32_t* w) {
    if constexpr (I >= 16) {
        w[I % 16] = Rol(w[(I - 3) % 16] ^ w[(I - 8) % 16] ^ w[(I - 14) % 16] ^ w[I % 16], 1);
    }
    std::uint32_t f;
    if constexpr (I < 20) {
        f = ((c ^ d) & b) ^ d;  // Ch
    } else if constexpr (I < 40 || I >= 60) {
        f = b ^ c ^ d;  // Parity
    } else {
        f = (b & c) | ((b | c) & d);  // Maj
    }
    e += Rol(a, 5) + f + kSHA1Constants[I / 20] + w[I % 16];
    b = Rol(b, 30);
}

template <std::size_t... I>
inline void Steps(std::uint32_t (&v)[5], std::uint32_t* w, std::index_sequence<I...>) {
    // Step t works on (a, b, c, d, e) rotated right by t mod 5 places.
    (Step<I>(v[(5 - I % 5) % 5], v[(6 - I % 5) % 5], v[(7 - I % 5) % 5], v[(8 - I % 5) % 5],
             v[(9 - I % 5) % 5], w),
     ...);
}

}  // namespace

void SHA1Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    std::uint32_t h[5] = {state[0], state[1], state[2], state[3], state[4]};
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t w[16];
        for (unsigned i = 0; i < 16; ++i) w[i] = LoadBig<std::uint32_t>(blocks + 4 * i);
        std::uint32_t v[5] = {h[0], h[1], h[2], h[3], h[4]};
        Steps(v, w, std::make_index_sequence<80>{});
        for (unsigned i = 0; i < 5; ++i) h[i] += v[i];
    }
    for (unsigned i = 0; i < 5; ++i) state[i] = h[i];
}

}  // namespace digest::engines
