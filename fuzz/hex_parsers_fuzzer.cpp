// Hex parser target: random text through StrToXXX, TryStrToXXX and
// StrToXXXDef of all four units, for every SHA-2 size and every Keccak
// variant. Nothing may crash; TryStrToXXX never throws; the three parsers
// agree with each other and with a model of the text rules (the text is read
// right-aligned in a window of the digest's length, which must hold only
// hexadecimal digits); a refused text raises EConvertError naming the first
// group of digits that is not a number, as the unit converts the window
// group by group; and the text XXXToStr writes of the parsed digest is the
// window in upper case, so it parses back to the same digest.
//
// Input layout: one byte picks the unit and size, the rest is the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "digest/errors.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"

namespace {

using digest::TKeccakHashSize;
using digest::TSHA2HashSize;

[[noreturn]] void Fail(const char* what, const std::string& text, const std::string& detail = "") {
    std::fprintf(stderr, "%s\n  text: \"%s\" (%zu bytes)\n  %s\n", what, text.c_str(), text.size(), detail.c_str());
    std::abort();
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The text as the parsers read it: `digits` characters, right-aligned,
// padded on the left with "0" or cut to its last `digits` characters.
std::string Window(const std::string& text, std::size_t digits) {
    if (text.size() >= digits) return text.substr(text.size() - digits);
    return std::string(digits - text.size(), '0') + text;
}

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// The model's verdict: the parsed digest's text, or nothing when the text
// must not parse.
std::optional<std::string> ModelText(const std::string& text, std::size_t digits) {
    const std::string window = Window(text, digits);
    for (char c : window) {
        if (!IsHexDigit(c)) return std::nullopt;
    }
    return Upper(window);
}

// How a unit converts its text: the window of `digits` characters (see
// Window), extended on the right with "0" to `fullDigits`, then converted
// in groups of `groupDigits` from the left. MD5 and the Keccak family take
// pairs; SHA-1 8-digit groups, one per word; SHA-2 one group per word of 8
// or 16 digits, eight words always, the words beyond the digest from the
// zeros added on the right.
struct Groups {
    std::size_t digits;
    std::size_t fullDigits;
    std::size_t groupDigits;
};

// The first group that is not all hexadecimal digits; empty if none.
std::string BadGroup(const std::string& text, const Groups& groups) {
    std::string full = Window(text, groups.digits);
    full.resize(groups.fullDigits, '0');
    for (std::size_t start = 0; start < full.size(); start += groups.groupDigits) {
        const std::string group = full.substr(start, groups.groupDigits);
        for (char c : group) {
            if (!IsHexDigit(c)) return group;
        }
    }
    return "";
}

// A failed parse raises EConvertError with the first offending group, "$"
// in front, in double quotes, followed by " is an invalid integer".
void ExpectConvertError(const digest::Exception& error, const std::string& text, const Groups& groups) {
    const std::string expected = "\"$" + BadGroup(text, groups) + "\" is an invalid integer";
    if (std::string(error.ClassName()) != "EConvertError" || error.Message() != expected) {
        Fail("unexpected parse error", text,
             std::string(error.ClassName()) + ": " + error.Message() + "\n  expected EConvertError: " + expected);
    }
}

// Checks the three parsers of one unit and size against the model.
//   parse(text) -> digest (may raise), tryParse(text, digest&) -> bool,
//   parseDef(text, default) -> digest, toStr(digest), same(a, b),
//   def: the default for StrToDef and the starting value of TryStrTo's
//   target; leftAlone(target): what TryStrTo must leave after a failure.
template <class Parse, class TryParse, class ParseDef, class ToStr, class Same, class Hash, class LeftAlone>
void CheckParsers(const std::string& text, const Groups& groups, Parse parse, TryParse tryParse, ParseDef parseDef,
                  ToStr toStr, Same same, const Hash& def, LeftAlone leftAlone) {
    const std::optional<std::string> model = ModelText(text, groups.digits);

    bool parsed = false;
    Hash hash{};
    try {
        hash = parse(text);
        parsed = true;
    } catch (const digest::Exception& error) {
        ExpectConvertError(error, text, groups);
    }
    if (parsed != model.has_value()) Fail(parsed ? "parsed a bad text" : "refused a good text", text);
    if (parsed && toStr(hash) != *model) Fail("text of the parsed digest", text, toStr(hash) + " != " + *model);

    // TryStrToXXX never throws, agrees, and leaves its target alone on failure.
    Hash tried = def;
    bool ok = false;
    try {
        ok = tryParse(text, tried);
    } catch (...) {
        Fail("TryStrTo raised", text);
    }
    if (ok != parsed) Fail("TryStrTo disagrees with StrTo", text);
    if (ok && !same(tried, hash)) Fail("TryStrTo gave another digest", text);
    if (!ok && !leftAlone(tried)) Fail("TryStrTo changed its target on failure", text);

    Hash withDefault{};
    try {
        withDefault = parseDef(text, def);
    } catch (...) {
        Fail("StrToDef raised", text);
    }
    if (!same(withDefault, parsed ? hash : def)) Fail("StrToDef gave the wrong digest", text);

    // Round trip: the written text parses back to the same digest.
    if (parsed) {
        const std::string written = toStr(hash);
        Hash again{};
        if (!tryParse(written, again) || !same(again, hash)) Fail("round trip", text, written);
    }
}

void CheckMD5(const std::string& text) {
    digest::TMD5Hash def{{1, 2, 3, 4}};
    CheckParsers(
        text, {32, 32, 2}, [](const std::string& t) { return digest::StrToMD5(t); },
        [](const std::string& t, digest::TMD5Hash& h) { return digest::TryStrToMD5(t, h); },
        [](const std::string& t, const digest::TMD5Hash& d) { return digest::StrToMD5Def(t, d); },
        [](const digest::TMD5Hash& h) { return digest::MD5ToStr(h); },
        [](const digest::TMD5Hash& a, const digest::TMD5Hash& b) { return digest::SameMD5(a, b); }, def,
        [&def](const digest::TMD5Hash& h) { return h.Words == def.Words; });
}

void CheckSHA1(const std::string& text) {
    digest::TSHA1Hash def{{1, 2, 3, 4, 5}};
    CheckParsers(
        text, {40, 40, 8}, [](const std::string& t) { return digest::StrToSHA1(t); },
        [](const std::string& t, digest::TSHA1Hash& h) { return digest::TryStrToSHA1(t, h); },
        [](const std::string& t, const digest::TSHA1Hash& d) { return digest::StrToSHA1Def(t, d); },
        [](const digest::TSHA1Hash& h) { return digest::SHA1ToStr(h); },
        [](const digest::TSHA1Hash& a, const digest::TSHA1Hash& b) { return digest::SameSHA1(a, b); }, def,
        [&def](const digest::TSHA1Hash& h) { return h.Words == def.Words; });
}

// The digits of a SHA-2 size, and of one of its words.
std::size_t SHA2Digits(TSHA2HashSize size) {
    switch (size) {
        case TSHA2HashSize::sha224:
        case TSHA2HashSize::sha512_224: return 56;
        case TSHA2HashSize::sha256:
        case TSHA2HashSize::sha512_256: return 64;
        case TSHA2HashSize::sha384: return 96;
        case TSHA2HashSize::sha512: return 128;
    }
    std::abort();
}

std::size_t SHA2WordDigits(TSHA2HashSize size) {
    return size == TSHA2HashSize::sha224 || size == TSHA2HashSize::sha256 ? 8 : 16;
}

void CheckSHA2(TSHA2HashSize size, const std::string& text) {
    digest::TSHA2Hash def = digest::StrToSHA2(size, std::string(SHA2Digits(size), 'F'));
    CheckParsers(
        text, {SHA2Digits(size), 8 * SHA2WordDigits(size), SHA2WordDigits(size)},
        [size](const std::string& t) { return digest::StrToSHA2(size, t); },
        [size](const std::string& t, digest::TSHA2Hash& h) { return digest::TryStrToSHA2(size, t, h); },
        [size](const std::string& t, const digest::TSHA2Hash& d) { return digest::StrToSHA2Def(size, t, d); },
        [](const digest::TSHA2Hash& h) { return digest::SHA2ToStr(h); },
        [](const digest::TSHA2Hash& a, const digest::TSHA2Hash& b) { return digest::SameSHA2(a, b); }, def,
        [&def](const digest::TSHA2Hash& h) { return h.HashSize == def.HashSize && h.Hash512.Words == def.Hash512.Words; });
}

std::size_t SHA3Digits(TKeccakHashSize size, const std::string& text) {
    switch (size) {
        case TKeccakHashSize::Keccak224:
        case TKeccakHashSize::SHA3_224: return 56;
        case TKeccakHashSize::Keccak256:
        case TKeccakHashSize::SHA3_256: return 64;
        case TKeccakHashSize::Keccak384:
        case TKeccakHashSize::SHA3_384: return 96;
        case TKeccakHashSize::Keccak512:
        case TKeccakHashSize::SHA3_512: return 128;
        default: return text.size() / 2 * 2;  // Keccak_b, SHAKE128, SHAKE256
    }
}

void CheckSHA3(TKeccakHashSize size, const std::string& text) {
    const digest::TKeccakHash def = digest::StrToSHA3(TKeccakHashSize::SHAKE256, "0123456789");
    const std::size_t digits = SHA3Digits(size, text);
    CheckParsers(
        text, {digits, digits, 2}, [size](const std::string& t) { return digest::StrToSHA3(size, t); },
        [size](const std::string& t, digest::TKeccakHash& h) { return digest::TryStrToSHA3(size, t, h); },
        [size](const std::string& t, const digest::TKeccakHash& d) { return digest::StrToSHA3Def(size, t, d); },
        [](const digest::TKeccakHash& h) { return digest::SHA3ToStr(h); },
        [](const digest::TKeccakHash& a, const digest::TKeccakHash& b) { return digest::SameSHA3(a, b); }, def,
        [](const digest::TKeccakHash& h) { return h.HashBits == 0 && h.Data.empty(); });

    // A variable-length digest parsed from an empty window has no bytes; a
    // variant's bit length is fixed by the variant or by the text.
    digest::TKeccakHash hash;
    if (digest::TryStrToSHA3(size, text, hash) && hash.HashBits != SHA3Digits(size, text) * 4) {
        Fail("HashBits of the parsed digest", text, std::to_string(hash.HashBits));
    }
}

// Unknown Keccak variants: TryStrToSHA3 reports false and StrToSHA3Def
// returns its default, whatever the text.
void CheckUnknownSHA3(std::uint32_t ordinal, const std::string& text) {
    const auto size = static_cast<TKeccakHashSize>(ordinal);
    digest::TKeccakHash hash;
    bool ok = true;
    try {
        ok = digest::TryStrToSHA3(size, text, hash);
    } catch (...) {
        Fail("TryStrToSHA3 raised for an unknown variant", text);
    }
    if (ok || hash.HashBits != 0 || !hash.Data.empty()) Fail("TryStrToSHA3 accepted an unknown variant", text);
    const digest::TKeccakHash def = digest::StrToSHA3(TKeccakHashSize::SHAKE128, "abcd");
    if (!digest::SameSHA3(digest::StrToSHA3Def(size, text, def), def)) Fail("StrToSHA3Def, unknown variant", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // 0 MD5, 1 SHA-1, 2..7 SHA-2, 8..18 Keccak family, 19 an unknown variant.
    const unsigned unit = choice % 20;
    if (unit == 0) {
        CheckMD5(text);
    } else if (unit == 1) {
        CheckSHA1(text);
    } else if (unit <= 7) {
        CheckSHA2(static_cast<TSHA2HashSize>(unit - 2), text);
    } else if (unit <= 18) {
        CheckSHA3(static_cast<TKeccakHashSize>(unit - 8), text);
    } else {
        CheckUnknownSHA3(11 + choice / 20, text);
    }
    return 0;
}
