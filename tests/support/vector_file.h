// One strict loader for the known-answer files in tests/vectors: records of
// "Key = value" lines ("key:<tab>value" in the BLAKE2 authors' files),
// "[Name = value]" parameter lines that apply to the records after them, "#"
// comments and blank lines; and a small strict reader of JSON files (the
// BLAKE3 authors' vectors).
#pragma once

#include <cstddef>
#include <cstdint>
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
// `separator` parts a key from its value.
std::vector<VectorRecord> LoadVectorFile(const std::string& relativePath, char separator = '=');

// A JSON value: an object, an array, a string or a whole number that is not
// negative (all that the vector files use). Reading a member of the wrong
// kind, or one that is missing, throws.
struct JsonValue {
    enum class Kind { Object, Array, String, Number } kind = Kind::Object;
    std::map<std::string, JsonValue> members;
    std::vector<JsonValue> items;
    std::string text;
    std::uint64_t number = 0;

    const JsonValue& at(const std::string& member) const;
    const std::vector<JsonValue>& Items() const;
    const std::string& Text() const;
    std::uint64_t Number() const;
};

// Reads tests/vectors/<relativePath> as one JSON value; anything else
// (escapes other than \" and \\, fractions, literals, text after the
// value) fails the test run.
JsonValue LoadJsonFile(const std::string& relativePath);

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
