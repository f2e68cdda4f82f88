// One strict loader for the known-answer files in tests/vectors: records of
// "Key = value" lines, "[Name = value]" parameter lines that apply to the
// records after them, "#" comments and blank lines.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct VectorRecord {
    std::map<std::string, std::string> fields;  // Key -> value
    std::map<std::string, std::string> params;  // bracketed parameters in force
    int line = 0;                               // where the record starts

    const std::string& at(const std::string& key) const;
};

// Reads tests/vectors/<relativePath>; a malformed line fails the test run.
std::vector<VectorRecord> LoadVectorFile(const std::string& relativePath);

// A line of a file of whitespace-separated columns ("ALGORITHM MESSAGE
// VALUE"), with "#" comments and blank lines.
struct ColumnLine {
    std::vector<std::string> columns;
    int line = 0;
};

// Reads tests/vectors/<relativePath> as lines of exactly `columns` columns;
// any other line fails the test run.
std::vector<ColumnLine> LoadColumnFile(const std::string& relativePath, std::size_t columns);

std::string HexToBytes(const std::string& hex);
// Lower-case hexadecimal text of raw bytes.
std::string BytesToLowerHex(const void* bytes, std::size_t count);
std::string ToLower(std::string text);

}  // namespace testing_support
