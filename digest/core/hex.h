// Hexadecimal text of digests, written and parsed by the same rules in every
// digest unit: upper-case digits out, either case in, the text read as
// right-aligned and converted group by group.
#pragma once

#include "digest/cxx20.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "digest/export.h"

namespace digest {

// Two upper-case digits per byte, high nibble first, no separator.
DIGEST_API std::string BytesToHex(const std::uint8_t* bytes, std::size_t count);

// Parses `text` into `fullDigits / 2` bytes at `out`.
//  - The text is fitted to `digits` characters: a shorter one is padded on the
//    left with "0", a longer one keeps only its last `digits` characters.
//  - It is then padded on the right with "0" up to `fullDigits` characters.
//  - Each group of `groupDigits` characters must be hexadecimal digits; its
//    value is stored most significant byte first. A bad group raises
//    EConvertError with the message `"$<group>" is an invalid integer`.
// Nothing is written to `out` unless the whole text parses.
DIGEST_API void ParseHexGroups(const std::string& text, std::size_t digits, std::size_t fullDigits,
                    std::size_t groupDigits, std::uint8_t* out);

}  // namespace digest
