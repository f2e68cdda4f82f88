// The one-pass digests against each unit's own entry points: random sets of
// the suite's digests (duplicates and every output length included), random
// messages and splits, through every form (memory, with threads, stream,
// file, piece by piece) and with every engine of the fused families forced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "digest/multi.h"
#include "digest/stream.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/memory_stream.h"
#include "support/multi_oracle.h"
#include "support/oracle.h"

using namespace digest;
using namespace testing_support;

namespace {

// Every form of the one-pass digest for `message` gives the units' values.
void ExpectEveryForm(const TMultiSet& set, const std::string& message, const TempDir* files = nullptr) {
    SCOPED_TRACE("message of " + std::to_string(message.size()) + " bytes, " +
                 std::to_string(set.Requests().size()) + " digests");
    const std::vector<std::string> expected = Expected(set, message);
    EXPECT_EQ(Described(MemoryMulti(set, message.data(), message.size())), expected) << "Memory";
    EXPECT_EQ(Described(MemoryMulti(set, message.data(), message.size(), 2)), expected) << "Memory, 2 threads";
    EXPECT_EQ(Described(MemoryMulti(set, message.data(), message.size(), 5)), expected) << "Memory, 5 threads";
    MemoryStream stream(message);
    EXPECT_EQ(Described(StreamMulti(set, &stream, -1)), expected) << "Stream";
    MemoryStream threaded(message);
    EXPECT_EQ(Described(StreamMulti(set, &threaded, -1, 3)), expected) << "Stream, 3 threads";

    TMultiContext context = InitMulti(set);
    std::size_t from = 0;
    for (std::size_t cut : RandomCuts(message.size(), 1 + RandomBelow(8))) {
        UpdateMulti(context, message.data() + from, cut - from);
        from = cut;
    }
    EXPECT_EQ(Described(FinalMulti(context, message.data() + from, message.size() - from)), expected)
        << "Update in random pieces";
    EXPECT_EQ(context, nullptr);

    if (files != nullptr) {
        const std::string name = files->Write("message", message);
        EXPECT_EQ(Described(FileMulti(set, name)), expected) << "File";
        EXPECT_EQ(Described(FileMulti(set, name, 2)), expected) << "File, 2 threads";
    }
}

TEST(Multi, RandomSetsMessagesAndSplitsGiveTheUnitsValues) {
    for (int round = 0; round < 150; ++round) {
        const TMultiSet set = RandomSet();
        ExpectEveryForm(set, RandomBytes(RandomBelow(2000)));
    }
}

// All nineteen at once over lengths around every block and rate, the
// engines' chunk and the stream pieces.
TEST(Multi, AllNineteenAtTheBoundaries) {
    TempDir dir;
    const TMultiSet all = TMultiSet::All(256);
    for (std::size_t size : {0, 1, 55, 56, 63, 64, 71, 72, 103, 104, 111, 112, 127, 128, 135, 136, 143, 144, 167,
                             168, 169, 16383, 16384, 16385, 262144, 1048575, 1048576, 1048577, 4194305}) {
        ExpectEveryForm(all, PatternBytes(size), size % 7 == 0 || size > 1000000 ? &dir : nullptr);
    }
}

// All nineteen with the variable-length outputs at lengths that are no
// multiple of a lane or a word: one byte, 25 bytes, and 169 bytes (past
// SHAKE128's rate, so squeezed twice). All gives the digests of the set
// added one by one in multidigest's order.
TEST(Multi, AllTakesAnyWholeByteLength) {
    using K = TKeccakHashSize;
    using S = TSHA2HashSize;
    const std::string message = PatternBytes(300);
    for (std::uint32_t bits : {8u, 200u, 1352u}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        TMultiSet byHand;
        byHand.AddMD5().AddSHA1();
        for (S size : {S::sha224, S::sha256, S::sha384, S::sha512, S::sha512_224, S::sha512_256}) {
            byHand.AddSHA2(size);
        }
        for (K size : {K::Keccak224, K::Keccak256, K::Keccak384, K::Keccak512, K::Keccak_b, K::SHA3_224, K::SHA3_256,
                       K::SHA3_384, K::SHA3_512, K::SHAKE128, K::SHAKE256}) {
            byHand.AddSHA3(size, bits);
        }
        const TMultiSet all = TMultiSet::All(bits);
        EXPECT_EQ(Described(MemoryMulti(all, message.data(), message.size())), Expected(byHand, message));
        ExpectEveryForm(all, message);
    }
}

// A value's bytes are those its text shows, the whole digest of each unit's
// record: MD5's words little-endian, the SHA-2 sizes cut to their length,
// the sponges' output as long as asked.
TEST(Multi, AValuesBytesAreThoseItsTextShows) {
    for (std::uint32_t bits : {0u, 8u, 256u, 1352u}) {
        const std::string message = RandomBytes(RandomBelow(500));
        for (const TMultiValue& value : MemoryMulti(TMultiSet::All(bits), message.data(), message.size())) {
            const std::vector<std::uint8_t> bytes = MultiBytes(value);
            std::string hex;
            for (std::uint8_t byte : bytes) {
                static const char kDigits[] = "0123456789ABCDEF";
                hex += kDigits[byte >> 4];
                hex += kDigits[byte & 15];
            }
            EXPECT_EQ(hex, MultiToStr(value)) << bits << " bits";
        }
    }
}

TEST(Multi, StreamCountAndPositionFollowTheUnitsRules) {
    const std::string data = PatternBytes(5000);
    const TMultiSet set = TMultiSet::All(128);
    MemoryStream stream(data);
    stream.SetPosition(1000);
    EXPECT_EQ(Described(StreamMulti(set, &stream, 300)), Expected(set, data.substr(1000, 300)));
    EXPECT_EQ(stream.Position(), 1300);
    EXPECT_EQ(Described(StreamMulti(set, &stream, 0)), Expected(set, data.substr(1300)));
    stream.SetPosition(700);
    EXPECT_EQ(Described(StreamMulti(set, &stream, 3000, 2)), Expected(set, data.substr(700, 3000)));
    EXPECT_EQ(stream.Position(), 3700);
    MemoryStream shortStream(data);
    shortStream.DeliverUpTo(2222);
    EXPECT_EQ(Described(StreamMulti(set, &shortStream, -1)), Expected(set, data.substr(0, 2222)));
}

// A lone BLAKE3 with threads goes through its own tree over the threads
// (pieces read in turn, hashed side by side): messages of several of its
// pieces and a part, every count form, at several lengths.
TEST(Multi, LoneBLAKE3SpreadOverThreadsGivesTheUnitsValue) {
    const TDigestInfo& blake3 = *FindDigest("blake3");
    const TempDir files;
    const std::string data = RandomBytes(3 * 1048576 + 12345);
    for (std::uint32_t bits : {256u, 8u, 1024u}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        TMultiSet set;
        set.Add(blake3, bits);
        for (unsigned threads : {2u, 3u}) {
            MemoryStream stream(data);
            EXPECT_EQ(Described(StreamMulti(set, &stream, -1, threads)), Expected(set, data));
            stream.SetPosition(1000);
            EXPECT_EQ(Described(StreamMulti(set, &stream, 2 * 1048576 + 7, threads)),
                      Expected(set, data.substr(1000, 2 * 1048576 + 7)));
            EXPECT_EQ(stream.Position(), 1000 + 2 * 1048576 + 7);
            EXPECT_EQ(Described(StreamMulti(set, &stream, 0, threads)), Expected(set, data.substr(1000 + 2 * 1048576 + 7)));
            MemoryStream shortStream(data);
            shortStream.DeliverUpTo(1048576 + 3);
            EXPECT_EQ(Described(StreamMulti(set, &shortStream, -1, threads)), Expected(set, data.substr(0, 1048576 + 3)));
        }
        // A file stream is read at positions, each thread its own pieces;
        // the stream is left where a read in order leaves it.
        const std::string name = files.Write("message", data);
        EXPECT_EQ(Described(FileMulti(set, name, 2)), Expected(set, data));
        EXPECT_EQ(Described(FileMulti(set, name, 3)), Expected(set, data));
        TFileStream file(name);
        file.SetPosition(1000);
        EXPECT_EQ(Described(StreamMulti(set, &file, 2 * 1048576 + 7, 2)), Expected(set, data.substr(1000, 2 * 1048576 + 7)));
        EXPECT_EQ(file.Position(), 1000 + 2 * 1048576 + 7);
        EXPECT_EQ(Described(StreamMulti(set, &file, 0, 3)), Expected(set, data.substr(1000 + 2 * 1048576 + 7)));
        EXPECT_EQ(file.Position(), static_cast<std::int64_t>(data.size()));
        EXPECT_EQ(Described(StreamMulti(set, &file, -1, 2)), Expected(set, data));
        EXPECT_EQ(Described(StreamMulti(set, &file, 2 * 1048576, 2)), Expected(set, ""));  // at the end
        const std::string whole = files.Write("pieces", data.substr(0, 2 * 1048576));  // whole pieces only
        EXPECT_EQ(Described(FileMulti(set, whole, 2)), Expected(set, data.substr(0, 2 * 1048576)));
    }
}

TEST(Multi, MalformedRequestsRaiseTheUnitsErrors) {
    const TMultiSet empty;
    const std::string data = "abc";
    MemoryStream stream(data);
    ExpectError([&] { MemoryMulti(empty, data.data(), data.size()); }, "Exception", "MemoryMulti: Digest set is empty.");
    ExpectError([&] { StreamMulti(empty, &stream, -1); }, "Exception", "StreamMulti: Digest set is empty.");
    ExpectError([&] { FileMulti(empty, "/nonexistent"); }, "Exception", "FileMulti: Digest set is empty.");
    ExpectError([&] { FileMulti(empty, "/nonexistent", 2); }, "Exception", "FileMulti: Digest set is empty.");
    ExpectError([&] { InitMulti(empty); }, "Exception", "InitMulti: Digest set is empty.");
    ExpectError([&] { StreamMulti(TMultiSet().AddMD5(), nullptr, -1); }, "Exception",
                "StreamMulti: Stream is not assigned.");
    ExpectError([&] { FileMulti(TMultiSet().AddMD5(), "/nonexistent/file"); }, "EFOpenError",
                "Unable to open file \"/nonexistent/file\"");

    TMultiSet set;
    ExpectError([&] { set.AddSHA2(static_cast<TSHA2HashSize>(6)); }, "Exception", "AddSHA2: Unknown hash size (6)");
    ExpectError([&] { set.AddSHA2(static_cast<TSHA2HashSize>(0x80000000u)); }, "Exception",
                "AddSHA2: Unknown hash size (-2147483648)");
    ExpectError([&] { set.AddSHA3(static_cast<TKeccakHashSize>(11), 256); }, "Exception",
                "AddSHA3: Unknown hash size (11).");
    for (TKeccakHashSize variable : {TKeccakHashSize::Keccak_b, TKeccakHashSize::SHAKE128, TKeccakHashSize::SHAKE256}) {
        ExpectError([&] { set.AddSHA3(variable, 12); }, "Exception", "AddSHA3: HashBits must be divisible by 8.");
    }
    set.AddSHA3(TKeccakHashSize::SHA3_256, 12);  // a fixed length ignores HashBits, as the unit does
    EXPECT_EQ(set.Requests().size(), 1u) << "a refused request is not added";
}

// Every engine of every fused family, forced, against the units.
class MultiEngine : public EngineTest {};

TEST_P(MultiEngine, AgreesWithTheUnits) {
    const TMultiSet all = TMultiSet::All(8 * 200);
    for (std::size_t size : {0, 1, 64, 127, 128, 200, 1000, 20000}) ExpectEveryForm(all, RandomBytes(size));
    for (int round = 0; round < 20; ++round) ExpectEveryForm(RandomSet(), RandomBytes(RandomBelow(3000)));
}

INSTANTIATE_TEST_SUITE_P(Engines, MultiEngine,
                         ::testing::ValuesIn(UsableEngines({&engines::sha256Shared, &engines::sha512Shared,
                                                            &engines::keccakSponges, &engines::mixed,
                                                            &engines::md5WithSHA512})),
                         EngineCaseName);

}  // namespace
