// Several functions of 64-byte blocks over the same blocks at once, with the
// x86 SHA extensions (compiled with -msha -msse4.1): two SHA-256 states, and
// MD5 beside SHA-1 and SHA-256.
//
// Each function's rounds are a chain of dependent instructions that leaves
// most of the processor idle. MD5's steps run in the integer units, each
// waiting for the one before (four or five cycles). sha1rnds4 and
// sha256rnds2 run in one SHA unit of the vector side, which can start one of
// them every other cycle but takes six and four cycles to give the result
// the next one waits for. The chains of different functions do not depend
// on one another, so they are written interleaved, a few MD5 steps beside a
// group of SHA-1 rounds and one of SHA-256, and the out-of-order core runs
// them side by side: MD5 with SHA-1 and two SHA-256 states costs little more
// than MD5 alone. Two SHA-256 states share one message schedule, and the
// second chain fills the cycles the first leaves idle (the pair runs at about
// 1.6 times the speed of one state rather than twice: each new W + K that
// sha256rnds2 reads in xmm0 seems to cost the unit time of its own).
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "digest/engines/kernels.h"
#include "digest/engines/md5_steps.h"
#include "digest/engines/shani_rounds.h"
#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

// MD5, with the members of the functions of shani_rounds.h; a "group" is one
// step.
class MD5 {
public:
    static constexpr int kGroups = 64;

    explicit MD5(const std::uint32_t* state) : v_{state[0], state[1], state[2], state[3]} {}

    void Store(std::uint32_t* state) const {
        for (int i = 0; i < 4; ++i) state[i] = v_[i];
    }

    [[gnu::always_inline]] void Begin(const std::uint8_t* block) {
        for (int i = 0; i < 4; ++i) saved_[i] = v_[i];
        for (int i = 0; i < 16; ++i) x_[i] = LoadLittle<std::uint32_t>(block + 4 * i);
    }

    template <int G>
    [[gnu::always_inline]] void Rounds() {
        md5_steps::StepOf<G>(v_, x_);
    }

    [[gnu::always_inline]] void End() {
        for (int i = 0; i < 4; ++i) v_[i] += saved_[i];
    }

private:
    std::uint32_t v_[4];
    std::uint32_t saved_[4];
    std::uint32_t x_[16];
};

// A function not wanted: no groups.
class Absent {
public:
    static constexpr int kGroups = 0;

    explicit Absent(const void*) {}
    void Store(const void*) const {}
    void Begin(const std::uint8_t*) {}
    template <int G>
    void Rounds() {}
    void End() {}
};

// A block is cut into kSlices slices of time; slice s gets the groups
// [s * n / kSlices, (s + 1) * n / kSlices) of a function of n groups, so
// that each function's groups are spread evenly over the block.
constexpr int kSlices = 16;

template <int First, int Last, class Function>
[[gnu::always_inline]] inline void Groups(Function& f) {
    if constexpr (First < Last) {
        f.template Rounds<First>();
        Groups<First + 1, Last>(f);
    }
}

template <int S, class... Functions>
[[gnu::always_inline]] inline void Slice(Functions&... f) {
    (Groups<S * Functions::kGroups / kSlices, (S + 1) * Functions::kGroups / kSlices>(f), ...);
}

template <int... S, class... Functions>
[[gnu::always_inline]] inline void Slices(std::integer_sequence<int, S...>, Functions&... f) {
    (Slice<S>(f...), ...);
}

template <class... Functions>
[[gnu::always_inline]] inline void Interleaved(const std::uint8_t* blocks, std::size_t count, Functions&... f) {
    for (; count > 0; --count, blocks += 64) {
        (f.Begin(blocks), ...);
        Slices(std::make_integer_sequence<int, kSlices>{}, f...);
        (f.End(), ...);
    }
}

// MD5 (4 words), SHA-1 (5 words) and SHA-256 states, each of the first two
// replaced by Absent when not wanted.
template <class MD5Function, class SHA1Function, class SHA256Function>
void Fused(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256, const std::uint8_t* blocks,
           std::size_t count) noexcept {
    MD5Function md5Function(md5);
    SHA1Function sha1Function(sha1);
    SHA256Function sha256Function(sha256);
    Interleaved(blocks, count, md5Function, sha1Function, sha256Function);
    md5Function.Store(md5);
    sha1Function.Store(sha1);
    sha256Function.Store(sha256);
}

template <std::size_t N>
using SHA256States = std::conditional_t<N == 0, Absent, shani::SHA256<N>>;

using FusedFunction = void (*)(std::uint32_t*, std::uint32_t*, std::uint32_t* const*, const std::uint8_t*,
                               std::size_t) noexcept;

// The function for each choice of parts: with MD5 or not (I & 1), with
// SHA-1 or not (I & 2), and 0 to 2 SHA-256 states (I >> 2).
template <int I>
constexpr FusedFunction kFused = Fused<std::conditional_t<(I & 1) != 0, MD5, Absent>,
                                       std::conditional_t<(I & 2) != 0, shani::SHA1, Absent>, SHA256States<(I >> 2)>>;

template <int... I>
constexpr std::array<FusedFunction, sizeof...(I)> Table(std::integer_sequence<int, I...>) {
    return {kFused<I>...};
}

constexpr auto kEveryChoice = Table(std::make_integer_sequence<int, 12>{});

}  // namespace

void SHA256SharedShaNi(std::uint32_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                       std::size_t count) noexcept {
    for (; stateCount >= 2; stateCount -= 2, states += 2) {
        shani::SHA256<2> pair(states);
        shani::Compress(pair, blocks, count);
        pair.Store(states);
    }
    if (stateCount == 1) SHA256ShaNi(states[0], blocks, count);
}

void Mixed64ShaNi(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256, std::size_t sha256Count,
                  const std::uint8_t* blocks, std::size_t count) noexcept {
    const std::size_t together = sha256Count < 2 ? sha256Count : 2;
    const int choice = (md5 != nullptr ? 1 : 0) | (sha1 != nullptr ? 2 : 0) | static_cast<int>(together << 2);
    if (choice != 0) kEveryChoice[choice](md5, sha1, sha256, blocks, count);
    // More states than the shape's two, in pairs of their own.
    if (sha256Count > together) SHA256SharedShaNi(sha256 + together, sha256Count - together, blocks, count);
}

}  // namespace digest::engines
