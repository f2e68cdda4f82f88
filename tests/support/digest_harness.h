// One harness that checks a message against an expected digest through every
// entry point of a digest unit. A unit adapter U supplies:
//   Hex(hash)                     lower-case text of a digest
//   Memory(bytes), Hash(bytes), String(bytes), AnsiString(bytes)
//   Stream(TStream*, count), File(name)
//   Blockwise(bytes)              whole blocks through Buffer, rest through LastBuffer
//   Init(), Update(ctx, p, n), Final(ctx)
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "support/memory_stream.h"
#include "support/oracle.h"
#include "support/process.h"

namespace testing_support {

// Random cut points of a message, sorted, possibly repeated (empty pieces).
inline std::vector<std::size_t> RandomCuts(std::size_t size, std::size_t count) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < count; ++i) cuts.push_back(RandomBelow(size + 1));
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

template <class U>
std::string IncrementalHex(const std::string& message, const std::vector<std::size_t>& cuts) {
    auto context = U::Init();
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        U::Update(context, message.data() + from, cut - from);
        from = cut;
    }
    U::Update(context, message.data() + from, message.size() - from);
    auto hash = U::Final(context);
    EXPECT_EQ(context, nullptr) << "the context handle is left null after Final";
    return U::Hex(hash);
}

template <class U>
void ExpectEveryEntryPoint(const std::string& message, const std::string& expected,
                           const TempDir* files = nullptr) {
    SCOPED_TRACE("message of " + std::to_string(message.size()) + " bytes");
    EXPECT_EQ(U::Hex(U::Memory(message)), expected) << "Memory";
    EXPECT_EQ(U::Hex(U::Hash(message)), expected) << "_Hash";
    EXPECT_EQ(U::Hex(U::String(message)), expected) << "String";
    EXPECT_EQ(U::Hex(U::AnsiString(message)), expected) << "AnsiString";
    EXPECT_EQ(U::Hex(U::Blockwise(message)), expected) << "Buffer + LastBuffer";

    MemoryStream stream(message);
    EXPECT_EQ(U::Hex(U::Stream(&stream, -1)), expected) << "Stream";

    EXPECT_EQ(IncrementalHex<U>(message, {}), expected) << "one Update";
    EXPECT_EQ(IncrementalHex<U>(message, RandomCuts(message.size(), 1 + RandomBelow(6))), expected)
        << "Update in random pieces";

    if (files != nullptr) {
        EXPECT_EQ(U::Hex(U::File(files->Write("message", message))), expected) << "File";
    }
}

}  // namespace testing_support
