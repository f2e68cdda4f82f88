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

#include "digest/engines/interleave.h"
#include "digest/engines/kernels.h"
#include "digest/engines/shani_rounds.h"

namespace digest::engines {

namespace {

// MD5 (4 words), SHA-1 (5 words) and SHA-256 states, each replaced by
// Absent when not wanted.
template <class MD5Function, class SHA1Function, class SHA256Function>
void Fused(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256, const std::uint8_t* blocks,
           std::size_t count) noexcept {
    interleave::Run(blocks, count, MD5Function(md5), SHA1Function(sha1), SHA256Function(sha256));
}

template <std::size_t N>
using SHA256States = std::conditional_t<N == 0, interleave::Absent, shani::SHA256<N>>;

using FusedFunction = void (*)(std::uint32_t*, std::uint32_t*, std::uint32_t* const*, const std::uint8_t*,
                               std::size_t) noexcept;

// The function for each choice of parts: with MD5 or not (I & 1), with
// SHA-1 or not (I & 2), and 0 to 2 SHA-256 states (I >> 2).
template <int I>
constexpr FusedFunction kFused =
    Fused<std::conditional_t<(I & 1) != 0, interleave::MD5, interleave::Absent>,
          std::conditional_t<(I & 2) != 0, shani::SHA1, interleave::Absent>, SHA256States<(I >> 2)>>;

template <int... I>
constexpr std::array<FusedFunction, sizeof...(I)> Table(std::integer_sequence<int, I...>) {
    return {kFused<I>...};
}

constexpr auto kEveryChoice = Table(std::make_integer_sequence<int, 12>{});

}  // namespace

void SHA256SharedShaNi(std::uint32_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                       std::size_t count) noexcept {
    for (; stateCount >= 2; stateCount -= 2, states += 2) interleave::Run(blocks, count, shani::SHA256<2>(states));
    if (stateCount == 1) SHA256ShaNi(states[0], blocks, count);
}

void MixedShaNi(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256, std::size_t sha256Count,
                const std::uint8_t* blocks, std::size_t count) noexcept {
    const std::size_t together = sha256Count < 2 ? sha256Count : 2;
    const int choice = (md5 != nullptr ? 1 : 0) | (sha1 != nullptr ? 2 : 0) | static_cast<int>(together << 2);
    if (choice != 0) kEveryChoice[choice](md5, sha1, sha256, blocks, count);
    // More states than the shape's two, in pairs of their own.
    if (sha256Count > together) SHA256SharedShaNi(sha256 + together, sha256Count - together, blocks, count);
}

}  // namespace digest::engines
