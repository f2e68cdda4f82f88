// Every engine of the lanes families (several messages at once, one per
// vector lane) against the portable kernel of the single family, lane by
// lane: random chaining values, random messages at odd addresses, every
// number of live lanes from 1 to the engine's width and block counts from 0
// up past the engines' unrolled loops. Each message and the pointer tables
// are allocations of their own size, so that the sanitizer build sees any
// read past the live lanes; the states of the lanes beyond them, side by side
// with the live ones, must come out untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "digest/engines/kernels.h"
#include "digest/engines/registry.h"
#include "support/engine_cases.h"
#include "support/oracle.h"

using namespace testing_support;
namespace engines = digest::engines;

namespace {

constexpr std::size_t kBlockCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 33};

// A lanes family, its words per state, its block size and the portable
// compression of its single family.
template <class Lanes, class W>
struct Row {
    engines::Family<Lanes>* family;
    std::size_t words;
    std::size_t block;
    void (*single)(W*, const std::uint8_t*, std::size_t) noexcept;
};

const Row<engines::Lanes32, std::uint32_t> kRows32[] = {
    {&engines::md5Lanes, 4, 64, engines::MD5Portable},
    {&engines::sha1Lanes, 5, 64, engines::SHA1Portable},
    {&engines::sha256Lanes, 8, 64, engines::SHA256Portable},
    {&engines::sm3Lanes, 8, 64, engines::SM3Portable},
};
const Row<engines::Lanes64, std::uint64_t> kRows64[] = {
    {&engines::sha512Lanes, 8, 128, engines::SHA512Portable},
};

template <class Lanes, class W>
void ExpectAgreesLaneByLane(const Row<Lanes, W>& row) {
    const Lanes engine = row.family->Run();
    ASSERT_GE(engine.width, 1u);
    for (std::size_t lanes = 1; lanes <= engine.width; ++lanes) {
        for (std::size_t count : kBlockCounts) {
            // Two lanes' worth of guard states past the live ones.
            const std::size_t slots = lanes + 2;
            std::vector<W> got(slots * row.words);
            for (W& word : got) word = static_cast<W>(Random()());
            std::vector<W> want = got;
            std::vector<std::vector<std::uint8_t>> messages(lanes);
            auto states = std::make_unique<W*[]>(lanes);
            auto starts = std::make_unique<const std::uint8_t*[]>(lanes);
            for (std::size_t i = 0; i < lanes; ++i) {
                const std::string bytes = RandomBytes(1 + count * row.block);
                messages[i].assign(bytes.begin(), bytes.end());
                starts[i] = messages[i].data() + 1;
                states[i] = got.data() + i * row.words;
                row.single(want.data() + i * row.words, starts[i], count);
            }
            engine.run(states.get(), starts.get(), lanes, count);
            EXPECT_EQ(got, want) << lanes << " lanes, " << count << " blocks";
        }
    }
}

// Lanes of unequal lengths are the scheduler's business: an engine is always
// called with one count for every lane. What it must allow is a lane's state
// and message anywhere: here every second state of one array, and the
// messages of one buffer in reverse order.
template <class Lanes, class W>
void ExpectAcceptsStatesAndMessagesAnywhere(const Row<Lanes, W>& row) {
    const Lanes engine = row.family->Run();
    const std::size_t lanes = engine.width, count = 3;
    std::vector<W> got(2 * lanes * row.words);
    for (W& word : got) word = static_cast<W>(Random()());
    std::vector<W> want = got;
    const std::string bytes = RandomBytes(lanes * count * row.block);
    const auto* base = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::vector<W*> states;
    std::vector<const std::uint8_t*> starts;
    for (std::size_t i = 0; i < lanes; ++i) {
        states.push_back(got.data() + 2 * i * row.words);
        starts.push_back(base + (lanes - 1 - i) * count * row.block);
        row.single(want.data() + 2 * i * row.words, starts.back(), count);
    }
    engine.run(states.data(), starts.data(), lanes, count);
    EXPECT_EQ(got, want);
}

class LanesEngine : public EngineTest {};

TEST_P(LanesEngine, AgreesWithThePortableKernelOfEachLane) {
    for (const auto& row : kRows32) {
        if (Runs(*row.family)) ExpectAgreesLaneByLane(row);
    }
    for (const auto& row : kRows64) {
        if (Runs(*row.family)) ExpectAgreesLaneByLane(row);
    }
}

TEST_P(LanesEngine, AcceptsStatesAndMessagesAnywhere) {
    for (const auto& row : kRows32) {
        if (Runs(*row.family)) ExpectAcceptsStatesAndMessagesAnywhere(row);
    }
    for (const auto& row : kRows64) {
        if (Runs(*row.family)) ExpectAcceptsStatesAndMessagesAnywhere(row);
    }
}

// The BLAKE2 and BLAKE3 lanes families, whose lanes carry counters and
// flags: tested in blake_lanes_engine_test.cpp.
constexpr std::size_t kBLAKELanesFamilies = 3;

// The table above covers every lanes family of the registry.
TEST(LanesFamilies, AreAllTested) {
    std::size_t tested = std::size(kRows32) + std::size(kRows64) + kBLAKELanesFamilies, found = 0;
    for (engines::FamilyControl* family : engines::AllFamilies()) {
        const std::string_view name = family->Name();
        if (name.size() > 5 && name.substr(name.size() - 5) == "Lanes") ++found;
    }
    EXPECT_EQ(found, tested);
}

INSTANTIATE_TEST_SUITE_P(Engines, LanesEngine,
                         ::testing::ValuesIn(UsableEngines({&engines::md5Lanes, &engines::sha1Lanes,
                                                            &engines::sha256Lanes, &engines::sha512Lanes,
                                                            &engines::sm3Lanes})),
                         EngineCaseName);

}  // namespace
