// The MD5 block compression of RFC 1321, section 3.4, fully unrolled (the
// steps in md5_steps.h).
#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/kernels.h"
#include "digest/engines/md5_steps.h"
#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

// Expands to one StepOf call per index, in order, so each step's word roles, shift and message
// index are fixed at compile time.
template <std::size_t... I>
inline void Steps(std::uint32_t (&v)[4], const std::uint32_t* x, std::index_sequence<I...>) {
    (md5_steps::StepOf<I>(v, x), ...);
}

}  // namespace

void MD5Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept {
    // The chaining words stay in locals across blocks and reach state only after the last block;
    // with count zero the state is written back unchanged.
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t x[16];
        // MD5 reads its message words little-endian.
        for (unsigned i = 0; i < 16; ++i) x[i] = LoadLittle<std::uint32_t>(blocks + 4 * i);
        std::uint32_t v[4] = {a, b, c, d};
        Steps(v, x, std::make_index_sequence<64>{});
        // After 64 steps the roles have turned 64 mod 4 = 0 places, so v[0] is again a's word.
        a += v[0];
        b += v[1];
        c += v[2];
        d += v[3];
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

}  // namespace digest::engines
