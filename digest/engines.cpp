// The engine tables of every family, the choice among them, and the library's
// compression seams (the Compress functions of the block-engine traits and
// the Keccak absorb), which call the chosen engine.
#include "digest/engines.h"

#include "digest/engine_list.h"
#include "digest/engine_set.h"
#include "digest/keccak_f1600.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"

namespace digest::engines {

namespace {

#if DIGEST_X86_ENGINES
// Each predicate tests the detected processor features an engine needs; an entry is chosen only
// when its predicate holds.
bool HasShaNi(const cpu::Features& f) { return f.sha && f.sse41 && f.ssse3; }
bool HasAvx2Bmi2(const cpu::Features& f) { return f.avx2 && f.bmi1 && f.bmi2; }
bool HasAvx512Bmi2(const cpu::Features& f) { return f.avx512 && f.bmi1 && f.bmi2; }
bool HasBmi(const cpu::Features& f) { return f.bmi1 && f.bmi2; }
#endif

// Every table lists its engines best first and ends with "portable" under Always. EngineSet::Best
// takes the first usable entry and falls back to the last one. MD5 has only the portable entry, so
// it always resolves to it.
constexpr Entry<Compress32> kMD5[] = {
    {"portable", Always, MD5Portable},
};

constexpr Entry<Compress32> kSHA1[] = {
#if DIGEST_X86_ENGINES
    {"sha-ni", HasShaNi, SHA1ShaNi},
    {"avx2-bmi2", HasAvx2Bmi2, SHA1Avx2},
#endif
    {"portable", Always, SHA1Portable},
};

constexpr Entry<Compress32> kSHA256[] = {
#if DIGEST_X86_ENGINES
    {"sha-ni", HasShaNi, SHA256ShaNi},
    {"avx2-bmi2", HasAvx2Bmi2, SHA256Avx2},
#endif
    {"portable", Always, SHA256Portable},
};

constexpr Entry<Compress64> kSHA512[] = {
#if DIGEST_X86_ENGINES
    {"avx512-bmi2", HasAvx512Bmi2, SHA512Avx512},
    {"avx2-bmi2", HasAvx2Bmi2, SHA512Avx2},
#endif
    {"portable", Always, SHA512Portable},
};

constexpr Entry<KeccakAbsorb> kKeccak[] = {
#if DIGEST_X86_ENGINES
    {"bmi", HasBmi, KeccakBmi},
#endif
    {"portable", Always, KeccakPortable},
};

// constinit makes each set constant-initialized with its table and a null choice, so a Compress
// call from another file's static initializer already finds a valid set. The engine is picked on
// the first Chosen call.
constinit EngineSet<Compress32> g_md5{kMD5};
constinit EngineSet<Compress32> g_sha1{kSHA1};
constinit EngineSet<Compress32> g_sha256{kSHA256};
constinit EngineSet<Compress64> g_sha512{kSHA512};
constinit EngineSet<KeccakAbsorb> g_keccak{kKeccak};

// Calls `f` with the engine set of the family.
template <class F>
auto WithSet(Family family, F&& f) {
    // WithSet deduces its return type from its first return, so `f` must give the same type for
    // every set type; the lambdas below return string_view, a vector or bool for all of them.
    switch (family) {
        case Family::MD5: return f(g_md5);
        case Family::SHA1: return f(g_sha1);
        case Family::SHA256: return f(g_sha256);
        case Family::SHA512: return f(g_sha512);
        case Family::Keccak: break;
    }
    // Family::Keccak, and any value outside the enumerators, falls through to the Keccak set, so
    // every path returns a result.
    return f(g_keccak);
}

}  // namespace

std::string_view family_name(Family family) noexcept {
    switch (family) {
        case Family::MD5: return "MD5";
        case Family::SHA1: return "SHA1";
        case Family::SHA256: return "SHA256";
        case Family::SHA512: return "SHA512";
        case Family::Keccak: break;
    }
    // Keccak and any other value end here, as in WithSet.
    return "Keccak";
}

std::string_view engine_name(Family family) noexcept {
    // If nothing has been chosen yet, this call makes the choice and keeps it.
    return WithSet(family, [](auto& set) { return set.Chosen().name; });
}

std::vector<std::string_view> usable_engines(Family family) {
    return WithSet(family, [](auto& set) { return set.Usable(); });
}

bool force_engine(Family family, std::string_view name) noexcept {
    return WithSet(family, [name](auto& set) { return set.Force(name); });
}

}  // namespace digest::engines

namespace digest {

void MD5Traits::Compress(TMD5Hash& hash, const std::uint8_t* blocks, std::size_t count) noexcept {
    // Each call reads the kept choice with an acquire load; only the first call of a process picks
    // the engine.
    engines::g_md5.Chosen().run(hash.Words.data(), blocks, count);
}

void SHA1Traits::Compress(TSHA1Hash& hash, const std::uint8_t* blocks, std::size_t count) noexcept {
    engines::g_sha1.Chosen().run(hash.Words.data(), blocks, count);
}

void SHA2_32Traits::Compress(TSHA2Hash_32& hash, const std::uint8_t* blocks,
                             std::size_t count) noexcept {
    engines::g_sha256.Chosen().run(hash.Words.data(), blocks, count);
}

void SHA2_64Traits::Compress(TSHA2Hash_64& hash, const std::uint8_t* blocks,
                             std::size_t count) noexcept {
    engines::g_sha512.Chosen().run(hash.Words.data(), blocks, count);
}

namespace keccak {

// The 25 lanes of the sponge, row after row, are the lanes x + 5y.
static std::uint64_t* Lanes(TKeccakSponge& sponge) noexcept { return sponge[0].data(); }

void Permute(TKeccakSponge& sponge) noexcept {
    // The absorb engine also serves a bare permutation: one block at rate 0, with a real one-byte
    // array as the block pointer.
    static constexpr std::uint8_t kNoBytes[1] = {};
    engines::g_keccak.Chosen().run(Lanes(sponge), kNoBytes, 1, 0);
}

void Absorb(TKeccakSponge& sponge, const std::uint8_t* blocks, std::size_t count,
            std::size_t rate) noexcept {
    // `count` blocks of `rate` bytes each go to the chosen Keccak engine.
    engines::g_keccak.Chosen().run(Lanes(sponge), blocks, count, rate);
}

}  // namespace keccak

}  // namespace digest
