// The engine each family uses unless forced: the first of its table, best
// first, that this processor runs. The features are read here with cpuid and
// xgetbv, apart from the library's own detection, and each family's engines
// are listed by hand with what they need, in the order they are to be tried.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "digest/engines/registry.h"

namespace engines = digest::engines;

namespace {

// The extensions the engines need, as this processor and its OS offer them.
struct Offered {
    bool shaNi = false;      // SHA extensions, SSSE3 and SSE4.1
    bool avx2Bmi2 = false;   // AVX2 with YMM state saved, BMI1 and BMI2
    bool avx512Bmi2 = false; // AVX-512 F and VL with opmask and ZMM state saved, BMI1 and BMI2
    bool bmi = false;        // BMI1 and BMI2
    bool avx512 = false;
    bool avx2 = false;
    bool sse41 = false;      // SSE4.1 and SSSE3
};

Offered ReadOffered() {
    Offered o;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) == 0 || a < 7) return o;
    const unsigned maxLeaf = a;
    __cpuid_count(1, 0, a, b, c, d);
    const unsigned ecx1 = c;
    const bool ssse3 = (ecx1 >> 9) & 1, sse41 = (ecx1 >> 19) & 1, osxsave = (ecx1 >> 27) & 1,
               avx = (ecx1 >> 28) & 1;
    std::uint64_t xcr0 = 0;
    if (osxsave) {
        unsigned low = 0, high = 0;
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        xcr0 = (std::uint64_t{high} << 32) | low;
    }
    if (maxLeaf < 7) return o;
    __cpuid_count(7, 0, a, b, c, d);
    const unsigned ebx7 = b;
    const bool bmi1 = (ebx7 >> 3) & 1, avx2 = (ebx7 >> 5) & 1, bmi2 = (ebx7 >> 8) & 1,
               avx512f = (ebx7 >> 16) & 1, sha = (ebx7 >> 29) & 1, avx512vl = (ebx7 >> 31) & 1;
    o.avx2 = avx && (xcr0 & 0x06) == 0x06 && avx2;
    o.avx512 = o.avx2 && (xcr0 & 0xE6) == 0xE6 && avx512f && avx512vl;
    o.bmi = bmi1 && bmi2;
    o.shaNi = sha && ssse3 && sse41;
    o.sse41 = ssse3 && sse41;
    o.avx2Bmi2 = o.avx2 && o.bmi;
    o.avx512Bmi2 = o.avx512 && o.bmi;
#endif
    return o;
}

// An engine of a family's table: its name, whether it is built here (the x86
// engines in x86 builds only) and whether this processor runs it.
struct Listed {
    std::string_view name;
    bool built;
    bool runs;
};

struct Table {
    engines::FamilyControl* family;
    std::vector<Listed> engines;
};

TEST(EngineChoice, EachFamilyUsesTheFirstEngineOfItsTableThatThisProcessorRuns) {
#if defined(__x86_64__) || defined(__i386__)
    constexpr bool x86 = true;
#else
    constexpr bool x86 = false;
#endif
    const Offered o = ReadOffered();
    const Listed portable{"portable", true, true}, separate{"separate", true, true};
    const Table tables[] = {
        {&engines::md5, {portable}},
        {&engines::sha1, {{"sha-ni", x86, o.shaNi}, {"avx2-bmi2", x86, o.avx2Bmi2}, portable}},
        {&engines::sha256, {{"sha-ni", x86, o.shaNi}, {"avx2-bmi2", x86, o.avx2Bmi2}, portable}},
        {&engines::sha512, {{"avx512-bmi2", x86, o.avx512Bmi2}, {"avx2-bmi2", x86, o.avx2Bmi2}, portable}},
        {&engines::keccak, {{"bmi", x86, o.bmi}, portable}},
        {&engines::sha256Shared, {{"sha-ni", x86, o.shaNi}, separate, portable}},
        {&engines::sha512Shared,
         {{"avx512", x86, o.avx512Bmi2}, {"avx2", x86, o.avx2Bmi2}, separate, portable}},
        {&engines::keccakSponges, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::mixed, {{"sha-ni", x86, o.shaNi}, {"avx2-bmi2", x86, o.avx2Bmi2}, separate, portable}},
        {&engines::spongesWithSHA, {{"avx512-sha-ni", x86, o.avx512 && o.shaNi}, separate, portable}},
        {&engines::md5WithSHA512, {{"avx512-bmi2", x86, o.avx512Bmi2}, separate, portable}},
        {&engines::md5Lanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::sha1Lanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::sha256Lanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::sha512Lanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        // BLAKE2 and BLAKE3
        {&engines::blake2b, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, portable}},
        {&engines::blake2s, {{"avx512", x86, o.avx512}, {"sse41", x86, o.sse41}, portable}},
        {&engines::blake3, {{"avx512", x86, o.avx512}, {"sse41", x86, o.sse41}, portable}},
        {&engines::blake3Chunks,
         {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, {"sse41", x86, o.sse41}, portable}},
        {&engines::blake3Parents,
         {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, {"sse41", x86, o.sse41}, portable}},
        {&engines::blake2bLanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::blake2sLanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::blake3Lanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
    };
    ASSERT_EQ(std::size(tables), engines::AllFamilies().size()) << "a family without a table here";
    for (const Table& table : tables) {
        SCOPED_TRACE(std::string(table.family->Name()));
        std::vector<std::string_view> usable;
        for (const Listed& engine : table.engines) {
            if (engine.built && engine.runs) usable.push_back(engine.name);
        }
        EXPECT_EQ(table.family->UsableEngines(), usable);
        ASSERT_TRUE(table.family->Force(""));
        EXPECT_EQ(table.family->EngineName(), usable.front());
        // A built engine that this processor does not run cannot be forced.
        for (const Listed& engine : table.engines) {
            if (engine.built && !engine.runs) {
                EXPECT_FALSE(table.family->Force(engine.name)) << engine.name;
            }
        }
        table.family->Force("");
    }
}

}  // namespace
