// The catalogue of digests: every row's names and lengths belong to the
// digest that the row's unit computes, judged by OpenSSL under the row's own
// OpenSSL name; the look-ups and the checks of a request with the units'
// error texts.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>

#include "digest/catalogue.h"
#include "digest/errors.h"
#include "digest/multi.h"
#include "support/digest_harness.h"
#include "support/oracle.h"

using namespace digest;
using namespace testing_support;

namespace {

TEST(Catalogue, EveryRowComputesTheDigestOpenSslNamesTheSame) {
    const std::string message = RandomBytes(1000);
    for (const TDigestInfo& row : DigestCatalogue()) {
        SCOPED_TRACE(std::string(row.Name));
        TMultiSet set;
        set.Add(row, row.DefaultBits);
        const TMultiValue value = MemoryMulti(set, message.data(), message.size())[0];
        std::string ours = MultiToStr(value);
        for (char& c : ours) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(MultiBytes(value).size() * 8, row.DefaultBits);
        // The original Keccak variants are new in OpenSSL (3.2); where it
        // lacks them, the vector tests of the unit cover them.
        const EVP_MD* md =
            row.OpenSSLName.empty() ? nullptr : EVP_get_digestbyname(std::string(row.OpenSSLName).c_str());
        if (md == nullptr) continue;
        const std::string name(row.OpenSSLName);
        // OpenSSL's BLAKE2 names its one length: the row's default.
        const bool extendable = (EVP_MD_get_flags(md) & EVP_MD_FLAG_XOF) != 0;
        EXPECT_EQ(ours, extendable ? OpenSslXofHex(name, message, row.DefaultBits / 8) : OpenSslHex(name, message));
    }
}

TEST(Catalogue, SpongeRowsCarryTheRatesOfTheUnit) {
    for (const TDigestInfo& row : DigestCatalogue()) {
        if (row.Unit != TDigestUnit::SHA3) continue;
        EXPECT_EQ(row.BlockSize, GetBlockSize(row.SHA3Size)) << row.Name;
    }
}

// What the programs take from the rows: the families of cksum's --length,
// the digests an untagged line is guessed to be, the nineteen of --all and
// of multidigest's report, the default digest.
TEST(Catalogue, WhatTheProgramsReadOffTheRows) {
    std::string families, guessed, all, defaults;
    for (const TDigestInfo& row : DigestCatalogue()) {
        if (!row.Family.empty()) families += std::string(row.Family) + ":" + std::to_string(row.DigestBits) + " ";
        if (row.Guessed) guessed += std::string(row.Name) + " ";
        if (row.InAll) all += std::string(row.Name) + " ";
        if (row.Default) defaults += std::string(row.Name) + " ";
    }
    EXPECT_EQ(families, "sha2:224 sha2:256 sha2:384 sha2:512 sha3:224 sha3:256 sha3:384 sha3:512 ");
    EXPECT_EQ(guessed, "md5 sha1 sha224 sha256 sha384 sha512 ");
    EXPECT_EQ(all,
              "md5 sha1 sha224 sha256 sha384 sha512 sha512-224 sha512-256 keccak-224 keccak-256 keccak-384 "
              "keccak-512 keccak sha3-224 sha3-256 sha3-384 sha3-512 shake128 shake256 ");
    EXPECT_EQ(defaults, "sha256 ");
    EXPECT_EQ(TMultiSet::All(256).Requests().size(), 19u);
}

TEST(Catalogue, NamesAndTagsAreUniqueAndFound) {
    std::set<std::string_view> names, tags;
    for (const TDigestInfo& row : DigestCatalogue()) {
        EXPECT_TRUE(names.insert(row.Name).second) << row.Name;
        // The checksums of cksum and sum have no tag.
        EXPECT_TRUE(row.Tag.empty() ? row.ToolText : tags.insert(row.Tag).second) << row.Name;
        EXPECT_EQ(FindDigest(row.Name), &row);
    }
    EXPECT_EQ(names.size(), kDigestCount);
    EXPECT_EQ(FindDigest("SHA256"), nullptr);
    EXPECT_EQ(FindDigest("sha2"), nullptr);
    EXPECT_EQ(FindDigest(""), nullptr);
}

// Every entry point that takes a size raises the catalogue's text for one
// outside its enumeration, the ordinal printed as a signed 32-bit number.
TEST(Catalogue, UnknownSizesRaiseTheUnitsTexts) {
    struct Call {
        const char* before;  // the text before the ordinal
        const char* after;   // and after it
        std::function<void(std::uint32_t)> call;
    };
    const auto sha2 = [](std::uint32_t ordinal) { return static_cast<TSHA2HashSize>(ordinal); };
    const auto sha3 = [](std::uint32_t ordinal) { return static_cast<TKeccakHashSize>(ordinal); };
    const Call sha2Calls[] = {
        {"SHA2_Hash: Unknown hash size (", ")", [&](std::uint32_t n) { InitSHA2(sha2(n)); }},
        {"SHA2ToStr: Unknown hash size (", ")",
         [&](std::uint32_t n) {
             TSHA2Hash unknown{};
             unknown.HashSize = sha2(n);
             SHA2ToStr(unknown);
         }},
        {"StrToSHA2Def: Requested hash size differs from hash size of default value (", ",1)",
         [&](std::uint32_t n) { StrToSHA2Def(sha2(n), "", StringSHA2(TSHA2HashSize::sha256, "")); }},
        {"AddSHA2: Unknown hash size (", ")", [&](std::uint32_t n) { TMultiSet().AddSHA2(sha2(n)); }},
    };
    const Call sha3Calls[] = {
        {"GetBlockSize: Unknown hash size (", ").", [&](std::uint32_t n) { GetBlockSize(sha3(n)); }},
        {"InitialSHA3State: Unknown hash size (", ").", [&](std::uint32_t n) { InitSHA3(sha3(n), 256); }},
        {"StrToSHA3: Unknown source hash size (", ").", [&](std::uint32_t n) { StrToSHA3(sha3(n), "00"); }},
        {"AddSHA3: Unknown hash size (", ").", [&](std::uint32_t n) { TMultiSet().AddSHA3(sha3(n), 256); }},
        {"StrToSHA3: Unknown hash size (", ")",
         [&](std::uint32_t n) { RequireDigest(sha3(n), "StrToSHA3", ""); }},
    };
    // The first value past each enumeration, then the edges of the sign.
    const std::pair<std::uint32_t, const char*> beyond[] = {
        {0x7FFFFFFF, "2147483647"}, {0x80000000, "-2147483648"}, {0xFFFFFFFF, "-1"}};
    const auto expect = [](const Call& c, std::uint32_t ordinal, const char* text) {
        ExpectError([&] { c.call(ordinal); }, "Exception", std::string(c.before) + text + c.after);
    };
    for (const Call& c : sha2Calls) {
        expect(c, 6, "6");
        for (const auto& [ordinal, text] : beyond) expect(c, ordinal, text);
    }
    for (const Call& c : sha3Calls) {
        expect(c, 11, "11");
        for (const auto& [ordinal, text] : beyond) expect(c, ordinal, text);
    }
}

TEST(Catalogue, HashBitsOfAVariableLengthDigestAreWholeBytes) {
    ExpectError([] { RequireHashBits(*FindDigest("shake128"), 12, "AddSHA3"); }, "Exception",
                "AddSHA3: HashBits must be divisible by 8.");
    EXPECT_NO_THROW(RequireHashBits(*FindDigest("sha3-256"), 12, "AddSHA3"));
    EXPECT_NO_THROW(RequireHashBits(*FindDigest("keccak"), 0, "AddSHA3"));
}

}  // namespace
