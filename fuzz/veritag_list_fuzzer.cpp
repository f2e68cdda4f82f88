// veritag list target: random digest lists through read_list_line and
// check_list, against a working folder holding files that exist (with right
// and wrong digests in the list), a folder that cannot be read as a file, and
// names that do not exist. The list is read from memory, or through a stream
// whose reads deliver a few bytes at a time and, on cue, fail with EIO from a
// given offset on. A model of the list format, of a failed read and of the
// counters gives the entries each list must yield, the exit status it must
// end with and the last lines of the report; check mode never writes to
// standard output.
//
// Input layout: one byte of settings (bit 0 verbose, bit 1 binary, bit 2
// short reads, bit 3 a read error); with bit 2 or 3 three more bytes: the
// largest read less one, and the offset of the read error (16 bits, least
// significant byte first); the rest is the list. Lists naming a path with
// "/" are passed over, so that only the working folder is ever opened. The
// target changes into that folder, so name the corpus folders and
// -artifact_prefix by absolute paths.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// How check mode ends over `entries`: its exit status and the lines that
// close its report on standard error. A failed read of the list (named
// "list") is reported, and makes the status 2 unless nothing was compared.
struct Outcome {
    int status;
    std::string tail;
};

Outcome ModelOutcome(const std::vector<Entry>& entries, bool readError, bool verbose) {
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
    std::string tail;
    if (readError) {
        tail += "veritag: error reading list\n";
        status = veritag::kExitTrouble;
    }
    if (verbose && failed != 0) {
        tail += "veritag: " + std::to_string(failed) + " of " + std::to_string(compared) + " file(s) failed MD5 check\n";
    }
    if (compared == 0) return {veritag::kExitNothingChecked, tail + "veritag: no files checked\n"};
    if (status != veritag::kExitOk) return {status, tail};
    return {failed != 0 ? veritag::kExitMismatch : veritag::kExitOk, tail};
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// How the list reaches the reader.
struct Delivery {
    bool throughReads = false;      // through a stream of reads, not from memory
    std::size_t largestRead = 0;    // bytes a read delivers at most
    bool failing = false;           // reads fail with EIO from errorAt on
    std::size_t errorAt = 0;
};

// A stream over the list whose reads deliver between 1 and largestRead
// bytes, varying from read to read, and, if failing, deliver nothing past
// errorAt: every read from there on fails with EIO.
struct ReadState {
    std::string list;
    Delivery delivery;
    std::size_t position = 0;
    std::size_t reads = 0;
};

ssize_t ReadSome(void* cookie, char* buffer, std::size_t size) {
    auto* state = static_cast<ReadState*>(cookie);
    const Delivery& delivery = state->delivery;
    if (delivery.failing && state->position >= delivery.errorAt) {
        errno = EIO;
        return -1;
    }
    std::size_t end = state->list.size();
    if (delivery.failing) end = std::min(end, delivery.errorAt);
    const std::size_t most = 1 + (state->reads++ * 37) % delivery.largestRead;
    const std::size_t count = std::min({size, most, end - state->position});
    std::memcpy(buffer, state->list.data() + state->position, count);
    state->position += count;
    return static_cast<ssize_t>(count);
}

std::FILE* OpenList(const std::string& list, const Delivery& delivery) {
    std::FILE* file = nullptr;
    if (delivery.throughReads) {
        cookie_io_functions_t functions{};
        functions.read = ReadSome;
        functions.close = [](void* cookie) {
            delete static_cast<ReadState*>(cookie);
            return 0;
        };
        file = fopencookie(new ReadState{list, delivery}, "r", functions);
    } else {
        // fmemopen refuses an empty buffer on some C libraries; /dev/null is
        // an empty list everywhere.
        file = list.empty() ? std::fopen("/dev/null", "r") : fmemopen(const_cast<char*>(list.data()), list.size(), "r");
    }
    if (file == nullptr) std::abort();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Delivery delivery;
    delivery.throughReads = (data[0] & 0x0C) != 0;
    const std::size_t header = delivery.throughReads ? 4 : 1;
    if (size < header) return 0;
    if (delivery.throughReads) {
        delivery.largestRead = (data[0] & 0x04) != 0 ? 1 + std::size_t{data[1]} : 65536;
        delivery.failing = (data[0] & 0x08) != 0;
        delivery.errorAt = data[2] | std::size_t{data[3]} << 8;
    }
    const std::string list(reinterpret_cast<const char*>(data) + header, size - header);
    if (list.find('/') != std::string::npos) return -1;  // not added to the corpus
    EnterWorkingFolder();

    // A read error at or before the end of the list ends it there: the
    // reader sees the complete lines before it, not the line it cuts.
    const bool readError = delivery.failing && delivery.errorAt <= list.size();
    std::string readable = list;
    if (readError) {
        const std::string before = list.substr(0, delivery.errorAt);
        const std::size_t lastNewline = before.rfind('\n');
        readable = lastNewline == std::string::npos ? "" : before.substr(0, lastNewline + 1);
    }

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
    const std::vector<Entry> expected = ModelEntries(readable);
    std::FILE* file = OpenList(list, delivery);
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
    if ((std::ferror(file) != 0) != readError) Fail("the list's error indicator", readError ? "clear" : "set");
    std::fclose(file);

    // check_list ends with the model's status and report lines and writes
    // nothing to the standard output.
    std::fflush(settings.err);
    const std::size_t errBefore = errSize;
    file = OpenList(list, delivery);
    const int status = veritag::check_list(settings, file, "list");
    std::fclose(file);
    const Outcome want = ModelOutcome(expected, readError, settings.verbose);
    if (status != want.status) {
        Fail("check_list status", std::to_string(status) + " instead of " + std::to_string(want.status));
    }
    std::fclose(settings.out);
    std::fclose(settings.err);
    if (outSize != 0) Fail("check mode wrote to standard output", std::string(outText, outSize));
    const std::string report(errText + errBefore, errSize - errBefore);
    if (report.size() < want.tail.size() || report.compare(report.size() - want.tail.size(), want.tail.size(), want.tail) != 0) {
        Fail("the end of check_list's report", report + "\n  expected it to end with\n" + want.tail);
    }
    // Every entry is reported in verbose mode: its name, then a result.
    if (settings.verbose && !expected.empty() && errSize == 0) Fail("verbose run reported nothing", "");
    std::free(outText);
    std::free(errText);
    return 0;
}
