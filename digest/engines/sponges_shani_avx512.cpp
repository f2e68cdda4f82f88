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
#include <cstddef>
#include <cstdint>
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

}  // namespace

std::size_t SpongesShaNiAvx512(std::uint64_t* const* lanes, const std::uint8_t* const* blocks,
                               const std::size_t* rates, std::size_t sponges, std::size_t steps,
                               std::uint32_t* sha1, std::uint32_t* const* sha256, std::size_t sha256Count,
                               const std::uint8_t* riders, std::size_t riderCount) noexcept {
    // One shape of riders, SHA-1 and two SHA-256 states, whatever the set
    // has: a function it lacks rides on a scratch state, dropped after. Each
    // shape is another copy of the unrolled rounds, and compilers take long
    // over them (minutes each with the sanitizers' checks); the scratch
    // chains cost the sponges little.
    std::uint32_t scratchSHA1[5] = {};
    std::uint32_t scratchSHA256[2][8] = {};
    std::uint32_t* const sha256States[2] = {sha256Count > 0 ? sha256[0] : scratchSHA256[0],
                                            sha256Count > 1 ? sha256[1] : scratchSHA256[1]};
    return Ride<shani::SHA1, shani::SHA256<2>>(lanes, blocks, rates, sponges, steps,
                                               sha1 != nullptr ? sha1 : scratchSHA1, sha256States, riders, riderCount);
}

}  // namespace digest::engines
