// The lines digestsum writes: digest lines (GNU or BSD style, hexadecimal or
// base64, newline- or NUL-ended), the results of check mode, and the names
// in messages on standard error quoted as coreutils quotes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace digestsum {

struct TLineFormat {
    bool Tagged = false;
    char Marker = ' ';
    bool Zero = false;
    bool Base64 = false;
};

// "HEX  NAME" or "TAG (NAME) = HEX" appended to `out`, the line ended by
// '\n' or '\0'. Without Zero a name holding a newline, a carriage return or
// a backslash is escaped as md5sum escapes it: the line starts with a
// backslash, and the name has "\\\\", "\\n" and "\\r" for them.
void AppendDigestLine(std::string& out, const TLineFormat& format, const std::string& tag,
                      const std::vector<unsigned char>& digest, const std::string& name);

// A checksum's line as cksum and sum write it appended to `out`: the text
// its tool shows ("1219131554 3", "16556     1"), then a space and the name
// when there is one (none for standard input read because no file was
// given), ended by '\n' or '\0'. The name is written as it is, newlines
// and all, as cksum 9.1 writes it.
void AppendToolLine(std::string& out, bool zero, const std::string& text, const std::optional<std::string>& name);

// "NAME: RESULT" appended to `out`. As md5sum -c writes it, a name holding a
// newline is escaped (with its backslashes and carriage returns); any other
// is written as it is.
void AppendCheckResult(std::string& out, const std::string& name, const char* result);

// Digest bytes as text and back.
std::string Hex(const std::vector<unsigned char>& bytes);
std::string Base64(const std::vector<unsigned char>& bytes);
// Hexadecimal text of either case, or nothing.
std::optional<std::vector<unsigned char>> FromHex(std::string_view text);
// Base64 text (padded) of exactly `bytes` bytes, or nothing.
std::optional<std::vector<unsigned char>> FromBase64(std::string_view text, std::size_t bytes);

// A name as coreutils shows it in a message: as it is when no character
// needs quoting, else in single quotes (double quotes when it holds a single
// quote and nothing special to a shell inside double quotes), characters
// that cannot be shown as $'\n' or $'\ooo' outside the quotes. Characters
// of valid UTF-8 sequences are shown, as in a UTF-8 locale.
std::string QuoteName(std::string_view name);

}  // namespace digestsum
