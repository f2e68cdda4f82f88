/*
 * Tests the SHA-2 functions for all six digest sizes. A typed suite, named by each unit's label,
 * runs every record type through the NIST and Monte Carlo files, the record and size-tagged block
 * forms, printing, parsing, comparison and byte order, with OpenSSL as the oracle. A parameterized
 * suite checks every usable engine of the sha256 and sha512 families against NIST and the portable
 * engine. Plain tests then pin the sha512/t initial values, the 128-bit length type, the length
 * encoding, parse alignment and every error message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "digest/core/hex.h"
#include "digest/sha2.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/units.h"
#include "support/vector_file.h"

using namespace digest;
using namespace testing_support;

namespace {

constexpr std::size_t kPiece = 4096;

// Records built on the 32-bit state (the 224 and 256 sizes) hash 64-byte blocks; the others hash
// 128-byte blocks.
template <SHA2Record R>
constexpr std::size_t kBlock = std::derived_from<R, TSHA2Hash_32> ? 64 : 128;

// The test unit for the record's size, which supplies its label and OpenSSL name.
template <SHA2Record R>
using SHA2Unit = units::SHA2<R::kSize>;

template <SHA2Record R>
std::string Oracle(const std::string& message) {
    return OpenSslHex(SHA2Unit<R>::kOpenSsl, message);
}

template <class R>
class SHA2Size : public ::testing::Test {};

// Names each typed instance by its unit's label, so a failure names the size rather than an index.
struct SizeName {
    template <class R>
    static std::string GetName(int) {
        return SHA2Unit<R>::kLabel;
    }
};

using Records = ::testing::Types<TSHA2Hash_224, TSHA2Hash_256, TSHA2Hash_384, TSHA2Hash_512,
                                 TSHA2Hash_512_224, TSHA2Hash_512_256>;
TYPED_TEST_SUITE(SHA2Size, Records, SizeName);

TYPED_TEST(SHA2Size, NistMessagesThroughEveryEntryPoint) {
    // The vector files are found by the label, followed by ShortMsg.rsp or LongMsg.rsp.
    const std::string name = std::string("sha1_sha2/") + SHA2Unit<TypeParam>::kLabel;
    ExpectVectorFile<SHA2Unit<TypeParam>>(name + "ShortMsg.rsp", 16);
    ExpectVectorFile<SHA2Unit<TypeParam>>(name + "LongMsg.rsp", 16);
}

TYPED_TEST(SHA2Size, NistMonteCarlo) {
    ExpectMonteCarloFile<SHA2Unit<TypeParam>>(std::string("sha1_sha2/") +
                                              SHA2Unit<TypeParam>::kLabel + "Monte.rsp");
}

// The forms of one size's record and of the size-tagged digest, block by
// block, give the same digest.
TYPED_TEST(SHA2Size, RecordAndTaggedBlockFormsAgree) {
    constexpr std::size_t block = kBlock<TypeParam>;
    for (std::size_t size : {std::size_t{0}, block - 1, block, 3 * block + 17}) {
        const std::string m = PatternBytes(size);
        // The whole blocks go to BufferSHA2 and the rest to LastBufferSHA2. With 64-byte blocks, 3
        // * 64 + 17 = 209 bytes gives whole = 192 and leaves 17 bytes; size 0 sends no block at
        // all.
        const std::size_t whole = m.size() / block * block;
        TypeParam record = InitialSHA2State<TypeParam>();
        BufferSHA2(record, m.data(), whole);
        // The record form takes the length as a signed bit count and the tagged form as a 128-bit
        // one; both count 8 bits per byte.
        record = LastBufferSHA2(record, m.data() + whole, m.size() - whole, static_cast<std::int64_t>(m.size() * 8));

        TSHA2Hash tagged = TaggedSHA2(InitialSHA2State<TypeParam>());
        BufferSHA2(tagged, m.data(), whole);
        tagged = LastBufferSHA2(tagged, m.data() + whole, m.size() - whole, TOctaWord::OfBytes(m.size()));
        EXPECT_EQ(SHA2ToStr(record), SHA2ToStr(tagged)) << size << " bytes";
        // The tagged result must match both the record form and OpenSSL.
        EXPECT_EQ(ToLower(SHA2ToStr(tagged)), Oracle<TypeParam>(m)) << size << " bytes";
    }
}

TYPED_TEST(SHA2Size, PrintsUpperCaseDigitsOfTheDigestOnly) {
    const TypeParam hash = LastBufferSHA2(InitialSHA2State<TypeParam>(), "abc", 3);
    std::string expected = Oracle<TypeParam>("abc");
    // The oracle is lowercase, while SHA2ToStr prints upper case.
    for (char& c : expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(SHA2ToStr(hash), expected);
    EXPECT_EQ(SHA2ToStr(TaggedSHA2(hash)), expected);
    // The text holds only the digest. For the 224 sizes that is 56 digits, even though the 512/224
    // state has 512 bits.
    EXPECT_EQ(expected.size(), SHA2DigestBits(TypeParam::kSize) / 4);
}

TYPED_TEST(SHA2Size, ParseFillsTheStateRightPaddedAndRoundTrips) {
    const TypeParam hash = LastBufferSHA2(InitialSHA2State<TypeParam>(), "abc", 3);
    const std::string text = SHA2ToStr(hash);
    // Words beyond the digest come back as 0.
    TypeParam shown{};
    // The expected parse keeps the state's first text.size() / 2 bytes in big-endian order and
    // zeroes the rest. For the 512/224 size that is 28 bytes: H0 to H2 and the upper half of H3.
    const auto bytes = words::Bytes<ByteOrder::Big>(hash);
    std::array<std::uint8_t, sizeof(bytes)> kept{};
    std::memcpy(kept.data(), bytes.data(), text.size() / 2);
    shown = words::FromBytes<ByteOrder::Big, TypeParam>(kept.data());

    EXPECT_EQ(StrToSHA2<TypeParam>(text).Words, shown.Words);
    EXPECT_EQ(StrToSHA2<TypeParam>(ToLower(text)).Words, shown.Words);
    EXPECT_EQ(StrToSHA2<TypeParam>("xyz" + text).Words, shown.Words) << "leading extra characters";
    // Printing the parsed state gives back the upper-case text, because only the digest's words
    // are printed.
    EXPECT_EQ(SHA2ToStr(StrToSHA2<TypeParam>(ToLower(text))), text);

    // The tagged parse records the requested size alongside the words.
    const TSHA2Hash tagged = StrToSHA2(TypeParam::kSize, text);
    EXPECT_EQ(tagged.HashSize, TypeParam::kSize);
    EXPECT_EQ(SizedHash<TypeParam>(tagged).Words, shown.Words);
}

// The record-typed Try and Default forms; the size-tagged ones run in the typed
// suite over every digest.
TYPED_TEST(SHA2Size, RecordParseFormsSwallowFailuresAndTaggedFormTakesTheSize) {
    constexpr TSHA2HashSize size = TypeParam::kSize;
    const TSHA2Hash x = StringSHA2(size, "x"), y = StringSHA2(size, "y");
    std::string bad = SHA2ToStr(x);
    // A minus sign in the first digit makes that word group invalid, so every parse of bad fails.
    bad[0] = '-';

    TypeParam record = SizedHash<TypeParam>(x);
    // The Try form reports the failure by returning false, and the Def form returns its default.
    EXPECT_FALSE(TryStrToSHA2(bad, record));
    EXPECT_TRUE(SameSHA2(record, SizedHash<TypeParam>(x))) << "left untouched";
    EXPECT_TRUE(SameSHA2(StrToSHA2Def(bad, SizedHash<TypeParam>(y)), SizedHash<TypeParam>(y)));

    // On success the tagged form takes the requested size.
    TSHA2Hash other{};
    // The target starts at a different size (sha512 when sha224 is asked, sha224 otherwise), so
    // the checks show the parse overwriting HashSize.
    other.HashSize = size == TSHA2HashSize::sha224 ? TSHA2HashSize::sha512 : TSHA2HashSize::sha224;
    EXPECT_TRUE(TryStrToSHA2(size, SHA2ToStr(x), other));
    EXPECT_TRUE(SameSHA2(other, x));
    EXPECT_TRUE(SameSHA2(StrToSHA2Def(size, SHA2ToStr(x), y), x));
}

// Every bit of the full state, flipped on its own: only the digest's bits
// make two digests differ.
TYPED_TEST(SHA2Size, SameSeesOnlyTheDigestBits) {
    const TypeParam a = LastBufferSHA2(InitialSHA2State<TypeParam>(), "abc", 3);
    constexpr std::size_t width = sizeof(a.Words[0]) * 8;
    const std::size_t digestBits = SHA2DigestBits(TypeParam::kSize);
    // 8 * width covers all eight state words: 256 bits for the 32-bit records and 512 for the
    // 64-bit ones.
    for (std::size_t bit = 0; bit < 8 * width; ++bit) {
        TypeParam b = a;
        // Bit 0 is the most significant bit of H0, as in the digest text.
        b.Words[bit / width] ^= decltype(a.Words[0]){1} << (width - 1 - bit % width);
        // For 512/224, digestBits is 224, so bit 224 falls in H3 at shift 64 - 1 - 32 = 31, the
        // top bit of H3's lower half. Flipping it, or any later bit, must leave the two digests
        // equal.
        const bool shown = bit < digestBits;
        ASSERT_EQ(SameSHA2(a, b), !shown) << "bit " << bit;
        ASSERT_EQ(SameSHA2(TaggedSHA2(a), TaggedSHA2(b)), !shown) << "bit " << bit;
    }
}

TYPED_TEST(SHA2Size, BinaryCorrectLaysTheDigestBytesOutInTextOrder) {
    const TSHA2Hash hash = StringSHA2(TypeParam::kSize, "abc");
    const TSHA2Hash corrected = BinaryCorrectSHA2(hash);
    EXPECT_EQ(corrected.HashSize, hash.HashSize);
    const std::string text = SHA2ToStr(hash);
    // Reading the corrected words' memory as bytes, the first text.size() / 2 of them spell the
    // digest text.
    EXPECT_EQ(BytesToHex(reinterpret_cast<const std::uint8_t*>(SizedHash<TypeParam>(corrected).Words.data()),
                         text.size() / 2),
              text);
    // Correcting twice restores the words and keeps the size, for both the tagged and the record
    // form.
    const TSHA2Hash twice = BinaryCorrectSHA2(corrected);
    EXPECT_EQ(twice.HashSize, hash.HashSize);
    EXPECT_EQ(SizedHash<TypeParam>(twice).Words, SizedHash<TypeParam>(hash).Words);
    EXPECT_EQ(BinaryCorrectSHA2(BinaryCorrectSHA2(SizedHash<TypeParam>(hash))).Words,
              SizedHash<TypeParam>(hash).Words);
}

// Every engine against the portable one, for each size that the engine's
// family computes: the NIST messages, the block, padding and stream-piece
// boundaries, and random messages in random splits.
class SHA2Engine : public EngineTest {
protected:
    template <class R>
    void Check() {
        // The 224 and 256 records belong to the sha256 family and the rest to sha512; an engine
        // that does not run that family skips the size. The cast gives both branches of the
        // conditional one type.
        if (!Runs(std::derived_from<R, TSHA2Hash_32> ? static_cast<engines::FamilyControl&>(engines::sha256)
                                                     : engines::sha512)) return;
        SCOPED_TRACE(SHA2Unit<R>::kLabel);
        const std::string name = std::string("sha1_sha2/") + SHA2Unit<R>::kLabel;
        ExpectVectorFile<SHA2Unit<R>>(name + "ShortMsg.rsp", 64);
        ExpectVectorFile<SHA2Unit<R>>(name + "LongMsg.rsp", 64);
        // 111 is the longest message whose padding and 16-byte length fit one 128-byte block (111
        // + 1 + 16 = 128), and 112 pushes the padding into a second block; 255 and 256 lie on the
        // two-block boundary, and 55 and 56 do the same job for 64-byte blocks.
        ExpectAgreesWithPortable<SHA2Unit<R>>({0, 1, 55, 56, 63, 64, 65, 111, 112, 113, 127, 128, 129, 255,
                                               256, 4095, 4096, 4097, 8192, 100000},
                                              40, 3 * kPiece);
    }
};

TEST_P(SHA2Engine, AgreesWithNistAndThePortableEngine) {
    // Every size is tried; Check returns early for sizes outside the engine's family.
    Check<TSHA2Hash_224>();
    Check<TSHA2Hash_256>();
    Check<TSHA2Hash_384>();
    Check<TSHA2Hash_512>();
    Check<TSHA2Hash_512_224>();
    Check<TSHA2Hash_512_256>();
}

// Each engine usable for either family becomes one instance.
INSTANTIATE_TEST_SUITE_P(Engines, SHA2Engine,
                         ::testing::ValuesIn(UsableEngines({&engines::sha256, &engines::sha512})),
                         EngineCaseName);

// FIPS 180-4, sections 5.3.6.1 and 5.3.6.2.
TEST(SHA2, GeneratedSha512tInitialValuesAreThePublishedOnes) {
    EXPECT_EQ(InitialSHA2State<TSHA2Hash_512_224>().Words,
              (std::array<std::uint64_t, 8>{0x8C3D37C819544DA2, 0x73E1996689DCD4D6, 0x1DFAB7AE32FF9C82,
                                            0x679DD514582F9FCF, 0x0F6D2B697BD44DA8, 0x77E36F7304C48942,
                                            0x3F9D85A86A1D36C8, 0x1112E6AD91D692A1}));
    EXPECT_EQ(InitialSHA2State<TSHA2Hash_512_256>().Words,
              (std::array<std::uint64_t, 8>{0x22312194FC2BF72C, 0x9F555FA3C84C64C2, 0x2393B86B6F53B151,
                                            0x963877195940EABD, 0x96283EE2A88EFFE3, 0xBE5E1E2553863992,
                                            0x2B0199FC2C85B8AA, 0x0EB72DDC81C52CA2}));
}

TEST(SHA2, OctaWordOperations) {
    // OfBytes turns a byte count into a bit count split as {low, high}. 0xE000000000000001 * 8 = 7
    // * 2^64 + 8, giving low 8 and high 7, while 3 bytes give 24.
    EXPECT_EQ(TOctaWord::OfBytes(0xE000000000000001ull), (TOctaWord{8, 7}));
    EXPECT_EQ(TOctaWord::OfBytes(3), (TOctaWord{24, 0}));
    // ~0 + 1 is 0 with a carry, so the high half becomes 5 + 1 + 1 = 7.
    EXPECT_EQ((TOctaWord{~0ull, 5} + TOctaWord{1, 1}), (TOctaWord{0, 7})) << "carry into the high half";
    EXPECT_EQ((TOctaWord{~0ull, ~0ull} + TOctaWord{2, 0}), (TOctaWord{1, 0})) << "wraps at 2^128";
    const std::array<std::uint8_t, 16> bigEndian = {0x10, 0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 0x09,
                                                    0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    // BigEndianBytes writes the high half first, each half most significant byte first.
    EXPECT_EQ((TOctaWord{0x0807060504030201, 0x100F0E0D0C0B0A09}.BigEndianBytes()), bigEndian);
}

// The length field is the last 8 (32-bit engine) or 16 (64-bit engine) bytes
// of the padding, most significant byte first.
TEST(SHA2, LastBufferEncodesTheGivenLengthBigEndian) {
    const std::uint64_t low = 0x0102030405060708, high = 0x1112131415161718;

    // One padded block built by hand: the 3 message bytes, the 0x80 end marker, zeros, and the
    // length in the last 8 bytes. The length is not 24, so a match shows that LastBufferSHA2
    // writes the length it is given rather than computing one.
    std::uint8_t block32[64] = {'a', 'b', 'c', 0x80};
    StoreWord<std::uint64_t, ByteOrder::Big>(block32 + 56, low);
    TSHA2Hash_256 byHand32 = InitialSHA256State;
    BufferSHA2(byHand32, block32, 64);
    EXPECT_EQ(LastBufferSHA2(InitialSHA256State, "abc", 3, static_cast<std::int64_t>(low)).Words,
              byHand32.Words);
    const TSHA2Hash tagged32 = TaggedSHA2(InitialSHA256State);
    EXPECT_EQ(SHA2ToStr(LastBufferSHA2(tagged32, "abc", 3, low, high)), SHA2ToStr(byHand32))
        << "the 32-bit sizes ignore the high half";

    // The 128-byte block holds the high half at byte 112 and the low half at byte 120.
    std::uint8_t block64[128] = {'a', 'b', 'c', 0x80};
    StoreWord<std::uint64_t, ByteOrder::Big>(block64 + 112, high);
    StoreWord<std::uint64_t, ByteOrder::Big>(block64 + 120, low);
    TSHA2Hash_512 byHand64 = InitialSHA512State;
    BufferSHA2(byHand64, block64, 128);
    const std::string expected = SHA2ToStr(byHand64);
    EXPECT_EQ(SHA2ToStr(LastBufferSHA2(InitialSHA512State, "abc", 3, low, high)), expected);
    EXPECT_EQ(SHA2ToStr(LastBufferSHA2(InitialSHA512State, "abc", 3, TOctaWord{low, high})), expected);
    const TSHA2Hash tagged64 = TaggedSHA2(InitialSHA512State);
    EXPECT_EQ(SHA2ToStr(LastBufferSHA2(tagged64, "abc", 3, low, high)), expected);
    EXPECT_EQ(SHA2ToStr(LastBufferSHA2(tagged64, "abc", 3, TOctaWord{low, high})), expected);

    // A signed length is the low half.
    EXPECT_EQ(SHA2ToStr(LastBufferSHA2(tagged64, "abc", 3, std::int64_t{24})),
              SHA2ToStr(StringSHA2(TSHA2HashSize::sha512, "abc")));
    // 24 is the true bit length of the 3 bytes, so both forms must give the ordinary digest of
    // abc.
    EXPECT_EQ(SHA2ToStr(LastBufferSHA2(InitialSHA512State, "abc", 3, std::int64_t{24})),
              SHA2ToStr(StringSHA2(TSHA2HashSize::sha512, "abc")));
}

TEST(SHA2, ParseReadsRightAlignedTextAndPadsToTheFullState) {
    // A one-digit text is the last digit of the digest: H6 for sha224.
    const TSHA2Hash one = StrToSHA2(TSHA2HashSize::sha224, "1");
    // The sha224 digest covers H0 to H6 in 56 digits, so H7 stays 0.
    EXPECT_EQ(one.Hash224.Words, (std::array<std::uint32_t, 8>{0, 0, 0, 0, 0, 0, 1, 0}));
    // For sha512_224 it is the upper half of H3.
    EXPECT_EQ(StrToSHA2<TSHA2Hash_512_224>("1").Words,
              (std::array<std::uint64_t, 8>{0, 0, 0, 0x100000000, 0, 0, 0, 0}));
    // A longer text keeps its last 56 digits.
    const std::string digits56 = SHA2ToStr(StringSHA2(TSHA2HashSize::sha224, "abc"));
    // The text has 64 characters; the leading eight are dropped.
    EXPECT_EQ(SHA2ToStr(StrToSHA2(TSHA2HashSize::sha224, std::string(8, 'F') + digits56)), digits56);

    // A bad group is reported as the whole word group, right padding included.
    ExpectError([] { StrToSHA2(TSHA2HashSize::sha512_224, std::string(55, '0') + "g"); },
                "EConvertError", "\"$0000000g00000000\" is an invalid integer");
    // A sign is not a digit, so the first group, "+0000000", is rejected. In the previous case the
    // bad group is H3, whose 8 shown digits fill its upper half and whose lower half is padded
    // with zeros.
    ExpectError([] { StrToSHA2(TSHA2HashSize::sha256, "+" + std::string(63, '0')); },
                "EConvertError", "\"$+0000000\" is an invalid integer");
}

TEST(SHA2, SameIsFalseForDifferentSizes) {
    // Both states are zeroed, so only HashSize can make them differ.
    TSHA2Hash a{}, b{};
    a.HashSize = TSHA2HashSize::sha256;
    b.HashSize = TSHA2HashSize::sha512_256;
    EXPECT_FALSE(SameSHA2(a, b));
    b.HashSize = TSHA2HashSize::sha256;
    EXPECT_TRUE(SameSHA2(a, b));
}

TEST(SHA2, ErrorsCarryTheirClassAndMessage) {
    // 6 is not a known size, and each message below shows it in parentheses.
    const auto bad = static_cast<TSHA2HashSize>(6);
    TSHA2Hash unknown{};
    unknown.HashSize = bad;
    TSHA2Hash out{};
    TSHA2Hash_32 state32{};
    TSHA2Hash_64 state64{};
    // tagged512 has the 512 size, so using it as the default for a sha256 parse is a mismatch,
    // reported with the two sizes' numeric values (1,3).
    TSHA2Hash tagged512 = StringSHA2(TSHA2HashSize::sha512, "");
    const std::string data = PatternBytes(128);
    MemoryStream stream(data);

    struct Case {
        std::function<void()> call;
        const char* className;
        std::string message;
    };
    // Some rows pin the order of checks or which routine reports. A null stream is reported before
    // a bad size. MemorySHA2 and StringSHA2 report through BufferSHA2, and InitSHA2 through
    // SHA2_Hash. A 64-byte block for the 512 size is reported by BufferSHA2_64.
    const Case cases[] = {
        {[&] { SHA2ToStr(unknown); }, "Exception", "SHA2ToStr: Unknown hash size (6)"},
        {[&] { StrToSHA2(bad, ""); }, "Exception", "StrToSHA2: Unknown hash size (6)"},
        {[&] { TryStrToSHA2(bad, "", out); }, "Exception", "TryStrToSHA2: Unknown hash size (6)"},
        {[&] { StrToSHA2Def(TSHA2HashSize::sha256, "", tagged512); }, "Exception",
         "StrToSHA2Def: Requested hash size differs from hash size of default value (1,3)"},
        {[&] { SameSHA2(unknown, unknown); }, "Exception", "SameSHA2: Unknown hash size (6)"},
        {[&] { BinaryCorrectSHA2(unknown); }, "Exception", "BinaryCorrectSHA2: Unknown hash size (6)"},
        {[&] { BufferSHA2_32(state32, data.data(), 100); }, "Exception",
         "BufferSHA2_32: Buffer size is not divisible by 64."},
        {[&] { BufferSHA2_64(state64, data.data(), 64); }, "Exception",
         "BufferSHA2_64: Buffer size is not divisible by 128."},
        {[&] { BufferSHA2(tagged512, data.data(), 64); }, "Exception",
         "BufferSHA2_64: Buffer size is not divisible by 128."},
        {[&] { BufferSHA2(unknown, data.data(), 64); }, "Exception", "BufferSHA2: Unknown hash size (6)"},
        {[&] { MemorySHA2(bad, data.data(), 1); }, "Exception", "BufferSHA2: Unknown hash size (6)"},
        {[&] { StringSHA2(bad, "a"); }, "Exception", "BufferSHA2: Unknown hash size (6)"},
        {[&] { LastBufferSHA2(unknown, "a", 1); }, "Exception", "LastBufferSHA2: Unknown hash size (6)"},
        {[&] { LastBufferSHA2(unknown, "a", 1, std::int64_t{8}); }, "Exception",
         "LastBufferSHA2: Unknown hash size (6)"},
        {[&] { LastBufferSHA2(unknown, "a", 1, 8, 0); }, "Exception",
         "LastBufferSHA2: Unknown hash size (6)"},
        {[&] { LastBufferSHA2(unknown, "a", 1, TOctaWord{8, 0}); }, "Exception",
         "LastBufferSHA2: Unknown hash size (6)"},
        {[&] { StreamSHA2(TSHA2HashSize::sha256, nullptr, -1); }, "Exception",
         "StreamSHA2: Stream is not assigned."},
        {[&] { StreamSHA2(bad, nullptr, -1); }, "Exception", "StreamSHA2: Stream is not assigned."},
        {[&] { StreamSHA2(bad, &stream, -1); }, "Exception", "StreamSHA2: Unknown hash size (6)"},
        {[&] { SHA2_Hash(bad, "a", 1); }, "Exception", "SHA2_Hash: Unknown hash size (6)"},
        {[&] { InitSHA2(bad); }, "Exception", "SHA2_Hash: Unknown hash size (6)"},
        {[&] { FileSHA2(TSHA2HashSize::sha256, "/nonexistent/file"); }, "EFOpenError",
         "Unable to open file \"/nonexistent/file\""},
    };
    for (const Case& c : cases) ExpectError(c.call, c.className, c.message);

    EXPECT_EQ(state32.Words, TSHA2Hash_32{}.Words) << "a rejected block leaves the state untouched";
    EXPECT_EQ(state64.Words, TSHA2Hash_64{}.Words);
    // tagged512 was also handed a rejected 64-byte block and must still be the digest of the empty
    // message.
    EXPECT_TRUE(SameSHA2(tagged512, StringSHA2(TSHA2HashSize::sha512, "")));
    BufferSHA2_32(state32, data.data(), 0);
    BufferSHA2_64(state64, data.data(), 0);
    EXPECT_EQ(state32.Words, TSHA2Hash_32{}.Words) << "size 0 does nothing";
    EXPECT_EQ(state64.Words, TSHA2Hash_64{}.Words);
}

}  // namespace
