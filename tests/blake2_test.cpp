// BLAKE2b and BLAKE2s: the authors' keyed known answers, and outside
// oracles at other lengths and keys (OpenSSL's BLAKE2 MACs and digests,
// libb2), through every entry point, at the block and stream-piece
// boundaries and in random splits; the rules of lengths, keys, block-level
// calls and text; every compression engine against the portable one.
#include <gtest/gtest.h>

#include <blake2.h>

#include <set>
#include <string>
#include <vector>

#include "digest/blake2.h"
#include "support/blake_units.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/memory_stream.h"
#include "support/oracle.h"
#include "support/stream_cases.h"
#include "support/vector_file.h"

using namespace digest;
using namespace testing_support;

namespace {

using S = TBLAKE2HashSize;

// libb2, the reference code's library, as an oracle: any length, any key.
template <class U>
std::string Libb2Hex(const std::string& message, std::size_t bytes, const std::string& key) {
    // The buffer holds 64 bytes; only the first `bytes` of it are turned into hex.
    std::uint8_t out[64];
    // kWide picks blake2b, otherwise blake2s. Both take the output, message and key pointers, then
    // the output, message and key lengths.
    const int status = U::kWide ? blake2b(out, message.data(), key.data(), bytes, message.size(), key.size())
                                : blake2s(out, message.data(), key.data(), bytes, message.size(), key.size());
    // A nonzero status, such as a length out of range, throws so that the test fails instead of
    // comparing an unfilled buffer.
    if (status != 0) throw std::runtime_error("libb2 refused the request");
    return BytesToLowerHex(out, bytes);
}

// Sets a descriptor's request for the lifetime of the object.
template <class U>
class Request {
public:
    // The descriptor's current bits and key are saved first, then replaced. U::bits and U::key are
    // static, so every entry-point call the harness makes while this object lives uses the new
    // request.
    Request(std::uint32_t bits, std::string key) : bits_(U::bits), key_(U::key) {
        U::bits = bits;
        U::key = std::move(key);
    }
    // Restores the saved request, so a test hands the next one the descriptor as it found it.
    // Nested requests unwind in reverse order.
    ~Request() {
        U::bits = bits_;
        U::key = key_;
    }

private:
    std::uint32_t bits_;
    std::string key_;
};

// A typed fixture, instantiated once for each unit in Units.
template <class U>
class BLAKE2Unit : public ::testing::Test {};

// Names each typed instance by the unit's kLabel instead of its index.
struct LabelOf {
    template <class U>
    static std::string GetName(int) {
        return U::kLabel;
    }
};

using Units = ::testing::Types<units::BLAKE2b, units::BLAKE2s>;
TYPED_TEST_SUITE(BLAKE2Unit, Units, LabelOf);

// ---------------------------------------------------------------------------
// Known answers: the authors' files, keyed with bytes 0, 1, 2, ... and the
// full length, messages of 0 to 255 bytes 0, 1, 2, ...

template <class U>
void ExpectKnownAnswers(std::size_t fileEvery) {
    // The file is chosen by the unit's width.
    const std::string path = U::kWide ? "blake2/blake2b-kat.txt" : "blake2/blake2s-kat.txt";
    SCOPED_TRACE(path);
    const auto records = LoadVectorFile(path, ':');
    // Each file must hold 256 records, for the messages of 0 to 255 bytes.
    ASSERT_EQ(records.size(), 256u);
    TempDir dir;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const VectorRecord& record = records[i];
        SCOPED_TRACE("record at line " + std::to_string(record.line));
        const std::string key = HexToBytes(record.at("key"));
        // Every known-answer record uses a key of the full length.
        ASSERT_EQ(key.size(), U::kMaxBytes);
        // Bits of 0 ask for the full digest length.
        const Request<U> request(0, key);
        // Only every fileEvery-th record gets the temporary directory and so also goes through the
        // file entry point; with 16, those are records 0, 16, …, 240.
        ExpectEveryEntryPoint<U>(HexToBytes(record.at("in")), ToLower(record.at("hash")),
                                 i % fileEvery == 0 ? &dir : nullptr);
    }
}

TYPED_TEST(BLAKE2Unit, AuthorsKeyedKnownAnswersThroughEveryEntryPoint) { ExpectKnownAnswers<TypeParam>(16); }

// ---------------------------------------------------------------------------
// Outside oracles.

TYPED_TEST(BLAKE2Unit, AgreesWithOpenSslAndLibb2OnRandomMessagesLengthsAndKeys) {
    using U = TypeParam;
    // The OpenSSL names of the full-length digest and of the keyed MAC for this width.
    const std::string digestName = U::kWide ? "BLAKE2B512" : "BLAKE2S256";
    const std::string macName = U::kWide ? "BLAKE2BMAC" : "BLAKE2SMAC";
    for (int round = 0; round < 60; ++round) {
        // The message length runs from 0 up to four blocks plus 199 bytes.
        const std::string message = RandomBytes(RandomBelow(4 * U::kBlock + 200));
        // The full-length unkeyed digest, as `openssl dgst` gives it.
        {
            // Even rounds ask with 0 bits and odd rounds with the explicit full length; both must
            // give OpenSSL's full-length digest.
            const Request<U> request(round % 2 == 0 ? 0 : 8 * U::kMaxBytes, "");
            ExpectEveryEntryPoint<U>(message, OpenSslHex(digestName, message));
        }
        // The digest length runs from 1 byte to the unit's maximum.
        const std::size_t bytes = 1 + RandomBelow(U::kMaxBytes);
        // Keyed, any key and length: OpenSSL's MAC.
        const std::string key = RandomBytes(1 + RandomBelow(U::kMaxBytes));
        {
            // The key and the length are checked together against OpenSSL's MAC at the same output
            // length.
            const Request<U> request(static_cast<std::uint32_t>(8 * bytes), key);
            ExpectEveryEntryPoint<U>(message, OpenSslMacHex(macName, key, message, bytes));
        }
        // Unkeyed at any length: libb2.
        {
            const Request<U> request(static_cast<std::uint32_t>(8 * bytes), "");
            ExpectEveryEntryPoint<U>(message, Libb2Hex<U>(message, bytes, ""));
        }
    }
}

// Lengths around the block (the key's block among them) and the stream piece.
TYPED_TEST(BLAKE2Unit, AgreesWithLibb2AtTheBoundaries) {
    using U = TypeParam;
    TempDir dir;
    // b is the compression block and p the stream piece; the sizes probe one byte on each side of
    // their multiples.
    const std::size_t b = U::kBlock, p = U::kPiece;
    // The set sorts the sizes and keeps only one copy of any that happen to be equal.
    const std::set<std::size_t> sizes = {0,         1,         2,     3,     4,     5,     6,         7,
                                         8,         b - 1,     b,     b + 1, 2 * b - 1, 2 * b, 2 * b + 1, p - b,
                                         p - 1,     p,         p + 1, p + b, 2 * p, 2 * p + 1};
    // Three keys: none, one byte, and a random key of the full length.
    for (const std::string& key : {std::string(), std::string("k"), RandomBytes(U::kMaxBytes)}) {
        for (std::uint32_t bytes : {std::uint32_t{1}, std::uint32_t{20}, static_cast<std::uint32_t>(U::kMaxBytes)}) {
            const Request<U> request(8 * bytes, key);
            for (std::size_t size : sizes) {
                SCOPED_TRACE("key of " + std::to_string(key.size()) + " bytes, " + std::to_string(bytes) +
                             "-byte digest");
                const std::string message = PatternBytes(size);
                // Only full-length digests also go through the file entry point.
                ExpectEveryEntryPoint<U>(message, Libb2Hex<U>(message, bytes, key),
                                         bytes == U::kMaxBytes ? &dir : nullptr);
            }
        }
    }
}

TYPED_TEST(BLAKE2Unit, EveryUpdateSplitGivesTheSameDigest) {
    using U = TypeParam;
    for (const std::string& key : {std::string(), RandomBytes(7)}) {
        const Request<U> request(0, key);
        const std::string message = PatternBytes(2 * U::kBlock + 40);
        const std::string expected = Libb2Hex<U>(message, U::kMaxBytes, key);
        // Every first cut from offset 0 to the end of the message is tried.
        for (std::size_t first = 0; first <= message.size(); ++first) {
            for (std::size_t step : {std::size_t{0}, std::size_t{1}, U::kBlock - 1, U::kBlock, U::kBlock + 1}) {
                // A step of 0 leaves the single cut. Otherwise cuts follow every step bytes while
                // they fit; for a message of 2b+40 bytes, first 0 and step b give cuts at 0, b and
                // 2b.
                std::vector<std::size_t> cuts{first};
                while (cuts.back() + step <= message.size() && step != 0) cuts.push_back(cuts.back() + step);
                // Every split must match libb2's one-shot digest of the whole message.
                ASSERT_EQ(IncrementalHex<U>(message, cuts), expected)
                    << "key of " << key.size() << " bytes, first cut " << first << ", then pieces of " << step;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Streams and files, by the rules of every unit.

TYPED_TEST(BLAKE2Unit, StreamsAndFilesFollowTheRulesOfEveryUnit) {
    using U = TypeParam;
    // Key "key" at the full length for every shared stream rule below.
    const Request<U> request(0, "key");
    ExpectStreamCountSelectsTheBytes<U>();
    ExpectStreamPieces<U>(U::kPiece);
    ExpectShortAndFailingStreams<U>(U::kPiece);
    ExpectError([] { U::Stream(nullptr, -1); }, "Exception", "StreamBLAKE2: Stream is not assigned.");
    TempDir dir;
    // Both a missing path and a directory must fail to open, with the same error text.
    for (const std::string& name : {dir.path() + "/missing", dir.path()}) {
        ExpectError([&] { U::File(name); }, "EFOpenError", "Unable to open file \"" + name + "\"");
    }
    // The UTF-16 code units are hashed low byte first: 'a' gives 61 00, U+20AC gives AC 20, 'b'
    // gives 62 00. The literal is split after \x20 so that the escape does not take the "b" in.
    EXPECT_EQ(U::Hex(U::WideString(u"a\u20ACb")),
              Libb2Hex<U>(std::string("a\0\xAC\x20" "b\0", 6), U::kMaxBytes, "key"));
}

// ---------------------------------------------------------------------------
// Lengths, keys and the block-level entry points.

TYPED_TEST(BLAKE2Unit, LengthAndKeyRules) {
    using U = TypeParam;
    const std::string maxBits = std::to_string(8 * U::kMaxBytes);
    const std::string maxKey = std::to_string(U::kMaxBytes);
    // 0 asks for the full length.
    EXPECT_EQ(StringBLAKE2(U::kSize, "abc", 0).HashBits, 8 * U::kMaxBytes);
    // 8 bits give a digest of one byte.
    EXPECT_EQ(StringBLAKE2(U::kSize, "abc", 8).Data.size(), 1u);
    const std::string tooLongKey(U::kMaxBytes + 1, 'k');
    // The stream is moved to position 3 so the test can show that a rejected call neither reads it
    // nor moves it.
    MemoryStream stream(PatternBytes(10));
    stream.SetPosition(3);
    const std::string initial = "InitialBLAKE2State: ";
    struct Case {
        std::uint32_t bits;
        std::string key, message;
    };
    const Case cases[] = {
        {12, "", "HashBits must be divisible by 8."},
        {static_cast<std::uint32_t>(8 * U::kMaxBytes + 8), "", "HashBits must be at most " + maxBits + "."},
        {0, tooLongKey, "Key must be at most " + maxKey + " bytes."},
    };
    for (const Case& c : cases) {
        const std::string text = initial + c.message;
        // Every entry point rejects the request with the InitialBLAKE2State prefix, before any
        // other work is done.
        ExpectError([&] { InitialBLAKE2State(U::kSize, c.bits, c.key); }, "Exception", text);
        ExpectError([&] { MemoryBLAKE2(U::kSize, "abc", 3, c.bits, c.key); }, "Exception", text);
        ExpectError([&] { InitBLAKE2(U::kSize, c.bits, c.key); }, "Exception", text);
        ExpectError([&] { StreamBLAKE2(U::kSize, &stream, c.bits, -1, c.key); }, "Exception", text);
        ExpectError([&] { FileBLAKE2(U::kSize, "/nonexistent", c.bits, c.key); }, "Exception", text);
    }
    EXPECT_TRUE(stream.Requests().empty());
    EXPECT_EQ(stream.Position(), 3) << "a rejected call leaves the stream as it was";
}

TYPED_TEST(BLAKE2Unit, BlockLevelEntryPointsKeepTheLastBlockForLastBuffer) {
    using U = TypeParam;
    const std::string data = PatternBytes(3 * U::kBlock);
    const std::string block = std::to_string(U::kBlock);
    TBLAKE2State state = InitialBLAKE2State(U::kSize, 0, "key");
    const TBLAKE2State fresh = state;
    // A zero-length buffer must leave the pending key as it was.
    BufferBLAKE2(state, data.data(), 0);
    EXPECT_EQ(state.KeyPending, fresh.KeyPending);
    // 10 bytes is not a whole number of blocks; the call is refused and the key stays pending.
    ExpectError([&] { BufferBLAKE2(state, data.data(), 10); }, "Exception",
                "BufferBLAKE2: Buffer size is not divisible by " + block + ".");
    EXPECT_TRUE(state.KeyPending);
    // A message of whole blocks: all but the last through BufferBLAKE2.
    BufferBLAKE2(state, data.data(), 2 * U::kBlock);
    EXPECT_FALSE(state.KeyPending);
    // The third block is kept back for LastBufferBLAKE2, so that block carries the final flag.
    EXPECT_EQ(U::Hex(LastBufferBLAKE2(state, data.data() + 2 * U::kBlock, U::kBlock)),
              Libb2Hex<U>(data, U::kMaxBytes, "key"));
    // Every block through BufferBLAKE2 leaves no last block to flag.
    BufferBLAKE2(state, data.data() + 2 * U::kBlock, U::kBlock);
    ExpectError([&] { LastBufferBLAKE2(state, nullptr, 0); }, "Exception",
                "LastBufferBLAKE2: The message's last block went to BufferBLAKE2.");
    // The keyed digest of the empty message: the key's block is the last.
    EXPECT_EQ(U::Hex(LastBufferBLAKE2(fresh, nullptr, 0)), Libb2Hex<U>("", U::kMaxBytes, "key"));

    // A hand-made state that does not match its function is refused.
    TBLAKE2State damaged = fresh;
    // 300 matches the block size of neither function.
    damaged.BlockSize = 300;
    ExpectError([&] { BufferBLAKE2(damaged, data.data(), 300); }, "Exception",
                "BufferBLAKE2: State does not match hash size (" +
                    std::to_string(static_cast<int>(U::kSize)) + ").");
    // A default-constructed state reports hash size 0.
    ExpectError([&] { LastBufferBLAKE2(TBLAKE2State{}, "abc", 3); }, "Exception",
                "LastBufferBLAKE2: State does not match hash size (0).");
    EXPECT_EQ(GetBlockSize(U::kSize), U::kBlock);
}

TEST(BLAKE2, UnknownSizesRaiseWithTheirOrdinal) {
    // 2 is not one of the sizes; the error shows the number in parentheses.
    const auto unknown = static_cast<S>(2);
    MemoryStream stream(PatternBytes(100));
    ExpectError([&] { GetBlockSize(unknown); }, "Exception", "GetBlockSize: Unknown hash size (2).");
    ExpectError([&] { InitialBLAKE2State(unknown, 0); }, "Exception", "InitialBLAKE2State: Unknown hash size (2).");
    // A negative number is shown with its sign.
    ExpectError([&] { InitBLAKE2(static_cast<S>(-1), 0); }, "Exception",
                "InitialBLAKE2State: Unknown hash size (-1).");
    ExpectError([&] { StreamBLAKE2(unknown, &stream, 0, -1); }, "Exception",
                "InitialBLAKE2State: Unknown hash size (2).");
    // The rejected StreamBLAKE2 call made no read on the stream.
    EXPECT_TRUE(stream.Requests().empty());
    ExpectError([&] { StrToBLAKE2(unknown, "00"); }, "Exception", "StrToBLAKE2: Unknown source hash size (2).");
    // out starts as a real digest, so the test shows that a failed TryStrToBLAKE2 clears it.
    TBLAKE2Hash out = StringBLAKE2(S::BLAKE2s, "x", 0);
    EXPECT_FALSE(TryStrToBLAKE2(unknown, "00", out));
    EXPECT_TRUE(out.Data.empty());
}

// ---------------------------------------------------------------------------
// Text and comparison.

TYPED_TEST(BLAKE2Unit, TextGivesTheLengthRightAlignedWithinOneToTheFullLength) {
    using U = TypeParam;
    // Five digits give two bytes taken from the rightmost four, so the leading "1" is dropped. The
    // empty text and "7" each give one byte.
    const TBLAKE2Hash odd = StrToBLAKE2(U::kSize, "1ABCD");
    EXPECT_EQ(odd.HashBits, 16u);
    EXPECT_EQ(odd.Data, (std::vector<std::uint8_t>{0xAB, 0xCD}));
    EXPECT_EQ(StrToBLAKE2(U::kSize, "").Data, (std::vector<std::uint8_t>{0x00}));
    EXPECT_EQ(StrToBLAKE2(U::kSize, "7").Data, (std::vector<std::uint8_t>{0x07}));
    const std::string full = BLAKE2ToStr(StringBLAKE2(U::kSize, "abc", 0));
    EXPECT_EQ(full.size(), 2 * U::kMaxBytes);
    const TBLAKE2Hash longer = StrToBLAKE2(U::kSize, "FF" + full);
    EXPECT_TRUE(SameBLAKE2(longer, StringBLAKE2(U::kSize, "abc", 0))) << "a longer text keeps its last digits";
    // Each text starts with a character that is not a hex digit. The error quotes "$" followed by
    // the bad leading part only, without the "00".
    for (const char* bad : {"$1", "+1", " 1", "g0"}) {
        ExpectError([&] { StrToBLAKE2(U::kSize, std::string(bad) + "00"); }, "EConvertError",
                    "\"$" + std::string(bad) + "\" is an invalid integer");
    }
    for (int round = 0; round < 20; ++round) {
        // Lengths from 8 to 160 bits must survive the round trip through text.
        const TBLAKE2Hash hash = StringBLAKE2(U::kSize, RandomBytes(30), static_cast<std::uint32_t>(8 * (1 + round)));
        TBLAKE2Hash parsed;
        ASSERT_TRUE(TryStrToBLAKE2(U::kSize, BLAKE2ToStr(hash), parsed));
        EXPECT_TRUE(SameBLAKE2(parsed, hash));
        EXPECT_TRUE(SameBLAKE2(BinaryCorrectBLAKE2(hash), hash));
    }
}

TEST(BLAKE2, CompareAndSameTakeBytesLengthAndFunction) {
    const TBLAKE2Hash a = StrToBLAKE2(S::BLAKE2b, "0102");
    const TBLAKE2Hash b = StrToBLAKE2(S::BLAKE2b, "0103");
    const TBLAKE2Hash shorter = StrToBLAKE2(S::BLAKE2b, "01");
    // CompareBLAKE2 returns 1 when the second argument is the greater (0x03 against 0x02) and -1
    // when the first is the greater, length included.
    EXPECT_EQ(CompareBLAKE2(a, b), 1);
    EXPECT_EQ(CompareBLAKE2(b, a), -1);
    EXPECT_EQ(CompareBLAKE2(a, a), 0);
    EXPECT_EQ(CompareBLAKE2(a, shorter), -1) << "the longer is the greater";
    EXPECT_FALSE(SameBLAKE2(a, shorter));
    // Equal bytes under the other function do not count as the same hash.
    EXPECT_FALSE(SameBLAKE2(a, StrToBLAKE2(S::BLAKE2s, "0102")));
    EXPECT_TRUE(SameBLAKE2(a, StrToBLAKE2(S::BLAKE2b, "0102")));
    const TBLAKE2Hash fallback = StringBLAKE2(S::BLAKE2s, "y", 64);
    // The text "zz" cannot be read, so the fallback is returned unchanged.
    EXPECT_TRUE(SameBLAKE2(StrToBLAKE2Def(S::BLAKE2b, "zz", fallback), fallback));
}

// ---------------------------------------------------------------------------
// Every engine against the known answers and the portable engine.

class BLAKE2Engine : public EngineTest {};

TEST_P(BLAKE2Engine, AgreesWithTheKnownAnswersAndThePortableEngine) {
    const auto check = [&]<class U>() {
        // A unit is skipped when this engine does not run its family.
        if (!Runs(U::Family())) return;
        // With 64, records 0, 64, 128 and 192 also go through the file entry point.
        ExpectKnownAnswers<U>(64);
        const std::size_t b = U::kBlock, p = U::kPiece;
        for (const std::string& key : {std::string(), RandomBytes(U::kMaxBytes)}) {
            const Request<U> request(0, key);
            ExpectAgreesWithPortable<U>({0, 1, 7, 8, b - 1, b, b + 1, 2 * b, 3 * b + 5, 17 * b, p - 1, p, p + 1},
                                        20, 9 * b + 20);
        }
    };
    // The template argument cannot be deduced from the empty call, so operator() is named with it
    // explicitly.
    check.template operator()<units::BLAKE2b>();
    check.template operator()<units::BLAKE2s>();
}

// One instance for each engine that UsableEngines reports for BLAKE2b or BLAKE2s.
INSTANTIATE_TEST_SUITE_P(Engines, BLAKE2Engine,
                         ::testing::ValuesIn(UsableEngines({&engines::blake2b, &engines::blake2s})), EngineCaseName);

}  // namespace
