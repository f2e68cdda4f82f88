// The families and their engines, best first. An x86 engine is listed only
// in x86 builds, with the processor features it needs.
#include "digest/engines/registry.h"

#include <iterator>

#include "digest/engines/choice.h"
#include "digest/engines/kernels.h"
#include "digest/engines/workloads.h"

namespace digest::engines {

// Lane after lane through each single family's chosen engine: the lanes
// families' "separate" rows, and what the scheduler feeds few messages with.
constexpr Lanes32 md5LanesSeparate{8, 0, 0, MD5LanesSeparate};
constexpr Lanes32 sha1LanesSeparate{8, 0, 0, SHA1LanesSeparate};
constexpr Lanes32 sha256LanesSeparate{8, 0, 0, SHA256LanesSeparate};
constexpr Lanes64 sha512LanesSeparate{4, 0, 0, SHA512LanesSeparate};
constexpr Lanes32 sm3LanesSeparate{8, 0, 0, SM3LanesSeparate};

constexpr BLAKE2Lanes<std::uint64_t> blake2bLanesSeparate{8, 0, BLAKE2bLanesSeparate};
constexpr BLAKE2Lanes<std::uint32_t> blake2sLanesSeparate{16, 0, BLAKE2sLanesSeparate};
constexpr BLAKE3Lanes blake3LanesSeparate{16, 0, BLAKE3LanesSeparate};

namespace {

bool Always(const cpu::Features&) { return true; }

#if DIGEST_X86_ENGINES
bool HasShaNi(const cpu::Features& f) { return f.sha && f.sse41 && f.ssse3; }
bool HasAvx2Bmi2(const cpu::Features& f) { return f.avx2 && f.bmi1 && f.bmi2; }
bool HasAvx512Bmi2(const cpu::Features& f) { return f.avx512 && f.bmi1 && f.bmi2; }
bool HasBmi(const cpu::Features& f) { return f.bmi1 && f.bmi2; }
bool HasAvx512(const cpu::Features& f) { return f.avx512; }
bool HasAvx2(const cpu::Features& f) { return f.avx2; }
// For SM3 and the checksums.
bool HasPclmul(const cpu::Features& f) { return f.pclmul && f.ssse3; }
bool HasVpclmulAvx512(const cpu::Features& f) { return f.avx512 && f.avx512bw && f.vpclmul && f.pclmul; }
bool HasSse42Pclmul(const cpu::Features& f) { return f.sse42 && f.pclmul; }
bool HasSse41(const cpu::Features& f) { return f.sse41 && f.ssse3; }
#endif

constexpr Engine<Compress32> kMD5[] = {
    {"portable", Always, MD5Portable, EngineKind::Portable},
};

constexpr Engine<Compress32> kSHA1[] = {
#if DIGEST_X86_ENGINES
    {"sha-ni", HasShaNi, SHA1ShaNi},
    {"avx2-bmi2", HasAvx2Bmi2, SHA1Avx2},
#endif
    {"portable", Always, SHA1Portable, EngineKind::Portable},
};

constexpr Engine<Compress32> kSHA256[] = {
#if DIGEST_X86_ENGINES
    {"sha-ni", HasShaNi, SHA256ShaNi},
    {"avx2-bmi2", HasAvx2Bmi2, SHA256Avx2},
#endif
    {"portable", Always, SHA256Portable, EngineKind::Portable},
};

constexpr Engine<Compress64> kSHA512[] = {
#if DIGEST_X86_ENGINES
    {"avx512-bmi2", HasAvx512Bmi2, SHA512Avx512},
    {"avx2-bmi2", HasAvx2Bmi2, SHA512Avx2},
#endif
    {"portable", Always, SHA512Portable, EngineKind::Portable},
};

constexpr Engine<KeccakAbsorb> kKeccak[] = {
#if DIGEST_X86_ENGINES
    {"bmi", HasBmi, KeccakBmi},
#endif
    {"portable", Always, KeccakPortable, EngineKind::Portable},
};

constexpr Engine<CompressShared32> kSHA256Shared[] = {
#if DIGEST_X86_ENGINES
    {"sha-ni", HasShaNi, SHA256SharedShaNi},
#endif
    {"separate", Always, SHA256SharedSeparate, EngineKind::Separate},
    {"portable", Always, SHA256SharedPortable, EngineKind::Portable},
};

constexpr Engine<CompressShared64> kSHA512Shared[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512Bmi2, SHA512SharedAvx512},
    {"avx2", HasAvx2Bmi2, SHA512SharedAvx2},
#endif
    {"separate", Always, SHA512SharedSeparate, EngineKind::Separate},
    {"portable", Always, SHA512SharedPortable, EngineKind::Portable},
};

constexpr Engine<Sponges> kKeccakSponges[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, {8, 4, KeccakSpongesAvx512}},
    {"avx512-zmm", HasAvx512, {8, 0, KeccakSpongesAvx512Zmm}},
    {"avx2", HasAvx2, {4, 0, KeccakSpongesAvx2}},
#endif
    {"separate", Always, {0, 0, KeccakSpongesSeparate}, EngineKind::Separate},
    {"portable", Always, {0, 0, KeccakSpongesPortable}, EngineKind::Portable},
};

constexpr Engine<CompressMixed32> kMixed[] = {
#if DIGEST_X86_ENGINES
    {"sha-ni", HasShaNi, MixedShaNi},
    {"avx2-bmi2", HasAvx2Bmi2, MixedAvx2},
#endif
    {"separate", Always, MixedSeparate, EngineKind::Separate},
    {"portable", Always, MixedPortable, EngineKind::Portable},
};

constexpr Engine<CompressMD5WithSHA512> kMD5WithSHA512[] = {
#if DIGEST_X86_ENGINES
    {"avx512-bmi2", HasAvx512Bmi2, MD5SHA512Avx512},
#endif
    {"separate", Always, MD5WithSHA512Separate, EngineKind::Separate},
    {"portable", Always, MD5WithSHA512Portable, EngineKind::Portable},
};

// The lanes families: the vector engines (one message per 32- or 64-bit
// lane of one or two registers, their widths those of their files), then
// the engines that run lane after lane where no vector engine runs. The
// fewest messages at which a vector engine pays are read off
// lanes_bench.cpp's `lanes:<n>` runs against the best single engine without
// and with SHA-NI (AVX2 SHA-256 never beats SHA-NI, even with all its lanes).
constexpr Engine<Lanes32> kMD5Lanes[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, {32, 3, 3, MD5LanesAvx512}},
    {"avx2", HasAvx2, {16, 4, 4, MD5LanesAvx2}},
#endif
    {"separate", Always, md5LanesSeparate, EngineKind::Separate},
    {"portable", Always, {8, 0, 0, MD5LanesPortable}, EngineKind::Portable},
};

constexpr Engine<Lanes32> kSHA1Lanes[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, {32, 4, 6, SHA1LanesAvx512}},
    {"avx2", HasAvx2, {16, 5, 7, SHA1LanesAvx2}},
#endif
    {"separate", Always, sha1LanesSeparate, EngineKind::Separate},
    {"portable", Always, {8, 0, 0, SHA1LanesPortable}, EngineKind::Portable},
};

constexpr Engine<Lanes32> kSHA256Lanes[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, {32, 4, 9, SHA256LanesAvx512}},
    {"avx2", HasAvx2, {8, 4, 9, SHA256LanesAvx2}},
#endif
    {"separate", Always, sha256LanesSeparate, EngineKind::Separate},
    {"portable", Always, {8, 0, 0, SHA256LanesPortable}, EngineKind::Portable},
};

constexpr Engine<Lanes64> kSHA512Lanes[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, {8, 3, 3, SHA512LanesAvx512}},
    {"avx2", HasAvx2, {4, 3, 3, SHA512LanesAvx2}},
#endif
    {"separate", Always, sha512LanesSeparate, EngineKind::Separate},
    {"portable", Always, {4, 0, 0, SHA512LanesPortable}, EngineKind::Portable},
};

// SM3 and the checksums. The CRCs fold by carry-less multiplication where the
// processor has it, MSB-first and reflected alike; Castagnoli's also has the
// crc32 instruction. The order is measured (bench/README.md).
constexpr Engine<Compress32> kSM3[] = {
#if DIGEST_X86_ENGINES
    {"bmi2", HasBmi, SM3Bmi2},
#endif
    {"portable", Always, SM3Portable, EngineKind::Portable},
};

constexpr Engine<Lanes32> kSM3Lanes[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, {16, 2, 2, SM3LanesAvx512}},
    {"avx2", HasAvx2, {8, 3, 3, SM3LanesAvx2}},
#endif
    {"separate", Always, sm3LanesSeparate, EngineKind::Separate},
    {"portable", Always, {8, 0, 0, SM3LanesPortable}, EngineKind::Portable},
};

constexpr Engine<Checksum32> kCRC[] = {
#if DIGEST_X86_ENGINES
    {"vpclmul-avx512", HasVpclmulAvx512, CRCVpclmulAvx512},
    {"pclmul", HasPclmul, CRCPclmul},
#endif
    {"portable", Always, CRCPortable, EngineKind::Portable},
};

constexpr Engine<Checksum32> kCRC32B[] = {
#if DIGEST_X86_ENGINES
    {"vpclmul-avx512", HasVpclmulAvx512, CRC32BVpclmulAvx512},
    {"pclmul", HasPclmul, CRC32BPclmul},
#endif
    {"portable", Always, CRC32BPortable, EngineKind::Portable},
};

constexpr Engine<Checksum32> kCRC32C[] = {
#if DIGEST_X86_ENGINES
    {"vpclmul-avx512", HasVpclmulAvx512, CRC32CVpclmulAvx512},
    {"sse4.2", HasSse42Pclmul, CRC32CSse42},
    {"pclmul", HasPclmul, CRC32CPclmul},
#endif
    {"portable", Always, CRC32CPortable, EngineKind::Portable},
};

constexpr Engine<Checksum32> kSysV[] = {
#if DIGEST_X86_ENGINES
    {"avx2", HasAvx2, SysVAvx2},
#endif
    {"portable", Always, SysVPortable, EngineKind::Portable},
};

constexpr Engine<Checksum32> kBSD[] = {
    {"portable", Always, BSDPortable, EngineKind::Portable},
};

// BLAKE2 and BLAKE3. A single BLAKE2 message is a chain of dependent
// rounds that no engine can share out; its vector engines hold the state's
// rows in registers. BLAKE3's chunks and parents go side by side, one per
// lane. The lanes engines' fewest messages are read off blake_bench's
// 4000x4KiB runs against the chosen single engine (BLAKE3's one-block
// engine for its chunks), and measured at first use as the other lanes
// families' are.
constexpr Engine<CompressBLAKE2<std::uint64_t>> kBLAKE2b[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, BLAKE2bAvx512},
    {"avx2", HasAvx2, BLAKE2bAvx2},
#endif
    {"portable", Always, BLAKE2bPortable, EngineKind::Portable},
};

constexpr Engine<CompressBLAKE2<std::uint32_t>> kBLAKE2s[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, BLAKE2sAvx512},
    {"sse41", HasSse41, BLAKE2sSse41},
#endif
    {"portable", Always, BLAKE2sPortable, EngineKind::Portable},
};

constexpr Engine<CompressBLAKE3> kBLAKE3[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, BLAKE3Avx512},
    {"sse41", HasSse41, BLAKE3Sse41},
#endif
    {"portable", Always, BLAKE3Portable, EngineKind::Portable},
};

constexpr Engine<HashBLAKE3Chunks> kBLAKE3Chunks[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, BLAKE3ChunksAvx512},
    {"avx2", HasAvx2, BLAKE3ChunksAvx2},
    {"sse41", HasSse41, BLAKE3ChunksSse41},
#endif
    {"portable", Always, BLAKE3ChunksPortable, EngineKind::Portable},
};

constexpr Engine<HashBLAKE3Parents> kBLAKE3Parents[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, BLAKE3ParentsAvx512},
    {"avx2", HasAvx2, BLAKE3ParentsAvx2},
    {"sse41", HasSse41, BLAKE3ParentsSse41},
#endif
    {"portable", Always, BLAKE3ParentsPortable, EngineKind::Portable},
};

constexpr Engine<BLAKE2Lanes<std::uint64_t>> kBLAKE2bLanes[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, {8, 3, BLAKE2bLanesAvx512}},
    {"avx2", HasAvx2, {4, 3, BLAKE2bLanesAvx2}},
#endif
    {"separate", Always, blake2bLanesSeparate, EngineKind::Separate},
    {"portable", Always, {8, 0, BLAKE2bLanesPortable}, EngineKind::Portable},
};

constexpr Engine<BLAKE2Lanes<std::uint32_t>> kBLAKE2sLanes[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, {16, 3, BLAKE2sLanesAvx512}},
    {"avx2", HasAvx2, {8, 3, BLAKE2sLanesAvx2}},
#endif
    {"separate", Always, blake2sLanesSeparate, EngineKind::Separate},
    {"portable", Always, {16, 0, BLAKE2sLanesPortable}, EngineKind::Portable},
};

constexpr Engine<BLAKE3Lanes> kBLAKE3Lanes[] = {
#if DIGEST_X86_ENGINES
    {"avx512", HasAvx512, {16, 4, BLAKE3LanesAvx512}},
    {"avx2", HasAvx2, {8, 3, BLAKE3LanesAvx2}},
#endif
    {"separate", Always, blake3LanesSeparate, EngineKind::Separate},
    {"portable", Always, {16, 0, BLAKE3LanesPortable}, EngineKind::Portable},
};

}  // namespace

// One row per family: its name, its shape, its engines and, where the best
// engine depends on the processor (the fused families, the lanes families'
// break-even counts), how it measures them at first use (choice.h).
constinit Family<Compress32> md5{"MD5", kMD5};
constinit Family<Compress32> sha1{"SHA1", kSHA1};
constinit Family<Compress32> sha256{"SHA256", kSHA256};
constinit Family<Compress64> sha512{"SHA512", kSHA512};
constinit Family<KeccakAbsorb> keccak{"Keccak", kKeccak};
constinit Family<CompressShared32> sha256Shared{
    "SHA256Shared", kSHA256Shared,
    choice::Fastest<CompressShared32, workloads::SHA256Shared, workloads::kSHA256SharedBytes>};
constinit Family<CompressShared64> sha512Shared{
    "SHA512Shared", kSHA512Shared,
    choice::Fastest<CompressShared64, workloads::SHA512Shared, workloads::kSHA512SharedBytes>};
constinit Family<Sponges> keccakSponges{
    "KeccakSponges", kKeccakSponges,
    choice::Fastest<Sponges, workloads::KeccakSponges, workloads::kKeccakSpongesBytes>};
constinit Family<CompressMixed32> mixed{
    "Mixed", kMixed, choice::Fastest<CompressMixed32, workloads::Mixed, workloads::kMixedBytes>};
constinit Family<CompressMD5WithSHA512> md5WithSHA512{
    "MD5WithSHA512", kMD5WithSHA512,
    choice::Fastest<CompressMD5WithSHA512, workloads::MD5WithSHA512, workloads::kMD5WithSHA512Bytes>};
constinit Family<Lanes32> md5Lanes{"MD5Lanes", kMD5Lanes, choice::BreakEven<Lanes32>};
constinit Family<Lanes32> sha1Lanes{"SHA1Lanes", kSHA1Lanes, choice::BreakEven<Lanes32>};
constinit Family<Lanes32> sha256Lanes{"SHA256Lanes", kSHA256Lanes, choice::BreakEven<Lanes32>};
constinit Family<Lanes64> sha512Lanes{"SHA512Lanes", kSHA512Lanes, choice::BreakEven<Lanes64>};
constinit Family<Compress32> sm3{"SM3", kSM3};
constinit Family<Lanes32> sm3Lanes{"SM3Lanes", kSM3Lanes, choice::BreakEven<Lanes32>};
constinit Family<Checksum32> crcPosix{"CRC", kCRC};
constinit Family<Checksum32> crc32b{"CRC32B", kCRC32B};
constinit Family<Checksum32> crc32c{"CRC32C", kCRC32C};
constinit Family<Checksum32> sysv{"SysV", kSysV};
constinit Family<Checksum32> bsd{"BSD", kBSD};
constinit Family<CompressBLAKE2<std::uint64_t>> blake2b{"BLAKE2b", kBLAKE2b};
constinit Family<CompressBLAKE2<std::uint32_t>> blake2s{"BLAKE2s", kBLAKE2s};
constinit Family<CompressBLAKE3> blake3{"BLAKE3", kBLAKE3};
constinit Family<HashBLAKE3Chunks> blake3Chunks{"BLAKE3Chunks", kBLAKE3Chunks};
constinit Family<HashBLAKE3Parents> blake3Parents{"BLAKE3Parents", kBLAKE3Parents};
constinit Family<BLAKE2Lanes<std::uint64_t>> blake2bLanes{"BLAKE2bLanes", kBLAKE2bLanes,
                                                          choice::BreakEven<BLAKE2Lanes<std::uint64_t>>};
constinit Family<BLAKE2Lanes<std::uint32_t>> blake2sLanes{"BLAKE2sLanes", kBLAKE2sLanes,
                                                          choice::BreakEven<BLAKE2Lanes<std::uint32_t>>};
constinit Family<BLAKE3Lanes> blake3Lanes{"BLAKE3Lanes", kBLAKE3Lanes, choice::BreakEven<BLAKE3Lanes>};

namespace {

FamilyControl* const kAllFamilies[] = {&md5,          &sha1,          &sha256,        &sha512,
                                      &keccak,       &sha256Shared,  &sha512Shared,  &keccakSponges,
                                      &mixed,        &md5WithSHA512, &md5Lanes,      &sha1Lanes,     &sha256Lanes,
                                      &sha512Lanes,
                                      // SM3 and the checksums.
                                      &sm3,          &sm3Lanes,      &crcPosix,      &crc32b,        &crc32c,
                                      &sysv,         &bsd,
                                      // BLAKE2 and BLAKE3
                                      &blake2b, &blake2s, &blake3, &blake3Chunks, &blake3Parents, &blake2bLanes,
                                      &blake2sLanes, &blake3Lanes};

}  // namespace

std::span<FamilyControl* const> AllFamilies() noexcept { return kAllFamilies; }

FamilyControl* FindFamily(std::string_view name) noexcept {
    for (FamilyControl* family : kAllFamilies) {
        if (family->Name() == name) return family;
    }
    return nullptr;
}

}  // namespace digest::engines
