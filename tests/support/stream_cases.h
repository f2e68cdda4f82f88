// What the Count argument of a stream entry point selects, checked the same
// way for every digest unit through its harness adapter U (see
// digest_harness.h): the stream digest must equal the memory digest of the
// selected bytes, and the position must end just behind them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/memory_stream.h"
#include "support/oracle.h"

namespace testing_support {

template <class U>
void ExpectStreamCountSelectsTheBytes() {
    const std::string data = PatternBytes(1000);
    struct Case {
        const char* what;
        std::int64_t start, count;
        std::size_t from, length;
        std::int64_t positionAfter;
    };
    const Case cases[] = {
        {"0: the rest from the position", 300, 0, 300, 700, 1000},
        {"negative: the whole stream", 300, -1, 0, 1000, 1000},
        {"positive: that many from the position", 300, 200, 300, 200, 500},
        {"0 at the end: the empty message", 1000, 0, 1000, 0, 1000},
        {"0 beyond the end: the whole stream", 1200, 0, 0, 1000, 1000},
    };
    for (const Case& c : cases) {
        MemoryStream stream(data);
        stream.SetPosition(c.start);
        EXPECT_EQ(U::Hex(U::Stream(&stream, c.count)), U::Hex(U::Memory(data.data() + c.from, c.length)))
            << c.what;
        EXPECT_EQ(stream.Position(), c.positionAfter) << c.what;
    }
}

}  // namespace testing_support
