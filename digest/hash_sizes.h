// The sizes within the units of several digests: the six SHA-2 sizes, the
// eleven variants of the Keccak family, the two BLAKE2 functions and the
// five checksums. Their rows, with everything else a program needs to know
// of each digest, are in digest/catalogue.h; their ordinals appear in the
// units' error texts.
#pragma once

#include "digest/cxx20.h"

#include <cstdint>

namespace digest {

enum class TSHA2HashSize : std::uint32_t { sha224, sha256, sha384, sha512, sha512_224, sha512_256 };

// Digest length in bits (the catalogue's rows say the same); 0 for a value
// outside the enumeration.
constexpr std::uint32_t SHA2DigestBits(TSHA2HashSize size) noexcept {
    switch (size) {
        case TSHA2HashSize::sha224: return 224;
        case TSHA2HashSize::sha256: return 256;
        case TSHA2HashSize::sha384: return 384;
        case TSHA2HashSize::sha512: return 512;
        case TSHA2HashSize::sha512_224: return 224;
        case TSHA2HashSize::sha512_256: return 256;
    }
    return 0;
}

// The variants differ only in rate, padding byte and output length.
enum class TKeccakHashSize : std::uint32_t {
    Keccak224,
    Keccak256,
    Keccak384,
    Keccak512,
    Keccak_b,
    SHA3_224,
    SHA3_256,
    SHA3_384,
    SHA3_512,
    SHAKE128,
    SHAKE256,
};

// BLAKE2b (64-bit words, outputs of 1 to 64 bytes) and BLAKE2s (32-bit
// words, 1 to 32 bytes).
enum class TBLAKE2HashSize : std::uint32_t { BLAKE2b, BLAKE2s };

// The checksums (digest/checksums.h): the two legacy sums and three CRC-32s.
enum class TChecksumKind : std::uint32_t { BSD, SysV, CRC, CRC32B, CRC32C };

}  // namespace digest
