// Every engine of the BLAKE2 and BLAKE3 lanes families (several messages at
// once, one per vector lane) against the portable compression of each lane:
// random states, counters near the carry into their high words, random
// messages at odd addresses, every number of live lanes from 1 to the
// engine's width, block counts past the engines' loops, and for each lane
// its own last block, flags and length. The lanes' states lie in one array
// with guard states between them, which must come out untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "digest/engines/kernels.h"
#include "digest/engines/registry.h"
#include "support/engine_cases.h"
#include "support/oracle.h"

using namespace testing_support;
namespace engines = digest::engines;

namespace {

constexpr std::size_t kBlockCounts[] = {1, 2, 3, 5, 9, 16, 17};

template <class W>
W RandomWord() {
    return static_cast<W>(Random()());
}

// Messages of their own allocations, each at an odd address.
struct Messages {
    std::vector<std::string> bytes;
    std::vector<const std::uint8_t*> starts;
    Messages(std::size_t lanes, std::size_t size) {
        for (std::size_t i = 0; i < lanes; ++i) {
            bytes.push_back(RandomBytes(size + 1));
            starts.push_back(reinterpret_cast<const std::uint8_t*>(bytes.back().data()) + 1);
        }
    }
};

template <class W>
void ExpectBLAKE2LanesAgree(engines::Family<engines::BLAKE2Lanes<W>>& family, engines::CompressBLAKE2<W> single) {
    constexpr std::size_t kBlock = 16 * sizeof(W), kStride = 12;  // 10 words of a state, 2 of guard
    const engines::BLAKE2Lanes<W> engine = family.Run();
    ASSERT_GE(engine.width, 1u);
    for (std::size_t lanes = 1; lanes <= engine.width; ++lanes) {
        for (std::size_t count : kBlockCounts) {
            std::vector<W> got(lanes * kStride);
            for (W& word : got) word = RandomWord<W>();
            std::vector<W> want = got;
            const Messages messages(lanes, count * kBlock);
            std::vector<engines::BLAKE2Lane<W>> table(lanes);
            for (std::size_t i = 0; i < lanes; ++i) {
                W* state = got.data() + i * kStride;
                // Low counter words a few blocks short of their carry.
                if (i % 2 == 0) state[8] = static_cast<W>(0) - static_cast<W>(RandomBelow(3 * kBlock));
                want[i * kStride + 8] = state[8];
                const bool last = RandomBelow(2) == 0;
                const auto lastBytes = static_cast<std::uint32_t>(RandomBelow(kBlock + 1));
                table[i] = {state, state + 8, messages.starts[i], lastBytes, last};
                W* h = want.data() + i * kStride;
                single(h, h + 8, messages.starts[i], count - 1, kBlock, false);
                single(h, h + 8, messages.starts[i] + (count - 1) * kBlock, 1, last ? lastBytes : kBlock, last);
            }
            engine.run(table.data(), lanes, count);
            EXPECT_EQ(got, want) << lanes << " lanes, " << count << " blocks";
        }
    }
}

void ExpectBLAKE3LanesAgree(engines::Family<engines::BLAKE3Lanes>& family) {
    constexpr std::size_t kStride = 10;  // 8 words of a chaining value, 2 of guard
    const engines::BLAKE3Lanes engine = family.Run();
    ASSERT_GE(engine.width, 1u);
    for (std::size_t lanes = 1; lanes <= engine.width; ++lanes) {
        for (std::size_t count : kBlockCounts) {
            std::vector<std::uint32_t> got(lanes * kStride);
            for (std::uint32_t& word : got) word = RandomWord<std::uint32_t>();
            std::vector<std::uint32_t> want = got;
            const Messages messages(lanes, count * 64);
            std::vector<engines::BLAKE3Lane> table(lanes);
            for (std::size_t i = 0; i < lanes; ++i) {
                engines::BLAKE3Lane& lane = table[i];
                lane.cv = got.data() + i * kStride;
                lane.blocks = messages.starts[i];
                lane.counter = i % 3 == 0 ? 0xFFFFFFFFull + RandomBelow(3) : Random()() >> RandomBelow(64);
                lane.flags = static_cast<std::uint32_t>(RandomBelow(128));
                lane.firstFlags = static_cast<std::uint32_t>(RandomBelow(16));
                lane.lastFlags = static_cast<std::uint32_t>(RandomBelow(16));
                lane.lastLength = static_cast<std::uint32_t>(RandomBelow(65));
                std::uint32_t* cv = want.data() + i * kStride;
                for (std::size_t b = 0; b < count; ++b) {
                    const bool isLast = b + 1 == count;
                    std::uint32_t out[16];
                    engines::BLAKE3Portable(cv, lane.blocks + 64 * b, lane.counter, isLast ? lane.lastLength : 64,
                                            lane.flags | (b == 0 ? lane.firstFlags : 0) |
                                                (isLast ? lane.lastFlags : 0),
                                            out);
                    std::copy(out, out + 8, cv);
                }
            }
            engine.run(table.data(), lanes, count);
            EXPECT_EQ(got, want) << lanes << " lanes, " << count << " blocks";
        }
    }
}

class BLAKELanesEngine : public EngineTest {};

TEST_P(BLAKELanesEngine, AgreesWithThePortableCompressionOfEachLane) {
    if (Runs(engines::blake2bLanes)) ExpectBLAKE2LanesAgree(engines::blake2bLanes, engines::BLAKE2bPortable);
    if (Runs(engines::blake2sLanes)) ExpectBLAKE2LanesAgree(engines::blake2sLanes, engines::BLAKE2sPortable);
    if (Runs(engines::blake3Lanes)) ExpectBLAKE3LanesAgree(engines::blake3Lanes);
}

INSTANTIATE_TEST_SUITE_P(Engines, BLAKELanesEngine,
                         ::testing::ValuesIn(UsableEngines({&engines::blake2bLanes, &engines::blake2sLanes,
                                                            &engines::blake3Lanes})),
                         EngineCaseName);

}  // namespace
