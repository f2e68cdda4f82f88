// BLAKE3: the authors' vectors in every mode, and the b3sum program as the
// oracle at other tree shapes, modes and lengths, through every entry point;
// threads; the rules of modes, keys, lengths and text; every engine of the
// one-block, chunks and parents families against the portable one.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "digest/blake3.h"
#include "digest/engines/blake3_constants.h"
#include "digest/engines/kernels.h"
#include "support/blake_units.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/memory_stream.h"
#include "support/oracle.h"
#include "support/process.h"
#include "support/stream_cases.h"
#include "support/vector_file.h"

using namespace digest;
using namespace testing_support;

namespace {

using M = TBLAKE3Mode;
using U = units::BLAKE3;

// The BLAKE3 chunk, 1024 bytes, is a leaf of the tree; the sizes below are counts of chunks plus
// or minus one so that each tree shape is met at its edges.
constexpr std::size_t kChunk = 1024;
// The unit's piece size, which the stream tests below take as the size of each read the unit asks
// for.
constexpr std::size_t kPiece = U::kPiece;

// Sets the descriptor's request for the lifetime of the object.
class Request {
public:
    // The initializer list copies the shared static fields of U before the body overwrites them,
    // so the destructor can put back exactly what was there. Requests therefore nest: a Request
    // made inside a loop hands the outer state on to the next turn.
    Request(M mode, std::uint32_t bits, std::string key, unsigned threads = 1)
        : mode_(U::mode), bits_(U::bits), key_(U::key), threads_(U::threads) {
        U::mode = mode;
        U::bits = bits;
        U::key = std::move(key);
        U::threads = threads;
    }
    // Runs when the scope ends, also when an ASSERT returns from the test early, so a failing case
    // cannot leave its mode, length, key or thread count to the tests after it.
    ~Request() {
        U::mode = mode_;
        U::bits = bits_;
        U::key = key_;
        U::threads = threads_;
    }

private:
    M mode_;
    std::uint32_t bits_;
    std::string key_;
    unsigned threads_;
};

// ---------------------------------------------------------------------------
// The authors' vectors: inputs of the repeating bytes 0 to 250, each case's
// output 131 bytes long in the three modes; the first 32 bytes are the
// default digest.

struct VectorCase {
    std::size_t length;
    // Hex text, 262 digits for 131 bytes. The index is static_cast<std::size_t>(mode), so the
    // order here has to match the enum: Hash 0, KeyedHash 1, DeriveKey 2.
    std::string outputs[3];  // by mode: hash, keyed_hash, derive_key
};
struct Vectors {
    std::string key, context;
    std::vector<VectorCase> cases;
};

const Vectors& AuthorsVectors() {
    // A function-local static, so the JSON file is read once, on the first call, and later calls
    // reuse the parsed cases.
    static const Vectors vectors = [] {
        const JsonValue json = LoadJsonFile("blake3/test_vectors.json");
        Vectors v;
        v.key = json.at("key").Text();
        v.context = json.at("context_string").Text();
        for (const JsonValue& c : json.at("cases").Items()) {
            v.cases.push_back({c.at("input_len").Number(),
                               {c.at("hash").Text(), c.at("keyed_hash").Text(), c.at("derive_key").Text()}});
        }
        return v;
    }();
    return vectors;
}

std::string VectorInput(std::size_t length) {
    std::string input(length, '\0');
    // Bytes run 0 to 250 and then start again: byte 250 is 250, byte 251 is 0, byte 252 is 1.
    for (std::size_t i = 0; i < length; ++i) input[i] = static_cast<char>(i % 251);
    return input;
}

// Every case in every mode, at the default length and the full output, the
// file form for every `fileEvery`-th case.
void ExpectAuthorsVectors(std::size_t fileEvery) {
    const Vectors& vectors = AuthorsVectors();
    // A floor on the case count, so an empty or cut-short vector file fails here and does not pass
    // with nothing checked.
    ASSERT_GE(vectors.cases.size(), 30u);
    TempDir dir;
    for (std::size_t i = 0; i < vectors.cases.size(); ++i) {
        const VectorCase& c = vectors.cases[i];
        SCOPED_TRACE("input_len " + std::to_string(c.length));
        const std::string input = VectorInput(c.length);
        for (const M mode : {M::Hash, M::KeyedHash, M::DeriveKey}) {
            const std::string& output = c.outputs[static_cast<std::size_t>(mode)];
            ASSERT_EQ(output.size(), 2 * 131u);
            // Keyed mode takes the vectors' key and derive-key mode takes the context string, both
            // through the same key argument. The plain hash gets an empty key because it rejects
            // any key (see ModeKeyAndLengthRules).
            const std::string key = mode == M::KeyedHash ? vectors.key : mode == M::DeriveKey ? vectors.context : "";
            // 0 asks for the default length, 256 bits, which is the first 64 hex digits of the
            // output; 8 * 131 = 1048 bits asks for all of it.
            for (const std::uint32_t bits : {0u, 8 * 131u}) {
                SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + ", " + std::to_string(bits) + " bits");
                const Request request(mode, bits, key);
                // With fileEvery 4, cases 0, 4, 8 and so on are also written to a file and hashed
                // from there; the other cases pass a null directory.
                ExpectEveryEntryPoint<U>(input, output.substr(0, bits == 0 ? 64 : output.size()),
                                         i % fileEvery == 0 ? &dir : nullptr);
            }
        }
    }
}

TEST(BLAKE3, AuthorsVectorsInEveryModeThroughEveryEntryPoint) { ExpectAuthorsVectors(4); }

// ---------------------------------------------------------------------------
// b3sum as the oracle: files of sizes around the block, the chunk, the
// tree's shapes (a power of two of chunks and one either side), the largest
// subtree hashed in one piece of scratch memory and the stream piece.

const std::vector<std::size_t>& OracleSizes() {
    static const std::vector<std::size_t> sizes = [] {
        // The set sorts the sizes and drops duplicates where the groups overlap. These first
        // values sit around the 64-byte block.
        std::set<std::size_t> set = {0, 1, 2, 3, 4, 5, 6, 7, 8, 63, 64, 65, 127, 128, 129};
        for (std::size_t chunks : {1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 32, 33, 100, 255, 256, 257, 511, 512, 513}) {
            // For example, 3 chunks gives 3071, 3072 and 3073 bytes.
            for (std::size_t size : {chunks * kChunk - 1, chunks * kChunk, chunks * kChunk + 1}) set.insert(size);
        }
        // The last size mixes five whole pieces, three whole chunks and a 17-byte partial block.
        for (std::size_t size : {kPiece - 1, kPiece, kPiece + 1, 2 * kPiece, 2 * kPiece + 1, 3 * kPiece + 5,
                                 5 * kPiece + 3 * kChunk + 17}) {
            set.insert(size);
        }
        return std::vector<std::size_t>(set.begin(), set.end());
    }();
    return sizes;
}

// b3sum's digests of the files, in their order.
std::vector<std::string> B3sum(const std::vector<std::string>& files, M mode, std::size_t bytes,
                               const std::string& key) {
    // With --no-names each output line is just the hex digest. --length counts bytes, not bits.
    std::vector<std::string> argv = {B3SUM_BIN, "--no-names", "--length", std::to_string(bytes)};
    ProcessOptions options;
    if (mode == M::KeyedHash) {
        argv.push_back("--keyed");
        // b3sum --keyed reads the 32-byte key from its standard input, so the key goes there
        // rather than into argv.
        options.input = key;
    } else if (mode == M::DeriveKey) {
        argv.insert(argv.end(), {"--derive-key", key});
    }
    argv.insert(argv.end(), files.begin(), files.end());
    const ProcessResult result = RunProcess(argv, options);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines;
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    EXPECT_EQ(lines.size(), files.size());
    // If b3sum printed too few lines, the resize pads with empty strings, so expected[i] stays in
    // range and the comparison fails instead of reading past the end.
    lines.resize(files.size());
    return lines;
}

TEST(BLAKE3, AgreesWithB3sumAtTreeShapesModesAndLengths) {
    TempDir dir;
    std::vector<std::string> files, messages;
    for (std::size_t size : OracleSizes()) {
        // messages and files are filled together, so index i names the same size in both.
        messages.push_back(RandomBytes(size));
        files.push_back(dir.Write("m" + std::to_string(size), messages.back()));
    }
    struct Case {
        M mode;
        std::size_t bytes;
        std::string key;
        unsigned threads;
    };
    const Case cases[] = {
        {M::Hash, 32, "", 1},
        {M::Hash, 1, "", 2},
        {M::Hash, 200, "", 3},  // past one output block
        {M::KeyedHash, 32, RandomBytes(32), 2},
        {M::DeriveKey, 64, "digest tests 2024-01-01 oracle context", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + ", " + std::to_string(c.bytes) +
                     " bytes, " + std::to_string(c.threads) + " threads");
        const std::vector<std::string> expected = B3sum(files, c.mode, c.bytes, c.key);
        // The unit takes its length in bits, so 8 * bytes, e.g. 200 bytes gives 1600 bits.
        const Request request(c.mode, static_cast<std::uint32_t>(8 * c.bytes), c.key, c.threads);
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i]);
            EXPECT_EQ(U::Hex(U::File(files[i])), expected[i]) << "File";
            // Every entry point on the smaller files; the one-pass forms on
            // the larger ones.
            if (messages[i].size() <= 64 * kChunk) {
                // The cutoff is 64 * 1024 = 65536 bytes.
                ExpectEveryEntryPoint<U>(messages[i], expected[i]);
            } else {
                EXPECT_EQ(U::Hex(U::Memory(messages[i].data(), messages[i].size())), expected[i]) << "Memory";
                MemoryStream stream(messages[i]);
                EXPECT_EQ(U::Hex(U::Stream(&stream, -1)), expected[i]) << "Stream";
                EXPECT_EQ(IncrementalHex<U>(messages[i], RandomCuts(messages[i].size(), 3)), expected[i])
                    << "Update in random pieces";
            }
        }
    }
}

TEST(BLAKE3, EveryUpdateSplitGivesTheSameDigest) {
    const std::string message = PatternBytes(2 * kChunk + 100);
    const Request request(M::Hash, 0, "");
    // Bits 0 gives the default 32 bytes, which matches b3sum's --length 32 on the next line. That
    // check keeps a wrong reference digest from passing every split below.
    const std::string expected = U::Hex(U::Memory(message.data(), message.size()));
    // The temporary TempDir lives until the end of the full expression, so the file still exists
    // while b3sum reads it.
    ASSERT_EQ(expected, B3sum({TempDir().Write("m", message)}, M::Hash, 32, "")[0]);
    // Every first cut from 0 to 2148 bytes, with eight step sizes each: about 17,000 incremental
    // hashes.
    for (std::size_t first = 0; first <= message.size(); ++first) {
        for (std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                                 kChunk - 1, kChunk, kChunk + 1}) {
            std::vector<std::size_t> cuts{first};
            while (cuts.back() + step <= message.size() && step != 0) cuts.push_back(cuts.back() + step);
            ASSERT_EQ(IncrementalHex<U>(message, cuts), expected)
                << "first cut " << first << ", then pieces of " << step;
        }
    }
}

// ---------------------------------------------------------------------------
// Threads.

TEST(BLAKE3, AnyNumberOfThreadsGivesTheDigestOfOne) {
    TempDir dir;
    // Sizes that are not whole multiples of the piece, so the threads get unequal shares.
    for (std::size_t size : {2 * kPiece + 1, 3 * kPiece, 3 * kPiece + 1, 5 * kPiece + 1000, 8 * kPiece}) {
        const std::string message = RandomBytes(size);
        const std::string file = dir.Write("m", message);
        // The reference is the call made with no thread count. ToLower makes the comparison ignore
        // the letter case of the hex.
        const std::string expected = ToLower(BLAKE3ToStr(MemoryBLAKE3(M::Hash, message.data(), size, 0)));
        for (unsigned threads : {2u, 4u, 7u}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + std::to_string(threads) + " threads");
            // Seven threads divide none of these piece counts evenly.
            EXPECT_EQ(ToLower(BLAKE3ToStr(MemoryBLAKE3(M::Hash, message.data(), size, 0, {}, threads))), expected);
            EXPECT_EQ(ToLower(BLAKE3ToStr(FileBLAKE3(M::Hash, file, 0, {}, threads))), expected);
            MemoryStream stream(message);
            EXPECT_EQ(ToLower(BLAKE3ToStr(StreamBLAKE3(M::Hash, &stream, 0, -1, {}, threads))), expected);
        }
    }
}

// The stream's rules hold with threads as without: whole pieces asked for
// in order, the first short read the end, a failing read raised.
TEST(BLAKE3, StreamsAndFilesFollowTheRulesOfEveryUnit) {
    for (unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        // A 32-byte key makes keyed mode valid, so the stream rules are tested on a real digest.
        const Request request(M::KeyedHash, 0, std::string(32, 'k'), threads);
        ExpectStreamCountSelectsTheBytes<U>();
        ExpectStreamPieces<U>(kPiece);
        ExpectShortAndFailingStreams<U>(kPiece);
    }
    ExpectError([] { U::Stream(nullptr, -1); }, "Exception", "StreamBLAKE3: Stream is not assigned.");
    TempDir dir;
    // Both a missing path and a directory must fail to open with the same error type and message.
    for (const std::string& name : {dir.path() + "/missing", dir.path()}) {
        ExpectError([&] { U::File(name); }, "EFOpenError", "Unable to open file \"" + name + "\"");
    }
    // WideString hashes UTF-16 little-endian bytes: 'a' is 61 00, U+20AC is AC 20 and 'b' is 62
    // 00, six bytes in all. The literal is split after \x20 because "\x20b" would read as one hex
    // escape.
    EXPECT_EQ(U::Hex(U::WideString(u"a\u20ACb")), U::Hex(U::String(std::string("a\0\xAC\x20" "b\0", 6))));
}

// ---------------------------------------------------------------------------
// Modes, keys and lengths.

TEST(BLAKE3, ModeKeyAndLengthRules) {
    // A length of 0 gives the default 256 bits.
    EXPECT_EQ(StringBLAKE3(M::Hash, "abc", 0).HashBits, 256u);
    // An empty context is accepted in derive-key mode.
    EXPECT_EQ(StringBLAKE3(M::DeriveKey, "abc", 0, "").Data.size(), 32u) << "an empty context";
    // A longer output begins with the shorter one.
    const std::string longer = BLAKE3ToStr(StringBLAKE3(M::Hash, "abc", 8 * 300));
    for (std::uint32_t bytes : {1u, 31u, 32u, 63u, 64u, 65u, 128u, 129u}) {
        EXPECT_EQ(BLAKE3ToStr(StringBLAKE3(M::Hash, "abc", 8 * bytes)), longer.substr(0, 2 * bytes));
    }

    MemoryStream stream(PatternBytes(10));
    // A nonzero position lets the check at the end show that a rejected call neither read nor
    // moved the stream.
    stream.SetPosition(3);
    // The value 3 is past the three modes.
    const auto unknown = static_cast<M>(3);
    struct Case {
        M mode;
        std::uint32_t bits;
        std::string key;
        std::string message;
    };
    const Case cases[] = {
        {unknown, 0, "", "Unknown mode (3)."},
        {M::Hash, 12, "", "HashBits must be divisible by 8."},
        {M::Hash, 0, "k", "The plain hash takes no key."},
        {M::KeyedHash, 0, std::string(31, 'k'), "Key must be 32 bytes."},
        {M::KeyedHash, 0, std::string(33, 'k'), "Key must be 32 bytes."},
    };
    for (const Case& c : cases) {
        // Each entry point prefixes the message with its own name. FileBLAKE3 reports the argument
        // error, not an open error for /nonexistent, so the arguments are checked before the file
        // is opened.
        ExpectError([&] { MemoryBLAKE3(c.mode, "abc", 3, c.bits, c.key); }, "Exception", "MemoryBLAKE3: " + c.message);
        ExpectError([&] { InitBLAKE3(c.mode, c.bits, c.key); }, "Exception", "InitBLAKE3: " + c.message);
        ExpectError([&] { StreamBLAKE3(c.mode, &stream, c.bits, -1, c.key); }, "Exception",
                    "StreamBLAKE3: " + c.message);
        ExpectError([&] { FileBLAKE3(c.mode, "/nonexistent", c.bits, c.key); }, "Exception",
                    "FileBLAKE3: " + c.message);
    }
    EXPECT_TRUE(stream.Requests().empty());
    EXPECT_EQ(stream.Position(), 3) << "a rejected call leaves the stream as it was";
}

// ---------------------------------------------------------------------------
// Text and comparison.

TEST(BLAKE3, TextGivesTheLengthAndParsesRightAligned) {
    // Five digits give two bytes, 16 bits, taken from the rightmost four digits ABCD; the leading
    // 1 does not appear in Data.
    const TBLAKE3Hash odd = StrToBLAKE3(M::KeyedHash, "1ABCD");
    EXPECT_EQ(odd.Mode, M::KeyedHash);
    EXPECT_EQ(odd.HashBits, 16u);
    EXPECT_EQ(odd.Data, (std::vector<std::uint8_t>{0xAB, 0xCD}));
    // Empty text gives one zero byte.
    EXPECT_EQ(StrToBLAKE3(M::Hash, "").Data, (std::vector<std::uint8_t>{0x00}));
    for (const char* bad : {"$1", "+1", " 1", "g0"}) {
        // The message quotes only the first two-character group, with a $ in front, not the whole
        // text.
        ExpectError([&] { StrToBLAKE3(M::Hash, std::string(bad) + "00"); }, "EConvertError",
                    "\"$" + std::string(bad) + "\" is an invalid integer");
    }
    ExpectError([&] { StrToBLAKE3(static_cast<M>(7), "00"); }, "Exception", "StrToBLAKE3: Unknown mode (7).");
    const TBLAKE3Hash fallback = StringBLAKE3(M::Hash, "y", 64);
    TBLAKE3Hash out = fallback;
    // On failure the output is cleared to no data and zero bits, even though it held a valid hash
    // before.
    EXPECT_FALSE(TryStrToBLAKE3(M::Hash, "zz", out));
    EXPECT_TRUE(out.Data.empty() && out.HashBits == 0);
    EXPECT_TRUE(SameBLAKE3(StrToBLAKE3Def(M::Hash, "zz", fallback), fallback));
    for (std::uint32_t bytes : {1u, 32u, 100u}) {
        const TBLAKE3Hash hash = StringBLAKE3(M::DeriveKey, RandomBytes(40), 8 * bytes, "context");
        EXPECT_TRUE(SameBLAKE3(StrToBLAKE3(M::DeriveKey, BLAKE3ToStr(hash)), hash));
        // The same digits parsed under another mode do not compare equal, so SameBLAKE3 takes the
        // mode into account.
        EXPECT_FALSE(SameBLAKE3(StrToBLAKE3(M::Hash, BLAKE3ToStr(hash)), hash)) << "another mode";
        EXPECT_TRUE(SameBLAKE3(BinaryCorrectBLAKE3(hash), hash));
    }
    const TBLAKE3Hash a = StrToBLAKE3(M::Hash, "0102"), b = StrToBLAKE3(M::Hash, "0103");
    // The sign is the reverse of memcmp's: the smaller first argument, 0102 against 0103, gives 1.
    EXPECT_EQ(CompareBLAKE3(a, b), 1);
    EXPECT_EQ(CompareBLAKE3(b, a), -1);
    EXPECT_EQ(CompareBLAKE3(a, a), 0);
    // By that rule the two-byte 0102 counts as greater than the one-byte 01, which gives -1.
    EXPECT_EQ(CompareBLAKE3(a, StrToBLAKE3(M::Hash, "01")), -1) << "the longer is the greater";
}

// ---------------------------------------------------------------------------
// Engines: the unit over every engine of its families, and each engine
// function against the portable one on random inputs, with counters that
// cross the 32-bit boundary (the counter's high word).

std::vector<std::uint32_t> RandomWords(std::size_t count) {
    std::vector<std::uint32_t> words(count);
    for (std::uint32_t& word : words) word = static_cast<std::uint32_t>(Random()());
    return words;
}

class BLAKE3Engine : public EngineTest {
protected:
    void ExpectCompressAgrees() const {
        // Run() gives the function under test; the portable function, called directly, is the
        // reference.
        const engines::CompressBLAKE3 engine = engines::blake3.Run();
        for (int round = 0; round < 200; ++round) {
            const auto cv = RandomWords(8);
            std::string block = RandomBytes(64);
            // From 0 to 64 bytes. The bytes past the length are zeroed, so that, for example,
            // length 10 leaves 54 zero bytes, as a padded block would have.
            const auto length = static_cast<std::uint32_t>(RandomBelow(65));
            std::memset(block.data() + length, 0, 64 - length);
            // A random right shift from 0 to 63 gives both small counters and counters with a
            // nonzero high word.
            const std::uint64_t counter = Random()() >> RandomBelow(64);
            // Values 0 to 127 cover every combination of the seven low flag bits.
            const auto flags = static_cast<std::uint32_t>(RandomBelow(128));
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
            std::uint32_t got[16], want[16];
            engine(cv.data(), bytes, counter, length, flags, got);
            engines::BLAKE3Portable(cv.data(), bytes, counter, length, flags, want);
            ASSERT_EQ(std::memcmp(got, want, sizeof got), 0) << "round " << round;
            // In place: the output over the chaining value.
            std::uint32_t inPlace[16];
            std::memcpy(inPlace, cv.data(), 32);
            // Output and chaining value share memory, so the engine must read the eight input
            // words before it writes over them.
            engine(inPlace, bytes, counter, length, flags, inPlace);
            ASSERT_EQ(std::memcmp(inPlace, want, sizeof want), 0) << "in place, round " << round;
        }
    }

    void ExpectChunksAgree() const {
        const engines::HashBLAKE3Chunks engine = engines::blake3Chunks.Run();
        for (std::size_t chunks = 1; chunks <= 40; ++chunks) {
            // An allocation of its own, at an odd address.
            const std::string input = RandomBytes(chunks * kChunk + 1);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data()) + 1;
            const auto key = RandomWords(8);
            // With an even count the counter starts just below 2^32 and crosses it: 4 chunks start
            // at 0xFFFFFFFD, so the chunk counters are FD, FE, FF and then 0x100000000.
            const std::uint64_t counter = chunks % 2 == 0 ? 0xFFFFFFFFull - chunks / 2 : RandomBelow(1000);
            const auto flags = chunks % 3 == 0 ? engines::kBLAKE3KeyedHash : engines::kBLAKE3DeriveKeyMaterial;
            auto got = std::make_unique<std::uint32_t[]>(8 * chunks);
            std::vector<std::uint32_t> want(8 * chunks);
            engine(bytes, chunks, key.data(), counter, flags, got.get());
            engines::BLAKE3ChunksPortable(bytes, chunks, key.data(), counter, flags, want.data());
            EXPECT_EQ(std::vector<std::uint32_t>(got.get(), got.get() + 8 * chunks), want) << chunks << " chunks";
        }
    }

    void ExpectParentsAgree() const {
        const engines::HashBLAKE3Parents engine = engines::blake3Parents.Run();
        for (std::size_t parents = 1; parents <= 40; ++parents) {
            // Each parent reads 16 words, the chaining values of its two children.
            const auto cvs = RandomWords(16 * parents);
            const auto key = RandomWords(8);
            const std::uint32_t flags = parents % 2 == 0 ? 0 : engines::kBLAKE3KeyedHash;
            auto got = std::make_unique<std::uint32_t[]>(8 * parents);
            std::vector<std::uint32_t> want(8 * parents);
            engine(cvs.data(), parents, key.data(), flags, got.get());
            engines::BLAKE3ParentsPortable(cvs.data(), parents, key.data(), flags, want.data());
            EXPECT_EQ(std::vector<std::uint32_t>(got.get(), got.get() + 8 * parents), want) << parents << " parents";
            // In place, as a level of the tree halves.
            std::vector<std::uint32_t> level = cvs;
            // Parent i reads words 16i to 16i+15 and writes words 8i to 8i+7 of the same buffer,
            // so the engine must not overwrite inputs it still needs; the first half that is kept
            // is the next level up.
            engine(level.data(), parents, key.data(), flags, level.data());
            level.resize(8 * parents);
            EXPECT_EQ(level, want) << parents << " parents in place";
        }
    }
};

TEST_P(BLAKE3Engine, AgreesWithThePortableEngine) {
    // Runs decides, family by family, whether this parameter's case exercises that family's
    // engine.
    if (Runs(engines::blake3)) ExpectCompressAgrees();
    if (Runs(engines::blake3Chunks)) ExpectChunksAgree();
    if (Runs(engines::blake3Parents)) ExpectParentsAgree();
}

TEST_P(BLAKE3Engine, TheUnitAgreesWithTheVectorsAndThePortableEngine) {
    // The vectors again, under the engine selected, writing a file only for every 16th case to
    // keep the run short.
    ExpectAuthorsVectors(16);
    const Request request(M::KeyedHash, 8 * 100, std::string(32, 'k'));
    ExpectAgreesWithPortable<U>({0, 1, 63, 64, 65, kChunk - 1, kChunk, kChunk + 1, 2 * kChunk, 16 * kChunk + 1,
                                 31 * kChunk, 33 * kChunk + 5, 256 * kChunk + 1, kPiece + 1},
                                10, 40 * kChunk);
}

// One instance per usable engine of the three families, named by EngineCaseName.
INSTANTIATE_TEST_SUITE_P(Engines, BLAKE3Engine,
                         ::testing::ValuesIn(UsableEngines({&engines::blake3, &engines::blake3Chunks,
                                                            &engines::blake3Parents})),
                         EngineCaseName);

}  // namespace
