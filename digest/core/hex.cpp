/*
 * Writes bytes as upper-case hexadecimal digits and parses hexadecimal text back into bytes. Each
 * group of digits is checked before it is converted, and the output is written only once the whole
 * text parses.
 */
#include "digest/core/hex.h"

#include <vector>

#include "digest/errors.h"

namespace digest {

namespace {

// Indexed by a nibble from 0 to 15, it gives that nibble's upper-case digit.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Both cases are accepted; -1 marks any other character, and that is the value ParseHexGroups
// tests for.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Zero bytes give an empty string. For example, 0xA5 gives 'A' from the high nibble and '5' from
// the low one.
std::string BytesToHex(const std::uint8_t* bytes, std::size_t count) {
    std::string text(count * 2, '0');
    for (std::size_t i = 0; i < count; ++i) {
        text[2 * i] = kHexDigits[bytes[i] >> 4];
        text[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
    }
    return text;
}

void ParseHexGroups(const std::string& text, std::size_t digits, std::size_t fullDigits,
                    std::size_t groupDigits, std::uint8_t* out) {
    // With digits 4, "ABC" becomes "0ABC" and "12345" keeps "2345".
    std::string fitted = text.size() >= digits
                             ? text.substr(text.size() - digits)
                             : std::string(digits - text.size(), '0') + text;
    fitted.resize(fullDigits, '0');

    // Results collect in a scratch vector and reach out only at the end, so a bad group leaves out
    // untouched.
    std::vector<std::uint8_t> bytes(fullDigits / 2);
    for (std::size_t start = 0; start < fullDigits; start += groupDigits) {
        for (std::size_t i = start; i < start + groupDigits; ++i) {
            // The whole group is checked before any of its pairs is converted, and the message
            // quotes the fitted group, padding included.
            if (DigitValue(fitted[i]) < 0) {
                throw EConvertError("\"$" + fitted.substr(start, groupDigits) +
                                    "\" is an invalid integer");
            }
        }
        for (std::size_t i = start; i < start + groupDigits; i += 2) {
            // Each pair of digits makes the byte at index i / 2, so with the callers' groups of 2
            // digits the bytes follow the text's order.
            bytes[i / 2] = static_cast<std::uint8_t>(DigitValue(fitted[i]) << 4 |
                                                     DigitValue(fitted[i + 1]));
        }
    }
    std::copy(bytes.begin(), bytes.end(), out);
}

}  // namespace digest
