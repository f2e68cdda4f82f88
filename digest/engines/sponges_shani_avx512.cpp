// Sponges with SHA-1 and SHA-256 beside them over the same message, for
// processors with AVX-512 F and the SHA extensions (compiled with -mavx2
// -mavx512f -mavx512vl -msse4.1 -msha).
//
// The sponges' rounds (keccak_sponges_avx512.h) keep the vector units busy
// but leave gaps while each round's parities and rotations wait for the
// round before; sha1rnds4 and sha256rnds2 wait on their own chains in the
// SHA unit. Written interleaved, a 64-byte block of the SHA functions
// beside each step's permutation, the SHA work costs a fraction of what it
// costs alone. The SHA functions take one block a step while both have
// them; the caller feeds the blocks left over as usual.
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "digest/engines/interleave.h"
#include "digest/engines/keccak_interleaved.h"
#include "digest/engines/keccak_sponges_avx512.h"
#include "digest/engines/kernels.h"
#include "digest/engines/shani_rounds.h"

namespace digest::engines {

namespace {

// Block `step` of the SHA functions beside step `step` of the first group,
// for as many steps as there are blocks.
template <class SHA1Function, class SHA256Function>
class Riders {
public:
    Riders(SHA1Function& sha1, SHA256Function& sha256, const std::uint8_t* blocks, std::size_t count)
        : sha1_(sha1), sha256_(sha256), blocks_(blocks), count_(count) {}

    std::size_t Steps() const { return count_; }

    template <class SpongeGroup>
    [[gnu::always_inline]] void Permute(SpongeGroup& group, std::size_t step) {
        const std::uint8_t* block = blocks_ + 64 * step;
        sha1_.Begin(block);
        sha256_.Begin(block);
        group.PermuteBeside(sha1_, sha256_);
        sha1_.End();
        sha256_.End();
    }

private:
    SHA1Function& sha1_;
    SHA256Function& sha256_;
    const std::uint8_t* blocks_;
    std::size_t count_;
};

template <class SHA1Function, class SHA256Function>
std::size_t Ride(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                 std::size_t sponges, std::size_t steps, std::uint32_t* sha1, std::uint32_t* const* sha256,
                 const std::uint8_t* riders, std::size_t riderCount) noexcept {
    const std::size_t taken = sponges == 0 ? 0 : steps < riderCount ? steps : riderCount;
    SHA1Function sha1Function(sha1);
    SHA256Function sha256Function(sha256);
    AbsorbSpongesInGroups<kWidth, Group>(
        lanes, blocks, rates, sponges, steps,
        Riders<SHA1Function, SHA256Function>(sha1Function, sha256Function, riders, taken));
    sha1Function.Store();
    sha256Function.Store();
    return taken;
}

template <std::size_t N>
using SHA256States = std::conditional_t<N == 0, interleave::Absent, shani::SHA256<N>>;

using RideFunction = std::size_t (*)(std::uint64_t* const*, const std::uint8_t* const*, const std::size_t*,
                                     std::size_t, std::size_t, std::uint32_t*, std::uint32_t* const*,
                                     const std::uint8_t*, std::size_t) noexcept;

// The function for each choice of riders: with SHA-1 or not (I & 1), and 0
// to 2 SHA-256 states (I >> 1).
template <int I>
constexpr RideFunction kRide =
    Ride<std::conditional_t<(I & 1) != 0, shani::SHA1, interleave::Absent>, SHA256States<(I >> 1)>>;

template <int... I>
constexpr std::array<RideFunction, sizeof...(I)> Table(std::integer_sequence<int, I...>) {
    return {kRide<I>...};
}

constexpr auto kEveryChoice = Table(std::make_integer_sequence<int, 6>{});

}  // namespace

std::size_t SpongesShaNiAvx512(std::uint64_t* const* lanes, const std::uint8_t* const* blocks,
                               const std::size_t* rates, std::size_t sponges, std::size_t steps,
                               std::uint32_t* sha1, std::uint32_t* const* sha256, std::size_t sha256Count,
                               const std::uint8_t* riders, std::size_t riderCount) noexcept {
    const int choice = (sha1 != nullptr ? 1 : 0) | static_cast<int>((sha256Count < 2 ? sha256Count : 2) << 1);
    return kEveryChoice[choice](lanes, blocks, rates, sponges, steps, sha1, sha256, riders, riderCount);
}

}  // namespace digest::engines
