// The fused families' engines that run everywhere, one state after the
// other: "portable" on the portable kernels, "separate" on the engine each
// state's single family has chosen. "portable" is what every fused engine is
// tested against; "separate" is what a set uses where no fused engine runs.
// The SHA-512 sizes' "portable" is not here: it makes each block's schedule
// once for all the states, beside the portable kernel (sha2_portable.cpp).
#include "digest/engines/kernels.h"
#include "digest/engines/registry.h"

namespace digest::engines {

namespace {

template <class W, class Compress>
void EachState(W* const* states, std::size_t stateCount, const std::uint8_t* blocks, std::size_t count,
               Compress compress) noexcept {
    for (std::size_t i = 0; i < stateCount; ++i) compress(states[i], blocks, count);
}

template <class Absorb>
void EachSponge(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                std::size_t sponges, std::size_t steps, Absorb absorb) noexcept {
    for (std::size_t i = 0; i < sponges; ++i) absorb(lanes[i], blocks[i], steps, rates[i]);
}

// The SHA-256 states go to a function of the shared shape.
template <class MD5, class SHA1, class SHA256>
void EachFunction(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256, std::size_t sha256Count,
                  const std::uint8_t* blocks, std::size_t count, MD5 compressMD5, SHA1 compressSHA1,
                  SHA256 compressSHA256) noexcept {
    if (md5 != nullptr) compressMD5(md5, blocks, count);
    if (sha1 != nullptr) compressSHA1(sha1, blocks, count);
    if (sha256Count != 0) compressSHA256(sha256, sha256Count, blocks, count);
}

}  // namespace

void SHA256SharedPortable(std::uint32_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                          std::size_t count) noexcept {
    EachState(states, stateCount, blocks, count, SHA256Portable);
}

void SHA256SharedSeparate(std::uint32_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                          std::size_t count) noexcept {
    EachState(states, stateCount, blocks, count, sha256.Run());
}

void SHA512SharedSeparate(std::uint64_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                          std::size_t count) noexcept {
    EachState(states, stateCount, blocks, count, sha512.Run());
}

void KeccakSpongesPortable(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                           std::size_t sponges, std::size_t steps) noexcept {
    EachSponge(lanes, blocks, rates, sponges, steps, KeccakPortable);
}

void KeccakSpongesSeparate(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                           std::size_t sponges, std::size_t steps) noexcept {
    EachSponge(lanes, blocks, rates, sponges, steps, keccak.Run());
}

void MixedPortable(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256,
                   std::size_t sha256Count, const std::uint8_t* blocks, std::size_t count) noexcept {
    EachFunction(md5, sha1, sha256, sha256Count, blocks, count, MD5Portable, SHA1Portable, SHA256SharedPortable);
}

void MixedSeparate(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256,
                   std::size_t sha256Count, const std::uint8_t* blocks, std::size_t count) noexcept {
    EachFunction(md5, sha1, sha256, sha256Count, blocks, count, engines::md5.Run(), engines::sha1.Run(),
                 sha256Shared.Run());
}

// The SHA blocks beside the sponges: "portable" takes one a step, as the
// fused engine does, "separate" none.
void MD5WithSHA512Portable(std::uint32_t* md5, std::uint64_t* const* sha512, std::size_t sha512Count,
                           const std::uint8_t* blocks, std::size_t count) noexcept {
    MD5Portable(md5, blocks, 2 * count);
    SHA512SharedPortable(sha512, sha512Count, blocks, count);
}

void MD5WithSHA512Separate(std::uint32_t* md5, std::uint64_t* const* sha512, std::size_t sha512Count,
                           const std::uint8_t* blocks, std::size_t count) noexcept {
    engines::md5.Run()(md5, blocks, 2 * count);
    sha512Shared.Run()(sha512, sha512Count, blocks, count);
}

}  // namespace digest::engines
