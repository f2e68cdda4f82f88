// veritag list target: random digest lists through read_list_line and
// check_list, against a working folder holding files that exist (with right
// and wrong digests in the list), a folder that cannot be read as a file, and
// names that do not exist. A model of the list format and of the counters
// gives the entries each list must yield and the exit status it must end
// with; check mode never writes to standard output.
//
// Input layout: one byte of settings (verbose, binary), the rest is the list.
// Lists naming a path with "/" are passed over, so that only the working
// folder is ever opened. The target changes into that folder, so name the
// corpus folders and -artifact_prefix by absolute paths.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "digest/md5.h"
#include "veritag/veritag.h"

namespace {

// The working folder's files, by name, with their contents.
const std::map<std::string, std::string>& Files() {
    static const std::map<std::string, std::string> files = {
        {"a", "a"},
        {"b b", "line one\r\nline two\n"},
        {" lead", ""},
        {"big", std::string(5000, 'x')},
        {"new\nline", "n"},
        {"back\\slash", "b"},
    };
    return files;
}

// Makes a fresh working folder with the files and enters it; it goes away
// when the fuzzer ends. libFuzzer's own files are kept out of it by
// -artifact_prefix.
void EnterWorkingFolder() {
    static bool done = false;
    if (done) return;
    done = true;
    static char folder[] = "/tmp/veritag-list-fuzz-XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0 || ::mkdir("dir", 0755) != 0) std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    for (const auto& [name, contents] : Files()) {
        std::FILE* file = std::fopen(name.c_str(), "wb");
        if (file == nullptr || std::fwrite(contents.data(), 1, contents.size(), file) != contents.size()) std::abort();
        std::fclose(file);
    }
}

struct Entry {
    int kind;  // veritag::kListText or kListBinary
    veritag::Md5Digest digest;
    std::string name;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A name as an escaped line writes it: "\\" stands for a backslash, "\n"
// for a newline and "\r" for a carriage return; any other backslash spoils
// the name.
bool Unescape(const std::string& text, std::string& name) {
    name.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            name += text[i];
        } else if (i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == 'n' || text[i + 1] == 'r')) {
            name += text[i + 1] == '\\' ? '\\' : text[i + 1] == 'n' ? '\n' : '\r';
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// The entries of a list as the format defines them: a line (up to its
// newline or the end of the input) of 32 lower-case hexadecimal digits, a
// space, the marker " " or "*" and a name of 1 to 254 characters; or the
// same behind a backslash, the name then in escaped form. Lines longer than
// the line limit are never entries: their names are too long.
std::vector<Entry> ModelEntries(const std::string& list) {
    std::vector<Entry> entries;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t newline = list.find('\n', start);
        const std::size_t end = newline == std::string::npos ? list.size() : newline;
        std::string body = list.substr(start, end - start);
        start = newline == std::string::npos ? list.size() : newline + 1;

        const bool escaped = !body.empty() && body[0] == '\\';
        if (escaped) body.erase(0, 1);
        if (body.size() < 35 || body.size() > 34 + 2 * veritag::kListNameLimit) continue;
        Entry entry{};
        bool digits = true;
        for (std::size_t i = 0; i < 32 && digits; ++i) {
            const int value = HexValue(body[i]);
            digits = value >= 0;
            if (digits) entry.digest[i / 2] = static_cast<unsigned char>(entry.digest[i / 2] << 4 | value);
        }
        if (!digits || body[32] != ' ' || (body[33] != ' ' && body[33] != '*')) continue;
        entry.kind = body[33] == '*' ? veritag::kListBinary : veritag::kListText;
        entry.name = body.substr(34);
        if (escaped && !Unescape(body.substr(34), entry.name)) continue;
        if (entry.name.empty() || entry.name.size() > veritag::kListNameLimit) continue;
        entries.push_back(entry);
    }
    return entries;
}

veritag::Md5Digest Md5Of(const std::string& contents) {
    const digest::TMD5Hash hash = digest::MemoryMD5(contents.data(), contents.size());
    veritag::Md5Digest bytes;
    for (std::size_t i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(hash.Words[i / 4] >> (8 * (i % 4)));
    return bytes;
}

// The exit status of check mode over `entries`.
int ModelStatus(const std::vector<Entry>& entries) {
    int compared = 0, failed = 0, status = veritag::kExitOk;
    for (const Entry& entry : entries) {
        const auto file = Files().find(entry.name);
        if (file == Files().end()) {
            // Not there, or a folder ("dir", ".", ".."): cannot be opened or read.
            status = veritag::kExitTrouble;
            continue;
        }
        ++compared;
        if (Md5Of(file->second) != entry.digest) ++failed;
    }
    if (compared == 0) return veritag::kExitNothingChecked;
    if (status != veritag::kExitOk) return status;
    return failed != 0 ? veritag::kExitMismatch : veritag::kExitOk;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

std::FILE* OpenList(const std::string& list) {
    // fmemopen refuses an empty buffer on some C libraries; /dev/null is an
    // empty list everywhere.
    std::FILE* file = list.empty() ? std::fopen("/dev/null", "r")
                                   : fmemopen(const_cast<char*>(list.data()), list.size(), "r");
    if (file == nullptr) std::abort();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string list(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (list.find('/') != std::string::npos) return -1;  // not added to the corpus
    EnterWorkingFolder();

    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0, errSize = 0;
    veritag::Settings settings;
    settings.program = "veritag";
    settings.check = true;
    settings.verbose = (data[0] & 1) != 0;
    settings.binary = (data[0] & 2) != 0;
    settings.out = open_memstream(&outText, &outSize);
    settings.err = open_memstream(&errText, &errSize);
    if (settings.out == nullptr || settings.err == nullptr) std::abort();

    // read_list_line yields exactly the model's entries, then the end.
    const std::vector<Entry> expected = ModelEntries(list);
    std::FILE* file = OpenList(list);
    std::size_t index = 0;
    veritag::Md5Digest digest{};
    std::string name;
    for (int kind; (kind = veritag::read_list_line(settings, file, digest, name)) != veritag::kListEnd;) {
        if (kind == veritag::kListSkip) continue;
        if (kind != veritag::kListText && kind != veritag::kListBinary) Fail("read_list_line result", std::to_string(kind));
        if (index >= expected.size()) Fail("an entry the list does not hold", name);
        const Entry& want = expected[index++];
        if (kind != want.kind || digest != want.digest || name != want.name) Fail("entry differs", name + " / " + want.name);
    }
    if (index != expected.size()) Fail("entries missed", std::to_string(expected.size() - index));
    std::fclose(file);

    // check_list ends with the model's status and writes nothing to the
    // standard output.
    file = OpenList(list);
    const int status = veritag::check_list(settings, file, "list");
    std::fclose(file);
    const int want = ModelStatus(expected);
    if (status != want) Fail("check_list status", std::to_string(status) + " instead of " + std::to_string(want));
    std::fclose(settings.out);
    std::fclose(settings.err);
    if (outSize != 0) Fail("check mode wrote to standard output", std::string(outText, outSize));
    // Every entry is reported in verbose mode: its name, then a result.
    if (settings.verbose && !expected.empty() && errSize == 0) Fail("verbose run reported nothing", "");
    std::free(outText);
    std::free(errText);
    return 0;
}
