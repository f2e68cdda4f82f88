/*
 * Turns digest bytes into lowercase hexadecimal or padded Base64 and back, and appends whole
 * output lines to a caller's buffer. Hexadecimal of either case is read back, while Base64 is
 * accepted only when encoding its bytes again gives exactly the same text. Names are escaped with
 * backslashes where the line format asks for it. QuoteName first scans a name once to decide
 * whether it stays bare, goes in double quotes or needs single quotes. Only in the last case does
 * a second pass build the text, switching to $'...' pieces for bytes that cannot be shown.
 */
#include "digestsum/lines.h"

#include <cstdio>

namespace digestsum {

namespace {

// The standard Base64 alphabet: a value's index is its digit, and Base64Value searches it for the
// reverse. '=' is not in it.
constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value 0 to 15 of a hexadecimal digit of either case, or -1 for any other byte, which makes
// FromHex refuse the whole text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A linear search of the 64 digits; '=' gives -1, so FromBase64 turns padding into zero before
// calling this.
int Base64Value(char c) {
    for (int i = 0; i < 64; ++i) {
        if (kBase64Digits[i] == c) return i;
    }
    return -1;
}

// Padded Base64 when the format asks for it, else lowercase hexadecimal; nothing else of the
// format matters here.
void AppendText(std::string& out, const TLineFormat& format, const std::vector<unsigned char>& digest) {
    if (format.Base64) out += Base64(digest);
    else out += Hex(digest);
}

// The name of an escaped line: each backslash, newline and carriage return
// as a backslash and a letter.
void AppendEscaped(std::string& out, std::string_view name) {
    // Doubling the backslash keeps an escaped name unambiguous: a name holding a backslash and an
    // 'n' becomes "\\\\n", a newline becomes "\\n".
    for (const char c : name) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
}

// Characters shown bare anywhere in a name, and two that are bare except
// at its start (a shell would take them for a home folder or a comment).
bool Plain(unsigned char c, bool first) {
    // ASCII letters and digits only; bytes from 0x80 up never reach here, as QuoteName handles
    // them before calling.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // "x~" and "a#b" stay bare, but "~x" and "#x" need quotes.
    if (c == '#' || c == '~') return !first;
    // Any other printable ASCII, such as a space, a quote, '*', '$' or '&', makes the name need
    // quotes.
    return std::string_view("%+,-./@]_{}").find(static_cast<char>(c)) != std::string_view::npos;
}

// The length of the valid UTF-8 sequence of a character of two or more bytes
// at `at`, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    // Keeps only the payload bits of the lead byte. Leads 0xC0 and 0xC1 could start only overlong
    // two-byte forms, and 0xF5 and above only values past U+10FFFF, so they give 0. Example: lead
    // 0xC3 gives length 2 and code 3.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
    else return 0;
    // A sequence cut off by the end of the text gives 0 rather than reading past the end.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        // Each following byte must be 10xxxxxx, and its low six bits are shifted in: C3 A9 gives 3
        // << 6 | 0x29 = 0xE9.
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    // Two-byte overlong forms are already shut out by the lead range, so only three- and four-byte
    // ones are tested. E0 80 80 decodes to 0 and is refused.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // C1 controls are not shown.
    if (overlong || surrogate || code > 0x10FFFF || (code >= 0x80 && code < 0xA0)) return 0;
    // The caller skips length - 1 further bytes and keeps the sequence as it is.
    return length;
}

// A byte for a $'...' piece: its C letter escape where one exists, else three octal digits. 0x1B
// gives "\\033" and 0xFF gives "\\377".
std::string Escape(unsigned char c) {
    switch (c) {
        case '\a': return "\\a";
        case '\b': return "\\b";
        case '\f': return "\\f";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        case '\v': return "\\v";
        default: {
            char text[8];
            // A backslash, at most three octal digits (a byte is at most 0377) and the NUL fit the
            // eight bytes.
            std::snprintf(text, sizeof text, "\\%03o", c);
            return text;
        }
    }
}

}  // namespace

void AppendDigestLine(std::string& out, const TLineFormat& format, const std::string& tag,
                      const std::vector<unsigned char>& digest, const std::string& name) {
    // With Zero the line ends in NUL, so names go out as they are whatever they hold. Otherwise
    // one newline, carriage return or backslash anywhere escapes the whole name.
    const bool escaped = !format.Zero && name.find_first_of("\n\r\\") != std::string::npos;
    // The marking backslash opens the line, before the tag or the digest.
    if (escaped) out += '\\';
    const auto appendName = [&] {
        if (escaped) AppendEscaped(out, name);
        else out += name;
    };
    if (format.Tagged) {
        out.append(tag).append(" (");
        appendName();
        out += ") = ";
        AppendText(out, format, digest);
    } else {
        AppendText(out, format, digest);
        out += ' ';
        // With the default Marker ' ', the space before it gives the two spaces of "HEX  NAME";
        // with '*' the line reads "HEX *NAME".
        out += format.Marker;
        appendName();
    }
    out += format.Zero ? '\0' : '\n';
}

// The text arrives formatted by the caller. Only a space and the name are added, with no escaping
// even when zero is false.
void AppendToolLine(std::string& out, bool zero, const std::string& text, const std::optional<std::string>& name) {
    out += text;
    if (name) out.append(1, ' ').append(*name);
    out += zero ? '\0' : '\n';
}

// Unlike AppendDigestLine, only a newline sets off escaping: "a\\b" or a name holding a carriage
// return is written bare. Once escaping is on, backslashes and carriage returns are escaped too.
// The result line always ends in '\n', never NUL.
void AppendCheckResult(std::string& out, const std::string& name, const char* result) {
    if (name.find('\n') != std::string::npos) {
        out += '\\';
        AppendEscaped(out, name);
    } else {
        out += name;
    }
    out.append(": ").append(result).append(1, '\n');
}

// High nibble first, two lowercase digits per byte, so 0xA5 gives "a5"; no bytes give an empty
// string.
std::string Hex(const std::vector<unsigned char>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
    std::string text;
    // Each group of up to three bytes becomes four characters, a missing byte counting as zero and
    // its place written '='. One byte 0x4D gives group 0x4D0000 and "TQ==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = bytes[i] << 16;
        if (left > 1) group |= bytes[i + 1] << 8;
        if (left > 2) group |= bytes[i + 2];
        text += kBase64Digits[group >> 18 & 63];
        text += kBase64Digits[group >> 12 & 63];
        text += left > 1 ? kBase64Digits[group >> 6 & 63] : '=';
        text += left > 2 ? kBase64Digits[group & 63] : '=';
    }
    return text;
}

// Empty or odd-length text is refused so every byte has two digits. The byte count is not checked
// against any digest size here.
std::optional<std::vector<unsigned char>> FromHex(std::string_view text) {
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return bytes;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text, std::size_t bytes) {
    // The padded length for `bytes`: 32 bytes need (34 / 3) * 4 = 44 characters, and 1 byte needs
    // 4. A count of zero is refused.
    if (bytes == 0 || text.size() != (bytes + 2) / 3 * 4) return std::nullopt;
    std::vector<unsigned char> decoded;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            // '=' counts as zero wherever it stands; the check after the loop refuses it in any
            // place Base64 would not write it.
            const int value = text[i + j] == '=' ? 0 : Base64Value(text[i + j]);
            if (value < 0) return std::nullopt;
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        // Stopping at `bytes` drops the zero bytes that padding puts in the last group.
        for (std::size_t j = 0; j < 3 && decoded.size() < bytes; ++j) {
            decoded.push_back(static_cast<unsigned char>(group >> (16 - 8 * j)));
        }
    }
    // The text must be the one Base64 writes: its padding and unused bits
    // exactly as there.
    if (Base64(decoded) != text) return std::nullopt;
    return decoded;
}

std::string QuoteName(std::string_view name) {
    // An empty name is never bare: it falls through to the single quotes and comes out as ''.
    bool plain = !name.empty();
    bool shown = true;  // every character can stand inside quotes
    bool singleQuote = false;
    bool doubleSpecial = false;  // a character special inside double quotes
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A valid multi-byte sequence leaves `plain` as it was, so "é.txt" stays bare; an invalid
        // byte forces $'...' escaping.
        if (c >= 0x80) {
            const std::size_t length = Utf8Length(name, i);
            if (length == 0) plain = shown = false;
            else i += length - 1;
            continue;
        }
        // Control characters and DEL can be shown neither bare nor inside quotes.
        if (c < 0x20 || c == 0x7F) plain = shown = false;
        else if (!Plain(c, i == 0)) plain = false;
        if (c == '\'') singleQuote = true;
        if (c == '"' || c == '$' || c == '`' || c == '\\' || c == '!') doubleSpecial = true;
    }
    if (plain) return std::string(name);
    // Double quotes are used only when every character can be shown, a single quote is present and
    // nothing would be special inside them: it's gives "it's".
    if (shown && singleQuote && !doubleSpecial) return std::string(1, '"').append(name).append(1, '"');
    // Single quotes, a single quote inside as '\'', and characters that
    // cannot be shown as $'...' pieces between the quoted ones.
    enum { kSingle, kDollar } state = kSingle;
    std::string quoted = "'";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const std::size_t length = c >= 0x80 ? Utf8Length(name, i) : 0;
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && length == 0)) {
            // Entering a run of unshowable bytes closes the single quotes and opens a $' piece:
            // "a\nb" becomes 'a'$'\n''b'.
            if (state == kSingle) quoted += "'$'";
            state = kDollar;
            quoted += Escape(c);
            continue;
        }
        // Leaving a $' piece closes it and opens a new single-quoted one.
        if (state == kDollar) quoted += "''";
        state = kSingle;
        if (c == '\'') {
            // The quote closes the single quotes, adds an escaped quote and opens new ones: "it's
            // $x" gives 'it'\''s $x'.
            quoted += "'\\''";
        } else if (length > 0) {
            quoted.append(name.substr(i, length));
            i += length - 1;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    // When the name ends in a run of unshowable bytes, this closes the $' piece: "a\n" gives
    // 'a'$'\n'.
    quoted += "'";
    return quoted;
}

}  // namespace digestsum
