// Running tests once per compression engine. A test suite derived from
// EngineTest is instantiated with UsableEngines(...): every engine of the
// given families that this processor can run, the portable one included. The
// fixture forces the engine for the duration of the test; the checks then
// compare it with the portable engine on the same inputs.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "digest/engines/registry.h"
#include "support/digest_harness.h"
#include "support/oracle.h"

namespace testing_support {

struct EngineCase {
    digest::engines::FamilyControl* family;
    std::string engine;
};

inline std::string EngineCaseName(const ::testing::TestParamInfo<EngineCase>& info) {
    std::string name = std::string(info.param.family->Name()) + "_" + info.param.engine;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

inline void PrintTo(const EngineCase& c, std::ostream* out) {
    *out << c.family->Name() << " engine " << c.engine;
}

inline std::vector<EngineCase> UsableEngines(std::initializer_list<digest::engines::FamilyControl*> families) {
    std::vector<EngineCase> cases;
    for (digest::engines::FamilyControl* family : families) {
        for (std::string_view name : family->UsableEngines()) {
            cases.push_back({family, std::string(name)});
        }
    }
    return cases;
}

class EngineTest : public ::testing::TestWithParam<EngineCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(GetParam().family->Force(GetParam().engine));
        ASSERT_EQ(GetParam().family->EngineName(), GetParam().engine);
    }
    void TearDown() override { GetParam().family->Force(""); }

    // Whether the test's engine computes the given family (the SHA-2 and the
    // SHA-3 units cover two families or many variants).
    bool Runs(const digest::engines::FamilyControl& family) const { return GetParam().family == &family; }

    // `compute()` with the portable engine, then back to the test's engine.
    template <class F>
    auto Portable(F&& compute) const {
        GetParam().family->Force("portable");
        auto result = compute();
        GetParam().family->Force(GetParam().engine);
        return result;
    }

    // Every entry point with the test's engine gives the one-shot digest of
    // the portable engine: for each of `sizes` (pattern bytes, also at an odd
    // address) and for `randomCount` random messages of up to `randomMax`
    // bytes, with random Update splits.
    template <class U>
    void ExpectAgreesWithPortable(const std::vector<std::size_t>& sizes, int randomCount,
                                  std::size_t randomMax) const {
        TempDir dir;
        for (std::size_t size : sizes) {
            const std::string message = PatternBytes(size);
            const std::string expected = Portable([&] { return U::Hex(U::Memory(message.data(), size)); });
            ExpectEveryEntryPoint<U>(message, expected, &dir);
            const std::string shifted = "x" + message;
            const char* odd = shifted.data() + 1;
            EXPECT_EQ(U::Hex(U::Memory(odd, size)), expected) << "at an odd address, " << size << " bytes";
            EXPECT_EQ(U::Hex(U::Blockwise(odd, size, size / 2)), expected)
                << "blocks at an odd address, " << size << " bytes";
        }
        for (int round = 0; round < randomCount; ++round) {
            const std::string message = RandomBytes(RandomBelow(randomMax + 1));
            const std::string expected =
                Portable([&] { return U::Hex(U::Memory(message.data(), message.size())); });
            ExpectEveryEntryPoint<U>(message, expected);
        }
    }
};

}  // namespace testing_support
