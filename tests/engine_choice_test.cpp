// The engine each family uses unless forced. With the choice pinned to the
// tables (DIGEST_ENGINES=fixed): the first of its table, best first, that
// this processor runs; the features are read here with cpuid and xgetbv,
// apart from the library's own detection, and each family's engines are
// listed by hand with what they need, in the order they are to be tried.
// Measured: the table's engine unless another is far faster, shown on
// families of the test's own with an engine slow on purpose.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "digest/engines/choice.h"
#include "digest/engines/registry.h"

namespace engines = digest::engines;
namespace choice = digest::engines::choice;

namespace {

// The extensions the engines need, as this processor and its OS offer them.
struct Offered {
    bool shaNi = false;      // SHA extensions, SSSE3 and SSE4.1
    bool avx2Bmi2 = false;   // AVX2 with YMM state saved, BMI1 and BMI2
    bool avx512Bmi2 = false; // AVX-512 F and VL with opmask and ZMM state saved, BMI1 and BMI2
    bool bmi = false;        // BMI1 and BMI2
    bool avx512 = false;
    bool avx2 = false;
    bool pclmul = false;           // PCLMULQDQ and SSSE3
    bool vpclmulAvx512 = false;    // VPCLMULQDQ and PCLMULQDQ with AVX-512 F, VL and BW
    bool sse42Pclmul = false;      // SSE4.2 and PCLMULQDQ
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
    const bool pclmul = (ecx1 >> 1) & 1, sse42 = (ecx1 >> 20) & 1;
    std::uint64_t xcr0 = 0;
    if (osxsave) {
        unsigned low = 0, high = 0;
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        xcr0 = (std::uint64_t{high} << 32) | low;
    }
    if (maxLeaf < 7) return o;
    __cpuid_count(7, 0, a, b, c, d);
    const unsigned ebx7 = b, ecx7 = c;
    const bool bmi1 = (ebx7 >> 3) & 1, avx2 = (ebx7 >> 5) & 1, bmi2 = (ebx7 >> 8) & 1,
               avx512f = (ebx7 >> 16) & 1, sha = (ebx7 >> 29) & 1, avx512vl = (ebx7 >> 31) & 1;
    o.avx2 = avx && (xcr0 & 0x06) == 0x06 && avx2;
    o.avx512 = o.avx2 && (xcr0 & 0xE6) == 0xE6 && avx512f && avx512vl;
    o.bmi = bmi1 && bmi2;
    o.shaNi = sha && ssse3 && sse41;
    o.sse41 = ssse3 && sse41;
    o.avx2Bmi2 = o.avx2 && o.bmi;
    o.avx512Bmi2 = o.avx512 && o.bmi;
    o.pclmul = pclmul && ssse3;
    o.vpclmulAvx512 = o.avx512 && ((ebx7 >> 30) & 1) && ((ecx7 >> 10) & 1) && pclmul;
    o.sse42Pclmul = sse42 && pclmul;
#endif
    return o;
}

// Sets the choice mode for a test and puts it back after, every family
// choosing afresh at its next use in either mode.
class ChoiceModeFor {
public:
    explicit ChoiceModeFor(choice::Mode mode) : saved_(choice::CurrentMode()) { Set(mode); }
    ~ChoiceModeFor() { Set(saved_); }
    ChoiceModeFor(const ChoiceModeFor&) = delete;
    ChoiceModeFor& operator=(const ChoiceModeFor&) = delete;

private:
    static void Set(choice::Mode mode) {
        choice::SetMode(mode);
        for (engines::FamilyControl* family : engines::AllFamilies()) family->Rechoose();
    }
    choice::Mode saved_;
};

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

TEST(EngineChoice, PinnedToTheTablesEachFamilyUsesTheFirstEngineOfItsTableThatThisProcessorRuns) {
    const ChoiceModeFor pinned({.fixed = true, .report = false});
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
        {&engines::keccakSponges,
         {{"avx512", x86, o.avx512}, {"avx512-zmm", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::mixed, {{"sha-ni", x86, o.shaNi}, {"avx2-bmi2", x86, o.avx2Bmi2}, separate, portable}},
        {&engines::md5WithSHA512, {{"avx512-bmi2", x86, o.avx512Bmi2}, separate, portable}},
        {&engines::md5Lanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::sha1Lanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::sha256Lanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::sha512Lanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        // SM3 and the checksums.
        {&engines::sm3, {{"bmi2", x86, o.bmi}, portable}},
        {&engines::sm3Lanes, {{"avx512", x86, o.avx512}, {"avx2", x86, o.avx2}, separate, portable}},
        {&engines::crcPosix, {{"vpclmul-avx512", x86, o.vpclmulAvx512}, {"pclmul", x86, o.pclmul}, portable}},
        {&engines::crc32b, {{"vpclmul-avx512", x86, o.vpclmulAvx512}, {"pclmul", x86, o.pclmul}, portable}},
        {&engines::crc32c,
         {{"vpclmul-avx512", x86, o.vpclmulAvx512}, {"sse4.2", x86, o.sse42Pclmul}, {"pclmul", x86, o.pclmul},
          portable}},
        {&engines::sysv, {{"avx2", x86, o.avx2}, portable}},
        {&engines::bsd, {portable}},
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

// ---- The measured choice ----------------------------------------------

bool Always(const digest::cpu::Features&) { return true; }

// An engine made slow on purpose: it spins for 20 microseconds a call,
// against its fallback's nothing.
void SpinFor(std::chrono::microseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
    }
}
void Slow(std::uint32_t* state, const std::uint8_t*, std::size_t count) noexcept {
    SpinFor(std::chrono::microseconds(20));
    state[0] += static_cast<std::uint32_t>(count);
}
void Quick(std::uint32_t* state, const std::uint8_t*, std::size_t count) noexcept {
    state[0] += static_cast<std::uint32_t>(count);
}

// The workload of the test's families, counting its runs.
std::atomic<int> gWorkloadRuns{0};
constexpr std::size_t kWorkloadBytes = 64;
void Workload(engines::Compress32 run) noexcept {
    ++gWorkloadRuns;
    std::uint32_t state[8] = {};
    run(state, nullptr, 1);
}

constexpr engines::Engine<engines::Compress32> kSlowFirst[] = {
    {"slow", Always, Slow},
    {"quick", Always, Quick, engines::EngineKind::Separate},
};
constexpr engines::Chooser<engines::Compress32> kFastest =
    choice::Fastest<engines::Compress32, Workload, kWorkloadBytes>;

// The runs of one measured choice between a slow engine and its far
// quicker fallback: each measured well (an untimed run and the timed
// rounds), the fallback after a first run that shows it quicker, and the
// departure's second measurement.
constexpr int kFewestRuns = 2 * (1 + choice::kRounds) + 1 + 2 * choice::kConfirmRounds;
constexpr int kMostRuns = 2 * (1 + choice::kRounds) + 1 + 2 * choice::kMostConfirmRounds;

TEST(EngineChoice, MeasuredAnEngineFarSlowerThanItsFallbackGivesWayToIt) {
    const ChoiceModeFor measured({});
    engines::Family<engines::Compress32> family("Test", kSlowFirst, kFastest);
    gWorkloadRuns = 0;
    EXPECT_EQ(family.EngineName(), "quick");
    EXPECT_EQ(family.Run(), &Quick);
    EXPECT_GE(gWorkloadRuns.load(), kFewestRuns);
    EXPECT_LE(gWorkloadRuns.load(), kMostRuns);
    EXPECT_EQ(family.ChoiceBytes(), static_cast<std::size_t>(gWorkloadRuns.load()) * kWorkloadBytes);
    // Forcing still works, and the empty name returns to the measured choice
    // without measuring again.
    ASSERT_TRUE(family.Force("slow"));
    EXPECT_EQ(family.EngineName(), "slow");
    const int runs = gWorkloadRuns;
    ASSERT_TRUE(family.Force(""));
    EXPECT_EQ(family.EngineName(), "quick");
    EXPECT_EQ(gWorkloadRuns.load(), runs);
}

TEST(EngineChoice, PinnedTheSlowEngineStaysAndNothingIsMeasured) {
    const ChoiceModeFor pinned({.fixed = true, .report = false});
    engines::Family<engines::Compress32> family("Test", kSlowFirst, kFastest);
    gWorkloadRuns = 0;
    EXPECT_EQ(family.EngineName(), "slow");
    EXPECT_EQ(gWorkloadRuns.load(), 0);
    EXPECT_EQ(family.ChoiceBytes(), 0u);
}

TEST(EngineChoice, AFamilyUsedFromSeveralThreadsAtOnceChoosesOnce) {
    const ChoiceModeFor measured({});
    engines::Family<engines::Compress32> family("Test", kSlowFirst, kFastest);
    gWorkloadRuns = 0;
    std::atomic<bool> go{false};
    std::vector<engines::Compress32> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go) {
            }
            seen[i] = family.Run();
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_GE(gWorkloadRuns.load(), kFewestRuns);
    EXPECT_LE(gWorkloadRuns.load(), kMostRuns) << "measured more than once";
    for (engines::Compress32 run : seen) EXPECT_EQ(run, &Quick);
}

// Lanes engines of every shape that cost `Vector` microseconds a call and
// `PerLane` more for each lane.
template <int Vector, int PerLane>
void Cost(std::size_t lanes) {
    SpinFor(std::chrono::microseconds(Vector + PerLane * static_cast<int>(lanes)));
}
template <int Vector, int PerLane>
void Spin32(std::uint32_t* const* states, const std::uint8_t* const*, std::size_t lanes, std::size_t) noexcept {
    Cost<Vector, PerLane>(lanes);
    states[0][0] += 1;
}
template <int Vector, int PerLane, class W>
void SpinBLAKE2(const engines::BLAKE2Lane<W>* table, std::size_t lanes, std::size_t) noexcept {
    Cost<Vector, PerLane>(lanes);
    table[0].h[0] += 1;
}
template <int Vector, int PerLane>
void SpinBLAKE3(const engines::BLAKE3Lane* table, std::size_t lanes, std::size_t) noexcept {
    Cost<Vector, PerLane>(lanes);
    table[0].cv[0] += 1;
}

// A lanes family of the shape whose vector engine (`width` lanes, the
// table's fewest 3) costs as much as 40 messages one after another never
// pays; one that costs less than one pays from one message on. Pinned to
// the tables, the table's count.
template <class Lanes>
void ExpectTheFewestFollowTheCost(const char* shape, Lanes costly, Lanes costlySeparate, Lanes cheap,
                                  Lanes cheapSeparate) {
    SCOPED_TRACE(shape);
    choice::SetMode({});
    const engines::Engine<Lanes> costlyRows[] = {
        {"vector", Always, costly},
        {"separate", Always, costlySeparate, engines::EngineKind::Separate},
    };
    const engines::Engine<Lanes> cheapRows[] = {
        {"vector", Always, cheap},
        {"separate", Always, cheapSeparate, engines::EngineKind::Separate},
    };
    engines::Family<Lanes> costlyFamily("Costly", costlyRows, choice::BreakEven<Lanes>);
    engines::Family<Lanes> cheapFamily("Cheap", cheapRows, choice::BreakEven<Lanes>);
    EXPECT_EQ(costlyFamily.EngineName(), "vector");
    EXPECT_GT(engines::Fewest(costlyFamily.Run()), costly.width);
    EXPECT_EQ(engines::Fewest(cheapFamily.Run()), 1u);
    choice::SetMode({.fixed = true, .report = false});
    costlyFamily.Rechoose();
    EXPECT_EQ(engines::Fewest(costlyFamily.Run()), 3u);
}

TEST(EngineChoice, MeasuredTheFewestMessagesForAVectorEngineFollowItsCost) {
    const ChoiceModeFor measured({});
    using B2b = engines::BLAKE2Lanes<std::uint64_t>;
    using B2s = engines::BLAKE2Lanes<std::uint32_t>;
    ExpectTheFewestFollowTheCost<engines::Lanes32>("Lanes32", {8, 3, 3, Spin32<200, 0>}, {8, 0, 0, Spin32<0, 5>},
                                                   {8, 3, 3, Spin32<0, 0>}, {8, 0, 0, Spin32<0, 20>});
    ExpectTheFewestFollowTheCost<B2b>("BLAKE2Lanes<uint64_t>", {8, 3, SpinBLAKE2<200, 0, std::uint64_t>},
                                      {8, 0, SpinBLAKE2<0, 5, std::uint64_t>}, {8, 3, SpinBLAKE2<0, 0, std::uint64_t>},
                                      {8, 0, SpinBLAKE2<0, 20, std::uint64_t>});
    ExpectTheFewestFollowTheCost<B2s>("BLAKE2Lanes<uint32_t>", {16, 3, SpinBLAKE2<200, 0, std::uint32_t>},
                                      {16, 0, SpinBLAKE2<0, 5, std::uint32_t>},
                                      {16, 3, SpinBLAKE2<0, 0, std::uint32_t>},
                                      {16, 0, SpinBLAKE2<0, 20, std::uint32_t>});
    ExpectTheFewestFollowTheCost<engines::BLAKE3Lanes>("BLAKE3Lanes", {16, 3, SpinBLAKE3<200, 0>},
                                                       {16, 0, SpinBLAKE3<0, 5>}, {16, 3, SpinBLAKE3<0, 0>},
                                                       {16, 0, SpinBLAKE3<0, 20>});
}

TEST(EngineChoice, TheLibrarysMeasurementsStayWithinTheirBudget) {
    const ChoiceModeFor measured({});
    std::size_t total = 0;
    for (engines::FamilyControl* family : engines::AllFamilies()) {
        SCOPED_TRACE(std::string(family->Name()));
        family->Rechoose();
        family->EngineName();
        if (family->Measures()) {
            EXPECT_GT(family->ChoiceBytes(), 0u);
            EXPECT_LE(family->ChoiceBytes(), 512u * 1024);
        } else {
            EXPECT_EQ(family->ChoiceBytes(), 0u);
        }
        total += family->ChoiceBytes();
    }
    EXPECT_LE(total, 2u * 1024 * 1024);
}

TEST(EngineChoice, TheFastestIsKeptOnlyOnALargeGap) {
    struct Case {
        std::vector<double> seconds;  // the table's engine first
        std::size_t pick;
    };
    const Case cases[] = {
        {{1.0}, 0},
        {{1.0, 2.0, 3.0}, 0},
        {{1.2, 1.0}, 0},            // a close call stays with the table
        {{1.29, 1.0, 1.1}, 0},
        {{1.3, 1.0}, 1},            // the gap itself departs
        {{47.0, 1.0, 3.0}, 1},      // the fused engine that collapsed
        {{5.0, 4.0, 1.0, 2.0}, 2},  // to the fastest, not the next
        {{2.0, 1.5, 1.5}, 1},       // of equals, the earlier in the table
    };
    for (const Case& c : cases) EXPECT_EQ(choice::PickFastest(c.seconds), c.pick) << ::testing::PrintToString(c.seconds);
}

TEST(EngineChoice, TheFewestMessagesMoveOnlyOnALargeGap) {
    struct Case {
        double vector, separate;
        std::size_t width, table, fewest;
    };
    const Case cases[] = {
        {3.0, 1.0, 32, 3, 3},    // as the table says
        {3.5, 1.0, 32, 3, 3},    // 4 against 3: close
        {2.0, 1.0, 32, 3, 3},    // 2 against 3: close
        {1.0, 1.0, 32, 3, 1},    // pays from one message
        {11.0, 1.0, 32, 6, 11},  // SHA-1 on a core where SHA-NI is quick
        {17.0, 1.0, 32, 9, 17},
        {40.0, 1.0, 32, 3, 33},  // never pays
        {40.0, 1.0, 8, 9, 9},    // never, as the table says
        {5.0, 1.0, 8, 9, 5},     // the table said never
        {1.0, 0.0, 8, 3, 3},     // an unusable measurement keeps the table's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choice::PickFewest(c.vector, c.separate, c.width, c.table), c.fewest)
            << c.vector << " / " << c.separate << ", width " << c.width << ", table " << c.table;
    }
}

TEST(EngineChoice, TheEnvironmentsWordsSetTheMode) {
    struct Case {
        const char* words;
        bool fixed, report;
    };
    const Case cases[] = {
        {"", false, false},           {"fixed", true, false},         {"report", false, true},
        {"fixed,report", true, true}, {"report,fixed", true, true},   {"FIXED", false, false},
        {"fixed,", true, false},      {",,report", false, true},      {"fixedreport", false, false},
    };
    for (const Case& c : cases) {
        const choice::Mode mode = choice::ParseMode(c.words);
        EXPECT_EQ(mode.fixed, c.fixed) << c.words;
        EXPECT_EQ(mode.report, c.report) << c.words;
    }
}

}  // namespace
