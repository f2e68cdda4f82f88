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
        std::string ours = MultiToStr(MemoryMulti(set, message.data(), message.size())[0]);
        for (char& c : ours) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(ours.size() * 4, row.DefaultBits);
        // The original Keccak variants are new in OpenSSL (3.2); where it
        // lacks them, the vector tests of the unit cover them.
        if (row.OpenSSLName.empty() || !EVP_get_digestbyname(std::string(row.OpenSSLName).c_str())) continue;
        const std::string name(row.OpenSSLName);
        EXPECT_EQ(ours, row.Variable() ? OpenSslXofHex(name, message, row.DefaultBits / 8)
                                       : OpenSslHex(name, message));
    }
}

TEST(Catalogue, SpongeRowsCarryTheRatesOfTheUnit) {
    for (const TDigestInfo& row : DigestCatalogue()) {
        if (row.Unit != TDigestUnit::SHA3) continue;
        EXPECT_EQ(row.BlockSize, GetBlockSize(row.SHA3Size)) << row.Name;
    }
}

TEST(Catalogue, NamesAndTagsAreUniqueAndFound) {
    std::set<std::string_view> names, tags;
    for (const TDigestInfo& row : DigestCatalogue()) {
        EXPECT_TRUE(names.insert(row.Name).second) << row.Name;
        EXPECT_TRUE(tags.insert(row.Tag).second) << row.Tag;
        EXPECT_EQ(FindDigest(row.Name), &row);
    }
    EXPECT_EQ(names.size(), 19u);
    EXPECT_EQ(FindDigest("SHA256"), nullptr);
    EXPECT_EQ(FindDigest("sha2"), nullptr);
    EXPECT_EQ(FindDigest(""), nullptr);
}

TEST(Catalogue, UnknownSizesAndLengthsRaiseTheUnitsTexts) {
    struct Case {
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[] { RequireDigest(static_cast<TSHA2HashSize>(6), "AddSHA2"); }, "AddSHA2: Unknown hash size (6)"},
        {[] { RequireDigest(static_cast<TSHA2HashSize>(0xFFFFFFFFu), "X"); }, "X: Unknown hash size (-1)"},
        {[] { RequireDigest(static_cast<TKeccakHashSize>(11), "AddSHA3"); }, "AddSHA3: Unknown hash size (11)."},
        {[] { RequireDigest(static_cast<TKeccakHashSize>(11), "StrToSHA3", ""); }, "StrToSHA3: Unknown hash size (11)"},
        {[] { RequireHashBits(*FindDigest("shake128"), 12, "AddSHA3"); }, "AddSHA3: HashBits must be divisible by 8."},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    EXPECT_NO_THROW(RequireHashBits(*FindDigest("sha3-256"), 12, "AddSHA3"));
    EXPECT_NO_THROW(RequireHashBits(*FindDigest("keccak"), 0, "AddSHA3"));
}

}  // namespace
