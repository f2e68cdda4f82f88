// Every compression engine of the library, by family. The engines of a family
// share one signature; the x86 ones live in files of their own, each compiled
// for its instruction-set extension (see digest/CMakeLists.txt), and are only
// called after engines.cpp has checked that the processor runs them.
//
// The files of the x86 engines keep all their helpers in anonymous namespaces
// and call no inline function of another header: the linker keeps one copy of
// an inline function, and a copy compiled for an extension must not end up in
// the portable engines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace digest::engines {

// MD5, SHA-1 and SHA-256: the chaining value (4, 5 or 8 words) and `count`
// blocks of 64 bytes. SHA-512: 8 words and blocks of 128 bytes.
using Compress32 = void (*)(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
using Compress64 = void (*)(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;

// Keccak-f[1600]: the 25 lanes in the order x + 5y, and `count` blocks of
// `rate` bytes (a whole number of lanes, at most 200), each exclusive-ored
// into the first lanes and followed by the permutation. A rate of 0 permutes
// `count` times.
using KeccakAbsorb = void (*)(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count,
                              std::size_t rate) noexcept;

void MD5Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA1Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA256Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA512Portable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void KeccakPortable(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count,
                    std::size_t rate) noexcept;

#if DIGEST_X86_ENGINES
void SHA1ShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA256ShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA1Avx2(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA256Avx2(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA512Avx2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA512Avx512(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void KeccakBmi(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count,
               std::size_t rate) noexcept;
#endif

}  // namespace digest::engines
