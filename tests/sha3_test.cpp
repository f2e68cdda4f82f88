/*
 * Checks the SHA-3, SHAKE and Keccak digest functions against known-answer files, Monte Carlo
 * chains, a published sponge trace and OpenSSL, and checks each Keccak engine against the portable
 * one. Most checks go through WithVariant, which briefly sets the output length on a descriptor
 * type U, and then through ExpectEveryEntryPoint, so one expected hex string is checked through
 * every entry point. U::bits is static state shared by every check that uses the descriptor, so it
 * must be restored after each one. The later tests pin down rates, stream read sizes, the HashBits
 * rules, exact error texts, text parsing and comparison.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "digest/sha3.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/units.h"
#include "support/vector_file.h"

using namespace digest;
using namespace testing_support;

namespace {

using V = TKeccakHashSize;

// Runs `check.template operator()<U>()` with the descriptor U of the
// variant `size` (support/units.h), its output length set to `bits`.
template <class F>
void WithVariant(V size, std::uint32_t bits, F&& check) {
    // WithSHA3 maps the run-time variant to its descriptor type and calls the templated lambda
    // with that type.
    units::WithSHA3(size, [&]<class U>() {
        // U::bits is static, so the old length is saved and put back after the check; otherwise
        // the next check would inherit this one's output length.
        const std::uint32_t saved = U::bits;
        U::bits = bits;
        check.template operator()<U>();
        U::bits = saved;
    });
}

// Lowercase, so it can be compared directly with the lowercased expected strings from the vector
// files and OpenSSL.
std::string Hex(const TKeccakHash& hash) { return ToLower(SHA3ToStr(hash)); }

// The variants that OpenSSL offers too, with their OpenSSL names.
struct OracleVariant {
    V size;
    const char* name;
    // Selects the OpenSSL call that takes an explicit output length.
    bool extendable;
};
constexpr OracleVariant kOracleVariants[] = {
    {V::SHA3_224, "SHA3-224", false}, {V::SHA3_256, "SHA3-256", false},
    {V::SHA3_384, "SHA3-384", false}, {V::SHA3_512, "SHA3-512", false},
    {V::SHAKE128, "SHAKE128", true},  {V::SHAKE256, "SHAKE256", true},
};

// For fixed-length variants outputBytes is ignored and OpenSSL returns the full digest.
std::string Oracle(const OracleVariant& variant, const std::string& message, std::size_t outputBytes) {
    return variant.extendable ? OpenSslXofHex(variant.name, message, outputBytes)
                              : OpenSslHex(variant.name, message);
}

// ---------------------------------------------------------------------------
// Known-answer files, one harness for all of them.

struct VectorFile {
    // Given to LoadVectorFile, and also shown in traces and used to build test names.
    const char* path;
    V size;
    const char* expectedKey;  // MD, Output or Squeezed; its length gives the output length
};

// GoogleTest prints the parameter with this in failure messages and test listings, so only the
// path is shown.
void PrintTo(const VectorFile& file, std::ostream* out) { *out << file.path; }

// Every whole-byte record through every entry point (the file entry point for
// every `fileEvery`-th record). Records without a Len hash their whole Msg.
void ExpectVectorFileRecords(const VectorFile& file, std::size_t fileEvery) {
    // One temporary directory serves all the records that go through the file entry point.
    TempDir dir;
    const auto records = LoadVectorFile(file.path);
    // Counts records that were actually hashed; its value also picks which of them go through the
    // file entry point.
    std::size_t checked = 0;
    for (const VectorRecord& record : records) {
        // Records without Msg, such as header blocks, are not messages and are skipped.
        if (record.fields.count("Msg") == 0) continue;
        std::string message = HexToBytes(record.at("Msg"));
        // Len is in bits and Msg may hold more bytes than Len covers. For example, Len 0 with Msg
        // "00" becomes the empty message, while Len 5 is skipped because the entry points take
        // whole bytes.
        if (record.fields.count("Len") != 0) {
            const std::size_t bits = std::stoul(record.at("Len"));
            if (bits % 8 != 0) continue;
            message.resize(bits / 8);
        }
        const std::string expected = ToLower(record.at(file.expectedKey));
        SCOPED_TRACE(std::string(file.path) + ":" + std::to_string(record.line));
        // Each hex digit is 4 bits, so a 64-digit answer asks for 256 output bits. SHAKE and
        // Keccak[] files therefore get the length that each record expects.
        WithVariant(file.size, static_cast<std::uint32_t>(expected.size() * 4), [&]<class U>() {
            // The file entry point runs for checked = 0, fileEvery, 2*fileEvery, and so on; every
            // other record passes nullptr and skips it.
            ExpectEveryEntryPoint<U>(message, expected, checked % fileEvery == 0 ? &dir : nullptr);
        });
        ++checked;
    }
    // Fails a file that loads but yields too few usable records, for example one holding only
    // bit-length messages.
    EXPECT_GE(checked, 64u) << "whole-byte records found";
}

// Used by the parametrized suite and by the per-engine test, which walks it in full.
constexpr VectorFile kVectorFiles[] = {
    VectorFile{"sha3/SHA3_224ShortMsg.rsp", V::SHA3_224, "MD"},
    VectorFile{"sha3/SHA3_256ShortMsg.rsp", V::SHA3_256, "MD"},
    VectorFile{"sha3/SHA3_384ShortMsg.rsp", V::SHA3_384, "MD"},
    VectorFile{"sha3/SHA3_512ShortMsg.rsp", V::SHA3_512, "MD"},
    VectorFile{"sha3/SHA3_224LongMsg.rsp", V::SHA3_224, "MD"},
    VectorFile{"sha3/SHA3_256LongMsg.rsp", V::SHA3_256, "MD"},
    VectorFile{"sha3/SHA3_384LongMsg.rsp", V::SHA3_384, "MD"},
    VectorFile{"sha3/SHA3_512LongMsg.rsp", V::SHA3_512, "MD"},
    VectorFile{"shake/SHAKE128ShortMsg.rsp", V::SHAKE128, "Output"},
    VectorFile{"shake/SHAKE256ShortMsg.rsp", V::SHAKE256, "Output"},
    VectorFile{"shake/SHAKE128LongMsg.rsp", V::SHAKE128, "Output"},
    VectorFile{"shake/SHAKE256LongMsg.rsp", V::SHAKE256, "Output"},
    VectorFile{"shake/SHAKE128VariableOut.rsp", V::SHAKE128, "Output"},
    VectorFile{"shake/SHAKE256VariableOut.rsp", V::SHAKE256, "Output"},
    VectorFile{"keccak_team_fips202/ShortMsgKAT_SHAKE128.txt", V::SHAKE128, "Squeezed"},
    VectorFile{"keccak_team_fips202/ShortMsgKAT_SHAKE256.txt", V::SHAKE256, "Squeezed"},
    VectorFile{"keccak/ShortMsgKAT_224.txt", V::Keccak224, "MD"},
    VectorFile{"keccak/ShortMsgKAT_256.txt", V::Keccak256, "MD"},
    VectorFile{"keccak/ShortMsgKAT_384.txt", V::Keccak384, "MD"},
    VectorFile{"keccak/ShortMsgKAT_512.txt", V::Keccak512, "MD"},
    VectorFile{"keccak/LongMsgKAT_224.txt", V::Keccak224, "MD"},
    VectorFile{"keccak/LongMsgKAT_256.txt", V::Keccak256, "MD"},
    VectorFile{"keccak/LongMsgKAT_384.txt", V::Keccak384, "MD"},
    VectorFile{"keccak/LongMsgKAT_512.txt", V::Keccak512, "MD"},
    // Not a published set: the submission's Keccak[] answers are lost;
    // this file holds 4096-bit outputs of an independent implementation
    // for the same messages, checked against the published trace below.
    VectorFile{"keccak/Keccak_b_r1024c576_derived.txt", V::Keccak_b, "Squeezed"},
};

class SHA3VectorFile : public ::testing::TestWithParam<VectorFile> {};

TEST_P(SHA3VectorFile, EveryWholeByteRecordThroughEveryEntryPoint) {
    // Only every 16th record also goes through the file entry point.
    ExpectVectorFileRecords(GetParam(), 16);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SHA3VectorFile, ::testing::ValuesIn(kVectorFiles),
    [](const ::testing::TestParamInfo<VectorFile>& info) {
        // The test name is the path with every non-alphanumeric character made '_', cut at the
        // last '_'. For example, "sha3/SHA3_224ShortMsg.rsp" becomes "sha3_SHA3_224ShortMsg_rsp"
        // and then "sha3_SHA3_224ShortMsg".
        std::string name = info.param.path;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name.substr(0, name.find_last_of('_'));
    });

// The published sponge trace of the default instance (rate 1024, capacity
// 576): the whole-byte example, its message and its four squeezed blocks.
TEST(Keccak_b, PublishedTraceSqueezesFourBlocks) {
    std::ifstream in(std::string(TEST_VECTOR_DIR) + "/keccak/KeccakSpongeIntermediateValues_r1024c576.txt");
    ASSERT_TRUE(in);
    std::string line, heading, message, squeezed;
    bool inExample = false;
    while (std::getline(in, line)) {
        // Strips a CR left by CRLF line endings, which would otherwise break the ':' test and the
        // heading comparison.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Each "+++" line starts a section; only the section whose banner mentions "larger
        // message" is read, up to the next "+++".
        if (line.rfind("+++", 0) == 0) inExample = line.find("larger message") != std::string::npos;
        if (!inExample) continue;
        // A blank line ends a heading's body, a line ending in ':' starts a new heading, and any
        // other line is appended under the current heading. All four "Squeezed block" headings
        // therefore feed one string.
        if (line.empty()) {
            heading.clear();
        } else if (line.back() == ':') {
            heading = line;
        } else if (heading == "Input message (last byte aligned on MSB):") {
            message += line;
        } else if (heading.rfind("Squeezed block", 0) == 0) {
            squeezed += line;
        }
    }
    std::erase(message, ' ');
    std::erase(squeezed, ' ');
    // 251 message bytes, and 512 squeezed bytes, which is four blocks of the 128-byte (1024-bit)
    // rate.
    ASSERT_EQ(message.size(), 2 * 251u);
    ASSERT_EQ(squeezed.size(), 2 * 512u);
    message = HexToBytes(message);
    squeezed = ToLower(squeezed);
    TempDir dir;
    // Shorter outputs are prefixes; 1032 bits is one byte past the rate.
    for (std::uint32_t bits : {4096u, 1032u, 1024u, 256u, 8u}) {
        // bits / 4 hex digits form the expected prefix; for example, 1032 bits takes 258 digits,
        // which is 129 bytes.
        WithVariant(V::Keccak_b, bits,
                    [&]<class U>() { ExpectEveryEntryPoint<U>(message, squeezed.substr(0, bits / 4), &dir); });
    }
}

// ---------------------------------------------------------------------------
// Monte Carlo chains.

std::string Bytes(const TKeccakHash& hash) { return std::string(hash.Data.begin(), hash.Data.end()); }

// Start value, then 100 checkpoints of 1000 steps MD := SHA3(MD).
void ExpectSHA3MonteCarlo(const std::string& path, V size) {
    SCOPED_TRACE(path);
    const auto records = LoadVectorFile(path);
    // One seed record plus 100 checkpoint records.
    ASSERT_EQ(records.size(), 101u);
    std::string md = HexToBytes(records[0].at("Seed"));
    for (std::size_t j = 1; j < records.size(); ++j) {
        // HashBits 0 keeps each variant's fixed length, so the digest size stays the same from
        // step to step.
        for (int i = 0; i < 1000; ++i) md = Bytes(MemorySHA3(size, md.data(), md.size(), 0));
        ASSERT_EQ(md, HexToBytes(records[j].at("MD"))) << "COUNT " << records[j].at("COUNT");
    }
}

// The SHAKE chain: the message is the first 16 output bytes (zero-padded);
// the next output length comes from the last two output bytes.
void ExpectShakeMonteCarlo(const std::string& path, V size) {
    SCOPED_TRACE(path);
    const auto records = LoadVectorFile(path);
    ASSERT_EQ(records.size(), 101u);
    const std::size_t minBytes = std::stoul(records[0].params.at("Minimum Output Length (bits)")) / 8;
    const std::size_t maxBytes = std::stoul(records[0].params.at("Maximum Output Length (bits)")) / 8;
    std::string out = HexToBytes(records[0].at("Msg"));
    // The first step squeezes the maximum length; later lengths come from the previous output.
    std::size_t outBytes = maxBytes;
    for (std::size_t j = 1; j < records.size(); ++j) {
        for (int i = 0; i < 1000; ++i) {
            // An output shorter than 16 bytes is zero-filled; for example, a 2-byte output becomes
            // the message followed by 14 zero bytes.
            std::string message = out.substr(0, 16);
            message.resize(16, '\0');
            out = Bytes(MemorySHA3(size, message.data(), message.size(),
                                   static_cast<std::uint32_t>(outBytes * 8)));
            // The last two output bytes are read as a big-endian 16-bit number and folded into
            // [minBytes, maxBytes]. For example, with min 2, max 100 and last bytes 0x01 0x2C: 300
            // % 99 = 3, so the next output is 5 bytes.
            const std::size_t last = static_cast<std::uint8_t>(out[out.size() - 2]) * 256u +
                                     static_cast<std::uint8_t>(out.back());
            outBytes = minBytes + last % (maxBytes - minBytes + 1);
        }
        // Only the output after each block of 1000 steps is compared.
        ASSERT_EQ(out, HexToBytes(records[j].at("Output"))) << "COUNT " << records[j].at("COUNT");
    }
}

// The competition chain: Msg is 128 bytes; MD := H(Msg), then Msg := MD
// followed by the leading bytes of the old Msg.
void ExpectKeccakMonteCarlo(const std::string& path, V size) {
    SCOPED_TRACE(path);
    const auto records = LoadVectorFile(path);
    ASSERT_EQ(records.size(), 101u);
    std::string message = HexToBytes(records[0].at("Seed"));
    ASSERT_EQ(message.size(), 128u);
    for (std::size_t j = 1; j < records.size(); ++j) {
        std::string md;
        for (int i = 0; i < 1000; ++i) {
            md = Bytes(MemorySHA3(size, message.data(), message.size(), 0));
            // The message stays 128 bytes long. For Keccak256, the 32-byte digest is followed by
            // the first 96 bytes of the previous message.
            message = md + message.substr(0, 128 - md.size());
        }
        ASSERT_EQ(md, HexToBytes(records[j].at("MD"))) << "j = " << records[j].at("j");
    }
}

TEST(SHA3, MonteCarloChains) {
    ExpectSHA3MonteCarlo("sha3/SHA3_224Monte.rsp", V::SHA3_224);
    ExpectSHA3MonteCarlo("sha3/SHA3_256Monte.rsp", V::SHA3_256);
    ExpectSHA3MonteCarlo("sha3/SHA3_384Monte.rsp", V::SHA3_384);
    ExpectSHA3MonteCarlo("sha3/SHA3_512Monte.rsp", V::SHA3_512);
    ExpectShakeMonteCarlo("shake/SHAKE128Monte.rsp", V::SHAKE128);
    ExpectShakeMonteCarlo("shake/SHAKE256Monte.rsp", V::SHAKE256);
    ExpectKeccakMonteCarlo("keccak/MonteCarlo_224.txt", V::Keccak224);
    ExpectKeccakMonteCarlo("keccak/MonteCarlo_256.txt", V::Keccak256);
    ExpectKeccakMonteCarlo("keccak/MonteCarlo_384.txt", V::Keccak384);
    ExpectKeccakMonteCarlo("keccak/MonteCarlo_512.txt", V::Keccak512);
}

// A stream of a text repeated many times, produced on the fly.
class RepeatingStream : public TStream {
public:
    // The size is the text length times repeat; an empty text gives size 0, so Read copies nothing
    // and never takes a modulus by zero.
    RepeatingStream(std::string text, std::int64_t repeat)
        : text_(std::move(text)), size_(static_cast<std::int64_t>(text_.size()) * repeat) {}
    std::int64_t Position() const override { return position_; }
    void SetPosition(std::int64_t position) override { position_ = position; }
    std::int64_t Size() const override { return size_; }
    std::size_t Read(void* buffer, std::size_t count) override {
        // The read is clamped to the bytes left, so at the end it returns 0.
        count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), size_ - position_));
        auto* out = static_cast<char*>(buffer);
        // The byte at absolute position p is text_[p % length], so any split of reads yields the
        // same byte sequence.
        for (std::size_t i = 0; i < count; ++i) out[i] = text_[(position_ + i) % text_.size()];
        position_ += static_cast<std::int64_t>(count);
        return count;
    }

private:
    std::string text_;
    std::int64_t size_;
    std::int64_t position_ = 0;
};

// 1 GiB messages: several seconds each, so left out of the quick run
// (--gtest_also_run_disabled_tests runs them).
TEST(Keccak, DISABLED_ExtremelyLongMessagesThroughTheStream) {
    const std::pair<const char*, V> files[] = {{"keccak/ExtremelyLongMsgKAT_224.txt", V::Keccak224},
                                               {"keccak/ExtremelyLongMsgKAT_256.txt", V::Keccak256},
                                               {"keccak/ExtremelyLongMsgKAT_384.txt", V::Keccak384},
                                               {"keccak/ExtremelyLongMsgKAT_512.txt", V::Keccak512}};
    for (const auto& [path, size] : files) {
        const auto records = LoadVectorFile(path);
        ASSERT_EQ(records.size(), 1u);
        RepeatingStream stream(records[0].at("Text"), std::stoll(records[0].at("Repeat")));
        // A length of -1 reads until the stream ends, and HashBits 0 keeps the fixed digest
        // length.
        EXPECT_EQ(Hex(StreamSHA3(size, &stream, 0, -1)), ToLower(records[0].at("MD"))) << path;
    }
}

// Every Keccak engine against the known answers and the portable engine: all
// the vector files, then lengths around the rate and the stream piece and
// random messages in random splits, for every variant.
class KeccakEngine : public EngineTest {};

TEST_P(KeccakEngine, AgreesWithTheVectorFilesAndThePortableEngine) {
    for (const VectorFile& file : kVectorFiles) {
        SCOPED_TRACE(file.path);
        // Every record is still hashed, but only every 128th also goes through the file entry
        // point.
        ExpectVectorFileRecords(file, 128);
    }
    for (V size : {V::Keccak224, V::Keccak256, V::Keccak384, V::Keccak512, V::Keccak_b, V::SHA3_224,
                   V::SHA3_256, V::SHA3_384, V::SHA3_512, V::SHAKE128, V::SHAKE256}) {
        SCOPED_TRACE(static_cast<int>(size));
        const std::size_t rate = GetBlockSize(size);
        // The largest multiple of the rate not above 1 MiB; for rate 136, 1048576 / 136 = 7710,
        // and 7710 * 136 = 1048560.
        const std::size_t piece = 1048576 / rate * rate;
        // Squeezing past the rate as well.
        WithVariant(size, 8 * 500, [&]<class U>() {
            // The lengths sit on each side of the empty message, one block, several blocks and one
            // stream piece.
            ExpectAgreesWithPortable<U>({0, 1, 7, 8, rate - 1, rate, rate + 1, 2 * rate, 3 * rate + 5, piece - 1,
                                         piece, piece + 1},
                                        20, 3 * rate + 20);
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, KeccakEngine,
                         ::testing::ValuesIn(UsableEngines({&engines::keccak})), EngineCaseName);

// ---------------------------------------------------------------------------
// OpenSSL as the oracle.

TEST(SHA3, AgreesWithOpenSslOnRandomMessagesAndSplits) {
    for (const OracleVariant& variant : kOracleVariants) {
        SCOPED_TRACE(variant.name);
        for (int round = 0; round < 60; ++round) {
            // Message lengths from RandomBelow(1200), split at random by ExpectEveryEntryPoint.
            const std::string message = RandomBytes(RandomBelow(1200));
            // SHAKE outputs up to several rates long, squeezing past the rate.
            const std::size_t outputBytes = variant.extendable ? RandomBelow(700) : 0;
            WithVariant(variant.size, static_cast<std::uint32_t>(outputBytes * 8), [&]<class U>() {
                ExpectEveryEntryPoint<U>(message, Oracle(variant, message, outputBytes));
            });
        }
    }
}

// ---------------------------------------------------------------------------
// Variants and output lengths.

TEST(SHA3, VariantTableGivesRateAndStreamPiece) {
    struct Row {
        V size;
        std::uint32_t rate;
        std::size_t piece;
        std::size_t digits;  // of the text of a digest asked for with HashBits 256
    } rows[] = {
        {V::Keccak224, 144, 1048464, 56}, {V::Keccak256, 136, 1048560, 64},
        {V::Keccak384, 104, 1048528, 96}, {V::Keccak512, 72, 1048536, 128},
        {V::Keccak_b, 128, 1048576, 64},  {V::SHA3_224, 144, 1048464, 56},
        {V::SHA3_256, 136, 1048560, 64},  {V::SHA3_384, 104, 1048528, 96},
        {V::SHA3_512, 72, 1048536, 128},  {V::SHAKE128, 168, 1048488, 64},
        {V::SHAKE256, 136, 1048560, 64},
    };
    // Ten bytes more than 1 MiB, so every variant's stream read needs a second, shorter request.
    // For SHA3_256 that is 1048560 bytes and then 26.
    const std::string data = PatternBytes(1048576 + 10);
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.size));
        EXPECT_EQ(GetBlockSize(row.size), row.rate);
        const TKeccakState state = InitialSHA3State(row.size, 256);
        EXPECT_EQ(state.HashSize, row.size);
        EXPECT_EQ(state.BlockSize, row.rate);
        // Fixed variants ignore the 256 asked for (SHA3_224 gives 56 digits), while SHAKE and
        // Keccak_b take it (64 digits).
        EXPECT_EQ(state.HashBits, row.digits * 4);
        // A fresh state has an all-zero sponge.
        EXPECT_EQ(state.Sponge, TKeccakSponge{});

        const TKeccakHash hash = StringSHA3(row.size, "abc", 256);
        EXPECT_EQ(hash.HashSize, row.size);
        EXPECT_EQ(hash.HashBits, row.digits * 4);
        EXPECT_EQ(SHA3ToStr(hash).size(), row.digits);

        MemoryStream whole(data);
        const std::string viaStream = Hex(StreamSHA3(row.size, &whole, 256, -1));
        // Requests records the size of every read, which shows StreamSHA3 reading whole pieces and
        // then the remainder.
        EXPECT_EQ(whole.Requests(), (std::vector<std::size_t>{row.piece, data.size() - row.piece}));
        EXPECT_EQ(viaStream, Hex(MemorySHA3(row.size, data.data(), data.size(), 256)));

        // Exactly one piece: a full read, then a read of 0 bytes that pads an
        // empty tail.
        MemoryStream exact(data);
        const std::string onePiece = Hex(StreamSHA3(row.size, &exact, 256, static_cast<std::int64_t>(row.piece)));
        // A count equal to one piece still leads to a second read of 0 bytes before the final
        // padding.
        EXPECT_EQ(exact.Requests(), (std::vector<std::size_t>{row.piece, 0}));
        EXPECT_EQ(onePiece, Hex(MemorySHA3(row.size, data.data(), row.piece, 256)));
    }
}

TEST(SHA3, HashBitsRules) {
    // Fixed lengths ignore HashBits, whatever it is.
    EXPECT_EQ(SHA3ToStr(StringSHA3(V::SHA3_512, "abc", 256)).size(), 128u);
    // 12 is not a whole number of bytes, yet no error is raised because fixed variants never use
    // HashBits.
    EXPECT_EQ(SHA3ToStr(StringSHA3(V::SHA3_256, "abc", 12)), SHA3ToStr(StringSHA3(V::SHA3_256, "abc", 0)));
    // Variable lengths take it, 0 included.
    const TKeccakHash empty = StringSHA3(V::SHAKE128, "abc", 0);
    EXPECT_EQ(empty.HashBits, 0u);
    EXPECT_TRUE(empty.Data.empty());
    EXPECT_EQ(SHA3ToStr(empty), "");
    // A longer output begins with the shorter one; SHAKE256 past its rate.
    const std::string longer = Hex(StringSHA3(V::SHAKE256, "abc", 400 * 8));
    // 136 bytes is SHAKE256's rate, so the 400-byte output continues past the first squeezed
    // block.
    EXPECT_EQ(longer.substr(0, 2 * 136), Hex(StringSHA3(V::SHAKE256, "abc", 136 * 8)));
    EXPECT_EQ(longer, OpenSslXofHex("SHAKE256", "abc", 400));

    // Not a whole number of bytes: every entry point that creates a state.
    const std::string message = "HashBits must be divisible by 8.";
    MemoryStream stream(PatternBytes(10));
    // A nonzero position lets the last check prove the stream was neither read nor moved.
    stream.SetPosition(3);
    for (V size : {V::Keccak_b, V::SHAKE128, V::SHAKE256}) {
        // Every entry point reports the error from InitialSHA3State, so a bad length is rejected
        // before any data is touched.
        ExpectError([&] { InitialSHA3State(size, 12); }, "Exception", "InitialSHA3State: " + message);
        ExpectError([&] { MemorySHA3(size, "abc", 3, 12); }, "Exception", "InitialSHA3State: " + message);
        ExpectError([&] { InitSHA3(size, 4); }, "Exception", "InitialSHA3State: " + message);
        ExpectError([&] { StreamSHA3(size, &stream, 1, -1); }, "Exception", "InitialSHA3State: " + message);
    }
    EXPECT_TRUE(stream.Requests().empty());
    EXPECT_EQ(stream.Position(), 3) << "a rejected call leaves the stream as it was";
}

// ---------------------------------------------------------------------------
// Errors.

TEST(SHA3, UnitErrorsCarryTheirExactTexts) {
    // A variant value these functions reject; the number appears in each expected message.
    const auto unknown = static_cast<V>(11);
    // A valid state is corrupted after it is built, so the check in LastBufferSHA3 itself is
    // reached.
    TKeccakState badState = InitialSHA3State(V::SHA3_256, 0);
    badState.HashSize = unknown;
    MemoryStream stream(PatternBytes(100));
    ExpectError([&] { GetBlockSize(unknown); }, "Exception", "GetBlockSize: Unknown hash size (11).");
    ExpectError([&] { InitialSHA3State(unknown, 256); }, "Exception",
                "InitialSHA3State: Unknown hash size (11).");
    ExpectError([&] { InitSHA3(unknown, 256); }, "Exception", "InitialSHA3State: Unknown hash size (11).");
    ExpectError([&] { LastBufferSHA3(badState, "abc", 3); }, "Exception",
                "LastBufferSHA3: Unknown hash size (11)");
    ExpectError([&] { StrToSHA3(unknown, "00"); }, "Exception",
                "StrToSHA3: Unknown source hash size (11).");
    // The block size is looked up before any read, so the stream records no requests.
    ExpectError([&] { StreamSHA3(unknown, &stream, 256, -1); }, "Exception",
                "GetBlockSize: Unknown hash size (11).");
    EXPECT_TRUE(stream.Requests().empty());
    ExpectError([&] { StreamSHA3(V::SHA3_256, nullptr, 256, -1); }, "Exception",
                "StreamSHA3: Stream is not assigned.");
}

TEST(SHA3, BufferTakesWholeBlocksOnly) {
    const std::string data = PatternBytes(300);
    TKeccakState state = InitialSHA3State(V::SHA3_256, 0);
    // A zero-length buffer leaves the sponge untouched.
    BufferSHA3(state, data.data(), 0);
    EXPECT_EQ(state.Sponge, TKeccakSponge{});
    // 100 is not a multiple of SHA3_256's rate of 136; the call fails and leaves the state
    // unchanged.
    ExpectError([&] { BufferSHA3(state, data.data(), 100); }, "Exception",
                "BufferSHA3: Buffer size is not divisible by 136.");
    EXPECT_EQ(state.Sponge, TKeccakSponge{});

    // A hand-made state whose block size is not its variant's rate would
    // make the sponge read past its lanes.
    state.BlockSize = 300;
    ExpectError([&] { BufferSHA3(state, data.data(), 300); }, "Exception",
                "BufferSHA3: Block size 300 does not match hash size (6).");
    ExpectError([&] { LastBufferSHA3(state, data.data(), 10); }, "Exception",
                "LastBufferSHA3: Block size 300 does not match hash size (6).");
    state.BlockSize = 0;
    ExpectError([&] { BufferSHA3(state, data.data(), 10); }, "Exception",
                "BufferSHA3: Block size 0 does not match hash size (6).");

    // A value-initialised state is the fresh Keccak224 state.
    EXPECT_EQ(Hex(LastBufferSHA3(TKeccakState{}, "abc", 3)), Hex(StringSHA3(V::Keccak224, "abc", 0)));
}

// ---------------------------------------------------------------------------
// Streams and files.

// ---------------------------------------------------------------------------
// Text.

TEST(SHA3, ParsesRightAlignedTextWithLengthsFromTheText) {
    // Variable lengths: the text length rounded down to even; an odd text
    // loses its first character.
    const TKeccakHash shake = StrToSHA3(V::SHAKE128, "1ABCD");
    // "1ABCD" has 5 digits; the leading '1' is dropped and "ABCD" becomes 2 bytes, which is 16
    // bits.
    EXPECT_EQ(shake.HashSize, V::SHAKE128);
    EXPECT_EQ(shake.HashBits, 16u);
    EXPECT_EQ(shake.Data, (std::vector<std::uint8_t>{0xAB, 0xCD}));
    const TKeccakHash none = StrToSHA3(V::Keccak_b, "7");
    EXPECT_EQ(none.HashBits, 0u);
    EXPECT_TRUE(none.Data.empty());

    // Fixed lengths: padded on the left, or cut to the last digits.
    const TKeccakHash short256 = StrToSHA3(V::SHA3_256, "7f");
    // "7f" is right-aligned into 32 bytes, so only the last byte is nonzero.
    std::vector<std::uint8_t> expected(32, 0);
    expected[31] = 0x7F;
    EXPECT_EQ(short256.HashBits, 256u);
    EXPECT_EQ(short256.Data, expected);
    const std::string text = SHA3ToStr(StringSHA3(V::SHA3_224, "abc", 0));
    // Only the last 56 digits are kept, so the "zz" prefix is dropped even though it is not hex.
    EXPECT_TRUE(SameSHA3(StrToSHA3(V::SHA3_224, "zz" + ToLower(text)), StringSHA3(V::SHA3_224, "abc", 0)));

    // Every variant round-trips.
    for (std::uint32_t v = 0; v <= static_cast<std::uint32_t>(V::SHAKE256); ++v) {
        // 300 output bytes are ignored by fixed variants and taken by the variable ones.
        const TKeccakHash hash = StringSHA3(static_cast<V>(v), RandomBytes(20), 8 * 300);
        EXPECT_TRUE(SameSHA3(StrToSHA3(hash.HashSize, SHA3ToStr(hash)), hash)) << v;
    }
}

TEST(SHA3, RejectsBadTextAndUnknownVariantsOnlyInTheTryForms) {
    const TKeccakHash fallback = StringSHA3(V::SHAKE256, "y", 64);
    for (const char* pair : {"$1", "+1", " 1", "g0"}) {
        // The bad pair opens an otherwise valid 64-digit text; the expected error quotes that pair
        // with a leading '$'.
        const std::string text = std::string(pair) + std::string(62, '0');
        ExpectError([&] { StrToSHA3(V::SHA3_256, text); }, "EConvertError",
                    "\"$" + std::string(pair) + "\" is an invalid integer");
        // The fallback may be of another variant and length.
        EXPECT_TRUE(SameSHA3(StrToSHA3Def(V::SHA3_256, text, fallback), fallback));
    }
    TKeccakHash out = fallback;
    // On failure the Try form returns false and also clears the output's bytes.
    EXPECT_FALSE(TryStrToSHA3(static_cast<V>(11), "00", out));
    EXPECT_TRUE(out.Data.empty());
    EXPECT_TRUE(SameSHA3(StrToSHA3Def(static_cast<V>(11), "00", fallback), fallback));
}

TEST(SHA3, SameComparesVariantLengthAndBytes) {
    const std::string text = SHA3ToStr(StringSHA3(V::SHA3_256, "abc", 0));
    const TKeccakHash a = StrToSHA3(V::SHA3_256, text);
    EXPECT_TRUE(SameSHA3(a, BinaryCorrectSHA3(a)));
    // The bytes are the same but the variants differ, so the hashes do not compare equal.
    EXPECT_FALSE(SameSHA3(a, StrToSHA3(V::Keccak256, text)));
    // Both hashes are all zero but are 8 and 16 bits long, so length alone makes them differ.
    EXPECT_FALSE(SameSHA3(StrToSHA3(V::SHAKE128, "00"), StrToSHA3(V::SHAKE128, "0000")));
    TKeccakHash b = a;
    // Flipping a single bit of the last byte is enough to make them differ.
    b.Data[31] ^= 1;
    EXPECT_FALSE(SameSHA3(a, b));
}

}  // namespace
