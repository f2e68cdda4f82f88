// One harness that checks a message against an expected digest through every
// entry point of a digest unit, described by U (see units.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "digest/errors.h"
#include "support/memory_stream.h"
#include "support/oracle.h"
#include "support/process.h"
#include "support/vector_file.h"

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
    EXPECT_EQ(U::Hex(U::Memory(message.data(), message.size())), expected) << "Memory";
    EXPECT_EQ(U::Hex(U::HashOf(message.data(), message.size())), expected) << "_Hash";
    EXPECT_EQ(U::Hex(U::String(message)), expected) << "String";
    EXPECT_EQ(U::Hex(U::AnsiString(message)), expected) << "AnsiString";
    EXPECT_EQ(U::Hex(U::Blockwise(message.data(), message.size(), RandomBelow(message.size() + 1))), expected)
        << "Buffer in two calls + LastBuffer";

    MemoryStream stream(message);
    EXPECT_EQ(U::Hex(U::Stream(&stream, -1)), expected) << "Stream";

    EXPECT_EQ(IncrementalHex<U>(message, {}), expected) << "one Update";
    EXPECT_EQ(IncrementalHex<U>(message, RandomCuts(message.size(), 1 + RandomBelow(6))), expected)
        << "Update in random pieces";

    if (files != nullptr) {
        EXPECT_EQ(U::Hex(U::File(files->Write("message", message))), expected) << "File";
    }
}

// The stream entry point reads whole pieces of `piece` bytes, ends with the
// first short read (a read of 0 bytes after an exact multiple of the piece)
// and never asks for more than the count.
template <class U>
void ExpectStreamPieces(std::size_t piece) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> requests;
    };
    const Case cases[] = {
        {1, {1}},
        {piece - 1, {piece - 1}},
        {piece, {piece, 0}},
        {piece + 1, {piece, 1}},
        {2 * piece, {piece, piece, 0}},
    };
    for (const Case& c : cases) {
        const std::string data = PatternBytes(c.size);
        MemoryStream stream(data + "tail that is never read");
        EXPECT_EQ(U::Hex(U::Stream(&stream, static_cast<std::int64_t>(c.size))),
                  U::Hex(U::Memory(data.data(), data.size())));
        EXPECT_EQ(stream.Requests(), c.requests) << c.size << " bytes";
    }
}

// A stream that delivers less than its size gives the digest of what it
// delivered; one whose read fails passes the error on.
template <class U>
void ExpectShortAndFailingStreams(std::size_t piece) {
    const std::string data = PatternBytes(3 * piece);
    for (std::size_t delivered : {std::size_t{0}, std::size_t{100}, piece, piece + 100}) {
        MemoryStream stream(data);
        stream.DeliverUpTo(delivered);
        EXPECT_EQ(U::Hex(U::Stream(&stream, -1)), U::Hex(U::Memory(data.data(), delivered)))
            << delivered << " bytes delivered";
    }
    MemoryStream failing(data);
    failing.FailAt(piece + 1);
    EXPECT_THROW(U::Stream(&failing, -1), digest::EReadError);
}

// Expects `call` to raise a digest error of exactly the class `className`
// with exactly the message `message`.
template <class Call>
void ExpectError(Call&& call, const std::string& className, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception; expected " << className << ": " << message;
    } catch (const digest::Exception& error) {
        EXPECT_EQ(error.ClassName(), className) << message;
        EXPECT_EQ(error.Message(), message);
    }
}

// Runs every whole-byte record of a message file ("Len", "Msg", "MD") through
// every entry point; the file entry point gets every `fileEvery`-th record.
template <class U>
void ExpectVectorFile(const std::string& path, std::size_t fileEvery) {
    SCOPED_TRACE(path);
    TempDir dir;
    const auto records = LoadVectorFile(path);
    ASSERT_FALSE(records.empty());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const VectorRecord& record = records[i];
        const std::size_t bits = std::stoul(record.at("Len"));
        if (bits % 8 != 0) continue;
        SCOPED_TRACE("record at line " + std::to_string(record.line));
        std::string message = HexToBytes(record.at("Msg"));
        message.resize(bits / 8);
        ExpectEveryEntryPoint<U>(message, ToLower(record.at("MD")), i % fileEvery == 0 ? &dir : nullptr);
    }
}

// The Monte Carlo chains of the SHA-1/SHA-2 test files: from the start value,
// each checkpoint is 1000 steps of MD[i] = H(MD[i-3] || MD[i-2] || MD[i-1]),
// through the one-shot entry point.
template <class U>
void ExpectMonteCarloFile(const std::string& path) {
    SCOPED_TRACE(path);
    const auto records = LoadVectorFile(path);
    ASSERT_EQ(records.size(), 101u) << "the start value and 100 checkpoints";
    std::string md = HexToBytes(records[0].at("Seed"));
    for (std::size_t j = 1; j < records.size(); ++j) {
        std::string a = md, b = md, c = md;
        for (int i = 0; i < 1000; ++i) {
            const std::string seed = a + b + c;
            std::string next = HexToBytes(U::Hex(U::Memory(seed.data(), seed.size())));
            a = std::move(b);
            b = std::move(c);
            c = std::move(next);
        }
        md = c;
        ASSERT_EQ(md, HexToBytes(records[j].at("MD"))) << "checkpoint " << records[j].at("COUNT");
    }
}

}  // namespace testing_support
