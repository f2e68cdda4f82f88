// Every engine function of the library, by family, in the shapes of
// registry.h. The x86 ones live in files of their own, each compiled for its
// instruction-set extension (see digest/CMakeLists.txt), and are only called
// after the registry has checked that the processor runs them.
//
// The files of the x86 engines keep all their helpers in anonymous namespaces
// and call no inline function of another header: the linker keeps one copy of
// an inline function, and a copy compiled for an extension must not end up in
// the portable engines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace digest::engines {

void MD5Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA1Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA256Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA512Portable(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void KeccakPortable(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count,
                    std::size_t rate) noexcept;

// The fused families' engines that run everywhere: "portable" on the
// portable kernels above (the SHA-512 sizes' with each block's schedule made
// once for every state), "separate" on the chosen engine of each state's
// single family, one state after the other.
void SHA256SharedPortable(std::uint32_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                          std::size_t count) noexcept;
void SHA256SharedSeparate(std::uint32_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                          std::size_t count) noexcept;
void SHA512SharedPortable(std::uint64_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                          std::size_t count) noexcept;
void SHA512SharedSeparate(std::uint64_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                          std::size_t count) noexcept;
void KeccakSpongesPortable(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                           std::size_t sponges, std::size_t steps) noexcept;
void KeccakSpongesSeparate(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                           std::size_t sponges, std::size_t steps) noexcept;
void MixedPortable(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256,
                   std::size_t sha256Count, const std::uint8_t* blocks, std::size_t count) noexcept;
void MixedSeparate(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256,
                   std::size_t sha256Count, const std::uint8_t* blocks, std::size_t count) noexcept;
void MD5WithSHA512Portable(std::uint32_t* md5, std::uint64_t* const* sha512, std::size_t sha512Count,
                           const std::uint8_t* blocks, std::size_t count) noexcept;
void MD5WithSHA512Separate(std::uint32_t* md5, std::uint64_t* const* sha512, std::size_t sha512Count,
                           const std::uint8_t* blocks, std::size_t count) noexcept;

// The lanes families' engines that run everywhere, lane after lane:
// "portable" on the portable kernels above, "separate" on the chosen engine
// of the single family.
void MD5LanesPortable(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                      std::size_t count) noexcept;
void MD5LanesSeparate(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                      std::size_t count) noexcept;
void SHA1LanesPortable(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                       std::size_t count) noexcept;
void SHA1LanesSeparate(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                       std::size_t count) noexcept;
void SHA256LanesPortable(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                         std::size_t count) noexcept;
void SHA256LanesSeparate(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                         std::size_t count) noexcept;
void SHA512LanesPortable(std::uint64_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                         std::size_t count) noexcept;
void SHA512LanesSeparate(std::uint64_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                         std::size_t count) noexcept;

// SM3 and the checksums (the shapes Compress32, CompressLanes32 and
// Checksum32 of registry.h), the engines that run everywhere: the CRCs by
// table, the sums on general-purpose registers.
void SM3Portable(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SM3LanesPortable(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                      std::size_t count) noexcept;
void SM3LanesSeparate(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                      std::size_t count) noexcept;
std::uint32_t CRCPortable(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t CRC32BPortable(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t CRC32CPortable(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t SysVPortable(std::uint32_t sum, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t BSDPortable(std::uint32_t sum, const std::uint8_t* bytes, std::size_t size) noexcept;

// BLAKE2 and BLAKE3 (the shapes CompressBLAKE2, CompressBLAKE3,
// HashBLAKE3Chunks, HashBLAKE3Parents and the lanes of registry.h): the
// engines that run everywhere.
template <class W>
struct BLAKE2Lane;
struct BLAKE3Lane;
void BLAKE2bPortable(std::uint64_t* h, std::uint64_t* t, const std::uint8_t* blocks, std::size_t count,
                     std::size_t increment, bool last) noexcept;
void BLAKE2sPortable(std::uint32_t* h, std::uint32_t* t, const std::uint8_t* blocks, std::size_t count,
                     std::size_t increment, bool last) noexcept;
void BLAKE2bLanesPortable(const BLAKE2Lane<std::uint64_t>* lanes, std::size_t laneCount, std::size_t count) noexcept;
void BLAKE2bLanesSeparate(const BLAKE2Lane<std::uint64_t>* lanes, std::size_t laneCount, std::size_t count) noexcept;
void BLAKE2sLanesPortable(const BLAKE2Lane<std::uint32_t>* lanes, std::size_t laneCount, std::size_t count) noexcept;
void BLAKE2sLanesSeparate(const BLAKE2Lane<std::uint32_t>* lanes, std::size_t laneCount, std::size_t count) noexcept;
void BLAKE3Portable(const std::uint32_t* cv, const std::uint8_t* block, std::uint64_t counter,
                    std::uint32_t blockLength, std::uint32_t flags, std::uint32_t* out) noexcept;
void BLAKE3ChunksPortable(const std::uint8_t* input, std::size_t chunks, const std::uint32_t* key,
                          std::uint64_t counter, std::uint32_t flags, std::uint32_t* cvs) noexcept;
void BLAKE3ParentsPortable(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key,
                           std::uint32_t flags, std::uint32_t* out) noexcept;
void BLAKE3LanesPortable(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept;
void BLAKE3LanesSeparate(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept;

#if DIGEST_X86_ENGINES
void SHA1ShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA256ShaNi(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA256SharedShaNi(std::uint32_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                       std::size_t count) noexcept;
void MixedShaNi(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256, std::size_t sha256Count,
                const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA1Avx2(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA256Avx2(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void MixedAvx2(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256, std::size_t sha256Count,
               const std::uint8_t* blocks, std::size_t count) noexcept;
void MD5SHA512Avx512(std::uint32_t* md5, std::uint64_t* const* sha512, std::size_t sha512Count,
                     const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA512Avx2(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA512Avx512(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SHA512SharedAvx512(std::uint64_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                        std::size_t count) noexcept;
void SHA512SharedAvx2(std::uint64_t* const* states, std::size_t stateCount, const std::uint8_t* blocks,
                      std::size_t count) noexcept;
void KeccakBmi(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count,
               std::size_t rate) noexcept;
void KeccakSpongesAvx512(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                         std::size_t sponges, std::size_t steps) noexcept;
void KeccakSpongesAvx512Zmm(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                            std::size_t sponges, std::size_t steps) noexcept;
void KeccakSpongesAvx2(std::uint64_t* const* lanes, const std::uint8_t* const* blocks, const std::size_t* rates,
                       std::size_t sponges, std::size_t steps) noexcept;
// Several messages at once, one per vector lane (the shape CompressLanes32/64
// of registry.h); the number of lanes each takes is given in its file.
void MD5LanesAvx512(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                    std::size_t count) noexcept;
void SHA1LanesAvx512(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                     std::size_t count) noexcept;
void SHA256LanesAvx512(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                       std::size_t count) noexcept;
void SHA512LanesAvx512(std::uint64_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                       std::size_t count) noexcept;
void MD5LanesAvx2(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                  std::size_t count) noexcept;
void SHA1LanesAvx2(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                   std::size_t count) noexcept;
void SHA256LanesAvx2(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                     std::size_t count) noexcept;
void SHA512LanesAvx2(std::uint64_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                     std::size_t count) noexcept;
// SM3 and the checksums, for x86 extensions.
void SM3Bmi2(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
void SM3LanesAvx512(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                    std::size_t count) noexcept;
void SM3LanesAvx2(std::uint32_t* const* states, const std::uint8_t* const* messages, std::size_t lanes,
                  std::size_t count) noexcept;
std::uint32_t CRCVpclmulAvx512(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t CRC32BVpclmulAvx512(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t CRC32CVpclmulAvx512(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t CRCPclmul(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t CRC32BPclmul(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t CRC32CPclmul(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t CRC32CSse42(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) noexcept;
std::uint32_t SysVAvx2(std::uint32_t sum, const std::uint8_t* bytes, std::size_t size) noexcept;

// BLAKE2b and BLAKE2s (the shape CompressBLAKE2 of registry.h), one
// message's blocks on the rows of the state in vector registers.
void BLAKE2bAvx2(std::uint64_t* h, std::uint64_t* t, const std::uint8_t* blocks, std::size_t count,
                 std::size_t increment, bool last) noexcept;
void BLAKE2bAvx512(std::uint64_t* h, std::uint64_t* t, const std::uint8_t* blocks, std::size_t count,
                   std::size_t increment, bool last) noexcept;
void BLAKE2sSse41(std::uint32_t* h, std::uint32_t* t, const std::uint8_t* blocks, std::size_t count,
                  std::size_t increment, bool last) noexcept;
void BLAKE2sAvx512(std::uint32_t* h, std::uint32_t* t, const std::uint8_t* blocks, std::size_t count,
                   std::size_t increment, bool last) noexcept;
// Several BLAKE2 messages at once, one per vector lane (the shape
// CompressBLAKE2Lanes): eight or four BLAKE2b messages, sixteen or eight
// BLAKE2s messages.
void BLAKE2bLanesAvx512(const BLAKE2Lane<std::uint64_t>* lanes, std::size_t laneCount, std::size_t count) noexcept;
void BLAKE2bLanesAvx2(const BLAKE2Lane<std::uint64_t>* lanes, std::size_t laneCount, std::size_t count) noexcept;
void BLAKE2sLanesAvx512(const BLAKE2Lane<std::uint32_t>* lanes, std::size_t laneCount, std::size_t count) noexcept;
void BLAKE2sLanesAvx2(const BLAKE2Lane<std::uint32_t>* lanes, std::size_t laneCount, std::size_t count) noexcept;
// BLAKE3 (the shapes CompressBLAKE3, HashBLAKE3Chunks, HashBLAKE3Parents
// and the lanes of registry.h): chunks, parents and lanes 16, 8 or 4 at a
// time, one per vector lane, by instruction set.
void BLAKE3Sse41(const std::uint32_t* cv, const std::uint8_t* block, std::uint64_t counter, std::uint32_t blockLength,
                 std::uint32_t flags, std::uint32_t* out) noexcept;
void BLAKE3Avx512(const std::uint32_t* cv, const std::uint8_t* block, std::uint64_t counter,
                  std::uint32_t blockLength, std::uint32_t flags, std::uint32_t* out) noexcept;
void BLAKE3ChunksSse41(const std::uint8_t* input, std::size_t chunks, const std::uint32_t* key, std::uint64_t counter,
                       std::uint32_t flags, std::uint32_t* cvs) noexcept;
void BLAKE3ChunksAvx2(const std::uint8_t* input, std::size_t chunks, const std::uint32_t* key, std::uint64_t counter,
                      std::uint32_t flags, std::uint32_t* cvs) noexcept;
void BLAKE3ChunksAvx512(const std::uint8_t* input, std::size_t chunks, const std::uint32_t* key,
                        std::uint64_t counter, std::uint32_t flags, std::uint32_t* cvs) noexcept;
void BLAKE3ParentsSse41(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key, std::uint32_t flags,
                        std::uint32_t* out) noexcept;
void BLAKE3ParentsAvx2(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key, std::uint32_t flags,
                       std::uint32_t* out) noexcept;
void BLAKE3ParentsAvx512(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key,
                         std::uint32_t flags, std::uint32_t* out) noexcept;
void BLAKE3LanesAvx2(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept;
void BLAKE3LanesAvx512(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept;
#endif

}  // namespace digest::engines
