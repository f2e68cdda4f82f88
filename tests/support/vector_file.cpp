/*
 * Parses the known-answer files under TEST_VECTOR_DIR into records, lines of columns or a JSON
 * tree, and offers hex and case helpers for comparing digests. Each loader joins the directory
 * with the relative path and opens the file. On the first problem it throws std::runtime_error
 * naming the path, and the line or byte offset, so a bad file stops the test run instead of being
 * skipped. LoadVectorFile carries bracketed parameters forward and copies them into each record
 * when its first field arrives. JsonReader walks the text once with a single offset, and each
 * JsonValue accessor checks the kind before returning a member.
 */
#include "support/vector_file.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so CRLF files parse like LF ones; text
// made only of those characters gives the empty string. For "  ab \r", first is 2 and last is 3,
// so the substring of length 2 is "ab".
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The "path:line: why" form points the reader straight at the offending line of the vector file.
[[noreturn]] void Malformed(const std::string& path, int line, const std::string& why) {
    throw std::runtime_error(path + ":" + std::to_string(line) + ": " + why);
}

}  // namespace

// A missing key throws, naming the record's first line, rather than yielding an empty value that
// could pass as a real one.
const std::string& VectorRecord::at(const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end()) {
        throw std::runtime_error("record at line " + std::to_string(line) + " has no " + key);
    }
    return it->second;
}

std::vector<VectorRecord> LoadVectorFile(const std::string& relativePath, char separator) {
    const std::string path = std::string(TEST_VECTOR_DIR) + "/" + relativePath;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);

    std::vector<VectorRecord> records;
    std::map<std::string, std::string> params;
    VectorRecord current;
    // Emits the record being built only if it has a field, then starts a fresh one; blank lines,
    // parameter lines, a repeated key and end of file all end a record this way, so runs of them
    // add no empty records.
    auto flush = [&] {
        if (!current.fields.empty()) records.push_back(current);
        current = VectorRecord{};
    };

    std::string raw;
    // number counts every physical line from 1, comments and blank lines included, so reported
    // lines match the file.
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string line = Trim(raw);
        if (line.empty()) {
            flush();
            continue;
        }
        // A comment line is skipped without ending the record, so a comment between two fields
        // keeps them in one record.
        if (line[0] == '#') continue;
        // A bracketed line first ends the current record, so it applies only to records after it;
        // "[L = 20]" sets L to "20", "[SHA-1]" with no '=' stores SHA-1 with an empty value, and a
        // parameter keeps its value until the same name is set again.
        if (line.front() == '[') {
            if (line.back() != ']') Malformed(path, number, "unclosed parameter line");
            flush();
            const std::string inner = line.substr(1, line.size() - 2);
            const auto eq = inner.find('=');
            if (eq == std::string::npos) {
                params[Trim(inner)] = "";
            } else {
                params[Trim(inner.substr(0, eq))] = Trim(inner.substr(eq + 1));
            }
            continue;
        }
        // Only the first separator splits, so a value may itself contain the separator; a line
        // starting with the separator gives an empty key.
        const auto eq = line.find(separator);
        if (eq == std::string::npos) Malformed(path, number, std::string("expected Key ") + separator + " value");
        const std::string key = Trim(line.substr(0, eq));
        // A key seen again starts a new record (some files have no blank
        // line between records).
        if (current.fields.count(key) != 0) flush();
        // The first field fixes where the record starts and snapshots the parameters in force at
        // that moment; later parameter lines cannot change it.
        if (current.fields.empty()) {
            current.line = number;
            current.params = params;
        }
        current.fields[key] = Trim(line.substr(eq + 1));
    }
    // The last record needs no blank line after it.
    flush();
    return records;
}

std::vector<ColumnLine> LoadColumnFile(const std::string& relativePath, std::size_t columns) {
    const std::string path = std::string(TEST_VECTOR_DIR) + "/" + relativePath;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<ColumnLine> lines;
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // Columns are split on any run of whitespace; one column too many or too few throws with
        // the line number.
        ColumnLine parsed{{}, number};
        std::istringstream words(line);
        for (std::string word; words >> word;) parsed.columns.push_back(word);
        if (parsed.columns.size() != columns) {
            Malformed(path, number, "expected " + std::to_string(columns) + " columns");
        }
        lines.push_back(std::move(parsed));
    }
    return lines;
}

namespace {

// Recursive descent over the text of a JSON file.
class JsonReader {
public:
    JsonReader(std::string text, std::string path) : text_(std::move(text)), path_(std::move(path)) {}

    // Exactly one value is parsed; trailing whitespace is allowed, any other text after it throws.
    JsonValue Document() {
        JsonValue value = Value();
        Space();
        if (at_ != text_.size()) Fail("text after the value");
        return value;
    }

private:
    // The byte offset stands in for a line number, since JSON may sit on a single line.
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error(path_ + ": offset " + std::to_string(at_) + ": " + why);
    }
    void Space() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Skips whitespace before looking, so any token may be preceded by it; reaching the end here
    // throws instead of returning a sentinel.
    char Peek() {
        Space();
        if (at_ == text_.size()) Fail("unexpected end");
        return text_[at_];
    }
    void Expect(char c) {
        if (Peek() != c) Fail(std::string("expected ") + c);
        ++at_;
    }
    std::string String() {
        Expect('"');
        std::string out;
        for (;;) {
            if (at_ == text_.size()) Fail("unclosed string");
            const char c = text_[at_++];
            if (c == '"') return out;
            if (c == '\\') {
                if (at_ == text_.size() || (text_[at_] != '"' && text_[at_] != '\\')) Fail("unsupported escape");
                out.push_back(text_[at_++]);
            } else {
                out.push_back(c);
            }
        }
    }
    // Dispatches on the first non-space character. A trailing comma fails: in an object the next
    // String wants '"', in an array the next Value meets ']' and fails as an unsupported value.
    JsonValue Value() {
        JsonValue value;
        const char c = Peek();
        if (c == '{') {
            ++at_;
            value.kind = JsonValue::Kind::Object;
            if (Peek() == '}') {
                ++at_;
                return value;
            }
            for (;;) {
                std::string name = String();
                Expect(':');
                // The member's value is parsed before the duplicate check, so a repeated name
                // fails only after its value has been read.
                if (!value.members.emplace(name, Value()).second) Fail("member " + name + " twice");
                if (Peek() == '}') {
                    ++at_;
                    return value;
                }
                Expect(',');
            }
        }
        if (c == '[') {
            ++at_;
            value.kind = JsonValue::Kind::Array;
            if (Peek() == ']') {
                ++at_;
                return value;
            }
            for (;;) {
                value.items.push_back(Value());
                if (Peek() == ']') {
                    ++at_;
                    return value;
                }
                Expect(',');
            }
        }
        if (c == '"') {
            value.kind = JsonValue::Kind::String;
            value.text = String();
            return value;
        }
        // Only decimal digits form a number, and leading zeros are taken ("007" gives 7); a '-'
        // fails here, a '.' or exponent after the digits fails in the caller expecting ',' or a
        // closer, and std::stoull throws std::out_of_range above 2^64-1.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            value.kind = JsonValue::Kind::Number;
            const std::size_t start = at_;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
            value.number = std::stoull(text_.substr(start, at_ - start));
            return value;
        }
        Fail("unsupported value");
    }

    std::string text_;
    std::string path_;
    std::size_t at_ = 0;
};

// Guards every JsonValue accessor, so asking a string for its items throws instead of returning an
// empty vector.
const JsonValue& OfKind(const JsonValue& value, JsonValue::Kind kind) {
    if (value.kind != kind) throw std::runtime_error("JSON value of another kind");
    return value;
}

}  // namespace

const JsonValue& JsonValue::at(const std::string& member) const {
    const auto it = OfKind(*this, Kind::Object).members.find(member);
    if (it == members.end()) throw std::runtime_error("JSON object has no " + member);
    return it->second;
}

const std::vector<JsonValue>& JsonValue::Items() const { return OfKind(*this, Kind::Array).items; }

const std::string& JsonValue::Text() const { return OfKind(*this, Kind::String).text; }

std::uint64_t JsonValue::Number() const { return OfKind(*this, Kind::Number).number; }

JsonValue LoadJsonFile(const std::string& relativePath) {
    const std::string path = std::string(TEST_VECTOR_DIR) + "/" + relativePath;
    // Read in binary mode and all at once, so the reader sees the bytes unchanged, carriage
    // returns included, and error offsets count those bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return JsonReader(text.str(), path).Document();
}

// Each pair of hex digits becomes one byte, e.g. "0aff" gives 0x0a then 0xff; std::stoi with base
// 16 takes letters in either case. Empty input gives an empty result, an odd length throws.
std::string HexToBytes(const std::string& hex) {
    if (hex.size() % 2 != 0) throw std::runtime_error("odd hex length: " + hex);
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Only ASCII A to Z change, so the result does not depend on the locale; every other byte passes
// through.
std::string ToLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The high nibble is written first, so byte 0xa5 gives "a5"; count bytes give 2 * count
// characters, reserved up front.
std::string BytesToLowerHex(const void* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto* in = static_cast<const unsigned char*>(bytes);
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(kDigits[in[i] >> 4]);
        text.push_back(kDigits[in[i] & 15]);
    }
    return text;
}

}  // namespace testing_support
