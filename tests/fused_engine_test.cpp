// Every engine of the fused families (several states fed one message at
// once) against the portable kernels of the single families, each state on
// its own: random chaining values and sponge lanes, random blocks at odd
// addresses, every number of states the library passes (and more for the
// SHA-512 sizes) and block counts from 0 up past the engines' unrolled loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "digest/engines/kernels.h"
#include "digest/engines/registry.h"
#include "support/engine_cases.h"
#include "support/oracle.h"

using namespace testing_support;
namespace engines = digest::engines;

namespace {

template <class W, std::size_t N>
std::array<W, N> RandomWords() {
    std::array<W, N> words{};
    for (W& word : words) word = static_cast<W>(Random()());
    return words;
}

// `count` random blocks of `size` bytes, starting one byte into the random
// bytes so that the engines see an odd address.
struct Blocks {
    std::string storage;
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(storage.data()) + 1; }
    Blocks(std::size_t size, std::size_t count) : storage(RandomBytes(size * count + 1)) {}
};

constexpr std::size_t kBlockCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 33};

// Sponges of rates drawn from `rates`, random lanes and `steps` random blocks
// each; `want` holds each sponge's lanes after the portable kernel.
struct Sponges {
    std::vector<std::array<std::uint64_t, 25>> got, want;
    std::vector<std::uint64_t*> lanes;
    std::vector<std::size_t> rates;
    std::vector<Blocks> blocks;
    std::vector<const std::uint8_t*> starts;

    template <std::size_t N>
    Sponges(std::size_t count, std::size_t steps, const std::size_t (&from)[N]) : got(count), want(count) {
        for (std::size_t i = 0; i < count; ++i) {
            rates.push_back(from[RandomBelow(N)]);
            blocks.emplace_back(rates[i], steps);
            got[i] = want[i] = RandomWords<std::uint64_t, 25>();
            lanes.push_back(got[i].data());
        }
        for (std::size_t i = 0; i < count; ++i) {
            starts.push_back(blocks[i].data());
            engines::KeccakPortable(want[i].data(), starts[i], steps, rates[i]);
        }
    }
};

class FusedEngine : public EngineTest {};

TEST_P(FusedEngine, AgreesWithThePortableKernelOfEachState) {
    if (Runs(engines::sha256Shared)) {
        // The units pass one or two states; more go in pairs and one alone.
        for (std::size_t states = 1; states <= 5; ++states) {
            for (std::size_t count : kBlockCounts) {
                const Blocks blocks(64, count);
                std::vector<std::array<std::uint32_t, 8>> got(states), want(states);
                std::vector<std::uint32_t*> pointers;
                for (std::size_t i = 0; i < states; ++i) {
                    got[i] = want[i] = RandomWords<std::uint32_t, 8>();
                    pointers.push_back(got[i].data());
                    engines::SHA256Portable(want[i].data(), blocks.data(), count);
                }
                engines::sha256Shared.Run()(pointers.data(), states, blocks.data(), count);
                EXPECT_EQ(got, want) << states << " states, " << count << " blocks";
            }
        }
    }
    if (Runs(engines::sha512Shared)) {
        // The library passes one to four states; an engine takes any number,
        // in groups that fill its registers and a remainder (nine: two
        // groups of four and one state alone).
        for (std::size_t states = 1; states <= 9; ++states) {
            for (std::size_t count : kBlockCounts) {
                const Blocks blocks(128, count);
                std::vector<std::array<std::uint64_t, 8>> got(states), want(states);
                std::vector<std::uint64_t*> pointers;
                for (std::size_t i = 0; i < states; ++i) {
                    got[i] = want[i] = RandomWords<std::uint64_t, 8>();
                    pointers.push_back(got[i].data());
                    engines::SHA512Portable(want[i].data(), blocks.data(), count);
                }
                engines::sha512Shared.Run()(pointers.data(), states, blocks.data(), count);
                EXPECT_EQ(got, want) << states << " states, " << count << " blocks";
            }
        }
    }
    if (Runs(engines::keccakSponges)) {
        // The six rates of the suite's variants, in random orders and
        // numbers, repeated so that more sponges than lanes come together,
        // and a rate of the whole state.
        const std::size_t rates[] = {144, 136, 104, 72, 128, 168, 200, 8};
        for (std::size_t sponges = 1; sponges <= 17; ++sponges) {
            for (std::size_t steps : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
                Sponges s(sponges, steps, rates);
                engines::keccakSponges.Run().run(s.lanes.data(), s.starts.data(), s.rates.data(), sponges, steps);
                EXPECT_EQ(s.got, s.want) << sponges << " sponges, " << steps << " steps";
            }
        }
    }
    if (Runs(engines::mixed)) {
        // The units pass up to two SHA-256 states; more go on their own.
        for (int parts = 0; parts < 20; ++parts) {
            const bool withMD5 = (parts & 1) != 0, withSHA1 = (parts & 2) != 0;
            const std::size_t sha256Count = static_cast<std::size_t>(parts >> 2);
            for (std::size_t count : kBlockCounts) {
                const Blocks blocks(64, count);
                std::array<std::uint32_t, 4> md5 = RandomWords<std::uint32_t, 4>(), md5Want = md5;
                std::array<std::uint32_t, 5> sha1 = RandomWords<std::uint32_t, 5>(), sha1Want = sha1;
                std::vector<std::array<std::uint32_t, 8>> sha256(sha256Count), sha256Want(sha256Count);
                std::vector<std::uint32_t*> pointers;
                for (std::size_t i = 0; i < sha256Count; ++i) {
                    sha256[i] = sha256Want[i] = RandomWords<std::uint32_t, 8>();
                    pointers.push_back(sha256[i].data());
                    engines::SHA256Portable(sha256Want[i].data(), blocks.data(), count);
                }
                if (withMD5) engines::MD5Portable(md5Want.data(), blocks.data(), count);
                if (withSHA1) engines::SHA1Portable(sha1Want.data(), blocks.data(), count);
                engines::mixed.Run()(withMD5 ? md5.data() : nullptr, withSHA1 ? sha1.data() : nullptr,
                                     pointers.data(), sha256Count, blocks.data(), count);
                const std::string what = "MD5 " + std::to_string(withMD5) + ", SHA-1 " + std::to_string(withSHA1) +
                                         ", " + std::to_string(sha256Count) + " SHA-256, " + std::to_string(count) +
                                         " blocks";
                EXPECT_EQ(md5, md5Want) << what;
                EXPECT_EQ(sha1, sha1Want) << what;
                EXPECT_EQ(sha256, sha256Want) << what;
            }
        }
    }
    if (Runs(engines::md5WithSHA512)) {
        // The library passes one to four states; an engine takes any number
        // (more than its registers hold go on their own).
        for (std::size_t states = 1; states <= 6; ++states) {
            for (std::size_t count : kBlockCounts) {
                const Blocks blocks(128, count);
                std::array<std::uint32_t, 4> md5 = RandomWords<std::uint32_t, 4>(), md5Want = md5;
                engines::MD5Portable(md5Want.data(), blocks.data(), 2 * count);
                std::vector<std::array<std::uint64_t, 8>> got(states), want(states);
                std::vector<std::uint64_t*> pointers;
                for (std::size_t i = 0; i < states; ++i) {
                    got[i] = want[i] = RandomWords<std::uint64_t, 8>();
                    pointers.push_back(got[i].data());
                    engines::SHA512Portable(want[i].data(), blocks.data(), count);
                }
                engines::md5WithSHA512.Run()(md5.data(), pointers.data(), states, blocks.data(), count);
                EXPECT_EQ(md5, md5Want) << states << " states, " << count << " blocks";
                EXPECT_EQ(got, want) << states << " states, " << count << " blocks";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FusedEngine,
                         ::testing::ValuesIn(UsableEngines({&engines::sha256Shared, &engines::sha512Shared,
                                                            &engines::keccakSponges, &engines::mixed,
                                                            &engines::md5WithSHA512})),
                         EngineCaseName);

}  // namespace
