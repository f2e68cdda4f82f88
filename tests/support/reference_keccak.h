// A reference Keccak sponge for tests: the Keccak-f[1600] permutation and the
// sponge written straight from FIPS 202, for clarity rather than speed. It
// shares nothing with the digest library (no header, no table, no engine),
// so that it can serve as an independent oracle for the library's Keccak
// and SHA-3 variants.
//
// The variants as (rate in bytes, padding byte):
//   Keccak224, Keccak256, Keccak384, Keccak512   144, 136, 104, 72   0x01
//   Keccak_b (any output length)                  128                 0x01
//   SHA3-224, SHA3-256, SHA3-384, SHA3-512        144, 136, 104, 72   0x06
//   SHAKE128, SHAKE256 (any output length)        168, 136            0x1F
// The fixed-length variants take 28, 32, 48 or 64 output bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace testing_support {

// The 25 lanes of a Keccak state; lane (x, y) is at index x + 5 * y and holds
// the state bytes 8 * (x + 5 * y) to 8 * (x + 5 * y) + 7, least significant
// byte first.
using ReferenceKeccakLanes = std::array<std::uint64_t, 25>;

// Keccak-f[1600]: the 24 rounds of theta, rho, pi, chi and iota, in place.
void ReferenceKeccakF1600(ReferenceKeccakLanes& lanes);

// The sponge over Keccak-f[1600] with a rate of `rateBytes` (1 to 199 bytes)
// and the padding pad10*1 in whole bytes: `padByte` follows the message,
// zero bytes fill the block and 0x80 is ORed into its last byte (so the two
// meet in one byte when the message leaves room for one byte only). Returns
// the first `outputBytes` bytes squeezed out, as raw bytes.
std::string ReferenceKeccak(std::size_t rateBytes, std::uint8_t padByte, const std::string& message,
                            std::size_t outputBytes);

}  // namespace testing_support
