// A set of digests of the suite and the values it gives: what the one-pass
// digests (multi.h) and the many-message digests (lanes.h) take and return.
//
//   digest::TMultiSet set;
//   set.AddMD5().AddSHA2(digest::TSHA2HashSize::sha256);
//   const digest::TMultiHash all = digest::FileMulti(set, "image.iso");
//   std::string md5 = digest::MultiToStr(all[0]);
#pragma once

#include "digest/cxx20.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "digest/blake2.h"
#include "digest/blake3.h"
#include "digest/catalogue.h"
#include "digest/checksums.h"
#include "digest/export.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"
#include "digest/sm3.h"

namespace digest {

// One digest of a set: its catalogue row (its unit and the size within the
// unit are the row's) and, for a variable-length digest, the HashBits given
// (the output length of Keccak_b, SHAKE128 and SHAKE256; 0 for the others).
struct TMultiRequest {
    const TDigestInfo* Digest = nullptr;
    std::uint32_t HashBits = 0;

    bool operator==(const TMultiRequest&) const = default;
};

// The digests wanted of one message, in the order they are added; a digest
// may be asked for more than once. Each Add checks its arguments as the
// unit's own entry points do: an unknown size or a HashBits that is not a
// multiple of 8 (for the variable-length sponges) raises Exception.
class DIGEST_API TMultiSet {
public:
    TMultiSet& AddMD5();
    TMultiSet& AddSHA1();
    TMultiSet& AddSHA2(TSHA2HashSize HashSize);
    TMultiSet& AddSHA3(TKeccakHashSize HashSize, std::uint32_t HashBits);
    // The digest of a catalogue row (a copy of a row stands for the
    // catalogue's row of its name; a row of no such name raises Exception);
    // HashBits as AddSHA3 takes it (ignored by a fixed-length digest).
    TMultiSet& Add(const TDigestInfo& Digest, std::uint32_t HashBits);

    // The nineteen digests in multidigest's order: MD5, SHA-1, the SHA-2
    // sizes and the SHA-3 family in the orders of their enumerations, the
    // variable-length ones `HashBits` long.
    static TMultiSet All(std::uint32_t HashBits);

    const std::vector<TMultiRequest>& Requests() const noexcept { return requests_; }

private:
    std::vector<TMultiRequest> requests_;
};

// A digest as its unit gives it (a checksum as TChecksumValue).
using TMultiValue = std::variant<TMD5Hash, TSHA1Hash, TSHA2Hash, TKeccakHash, TSM3Hash, TBLAKE2Hash, TBLAKE3Hash,
                                 TChecksumValue>;
// One value per request of the set, in the set's order.
using TMultiHash = std::vector<TMultiValue>;

// The text of a value, by its unit's ToStr.
DIGEST_API std::string MultiToStr(const TMultiValue& Value);
// The digest's bytes, in the order its text shows them (the output of a
// variable-length digest as long as it was asked for).
DIGEST_API std::vector<std::uint8_t> MultiBytes(const TMultiValue& Value);

}  // namespace digest
