#include "support/vector_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

[[noreturn]] void Malformed(const std::string& path, int line, const std::string& why) {
    throw std::runtime_error(path + ":" + std::to_string(line) + ": " + why);
}

}  // namespace

const std::string& VectorRecord::at(const std::string& key) const {
    auto it = fields.find(key);
    if (it == fields.end()) {
        throw std::runtime_error("record at line " + std::to_string(line) + " has no " + key);
    }
    return it->second;
}

std::vector<VectorRecord> LoadVectorFile(const std::string& relativePath) {
    const std::string path = std::string(TEST_VECTOR_DIR) + "/" + relativePath;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);

    std::vector<VectorRecord> records;
    std::map<std::string, std::string> params;
    VectorRecord current;
    auto flush = [&] {
        if (!current.fields.empty()) records.push_back(current);
        current = VectorRecord{};
    };

    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string line = Trim(raw);
        if (line.empty()) {
            flush();
            continue;
        }
        if (line[0] == '#') continue;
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
        const auto eq = line.find('=');
        if (eq == std::string::npos) Malformed(path, number, "expected Key = value");
        const std::string key = Trim(line.substr(0, eq));
        // A key seen again starts a new record (some files have no blank
        // line between records).
        if (current.fields.count(key) != 0) flush();
        if (current.fields.empty()) {
            current.line = number;
            current.params = params;
        }
        current.fields[key] = Trim(line.substr(eq + 1));
    }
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

std::string HexToBytes(const std::string& hex) {
    if (hex.size() % 2 != 0) throw std::runtime_error("odd hex length: " + hex);
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string ToLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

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
