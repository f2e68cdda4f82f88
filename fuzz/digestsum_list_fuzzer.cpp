// digestsum list target: random digest lists through ParseListLine, then
// through `digestsum -c` itself against a working folder of files.
//
// Each line is parsed twice from the same state, which must give the same
// result and the same state after (a line is never read two ways); a state
// once decided never changes; a blank line is exactly an empty one or one
// starting with '#'; an entry's name holds no NUL (nor is "-" in a list from
// standard input), its digest is as long as its algorithm says and its
// algorithm is one the rules accept; and an entry written back as digestsum
// writes lines (GNU form in hexadecimal and in base64, and BSD form where
// its tag names it alone) parses to the same entry. Then the list, written
// to a file, is checked by run_digestsum in-process, and its standard output
// and status must be those of a model: each entry's file digested by the
// library's one-pass digest, compared with the entry's digest, and its
// result written as md5sum -c writes it.
//
// Input layout: one byte of settings (bits 0-2 the command line's digests,
// see kRules; bit 3 the list is standard input; bits 4-5 the form earlier
// lines decided: 0 none, 1 GNU, 2 reversed), then the list. The check run
// takes lists from a file only, with no form decided, whose entries name
// neither "-" nor a path with "/". The target changes into its working
// folder, so name the corpus folders and -artifact_prefix by absolute paths.
#include <unistd.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "digest/multi.h"
#include "digestsum/check_list.h"
#include "digestsum/digestsum.h"
#include "digestsum/lines.h"
#include "digestsum/options.h"

namespace {

using namespace digestsum;

// The command line's digests, as -a and -l give them.
const std::vector<std::vector<std::string>> kRules = {
    {},
    {"-a", "md5"},
    {"-a", "sha256"},
    {"-a", "sha2"},
    {"-a", "shake128"},
    {"-a", "shake128", "-l", "512"},
    {"-a", "md5,sha1"},
    {"-a", "sha3", "-l", "256"},
};

// The working folder's files, by name, with their contents; "dir" is a
// folder.
const std::map<std::string, std::string>& Files() {
    static const std::map<std::string, std::string> files = {
        {"a", "abc"},          {"a2", "xyz"},        {" a", ""},
        {"*a", "star"},        {"b b", "line\r\n"},  {"x\r", "carriage"},
        {"n\nl", "newline"},   {"back\\slash", "b"}, {"big", std::string(5000, 'x')},
    };
    return files;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// Makes a fresh folder holding the list's place and a working folder with
// the files, and enters the working folder; all goes away when the fuzzer
// ends.
void EnterWorkingFolder() {
    static bool done = false;
    if (done) return;
    done = true;
    static char folder[] = "/tmp/digestsum-list-fuzz-XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::chdir(folder) != 0 || ::mkdir("files", 0755) != 0 ||
        ::chdir("files") != 0 || ::mkdir("dir", 0755) != 0) {
        std::abort();
    }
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

// The options of a command line of rules, read by digestsum's own parser.
TOptions OptionsOf(const std::vector<std::string>& rules) {
    std::vector<std::string> words{"digestsum", "-c"};
    words.insert(words.end(), rules.begin(), rules.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const TParsed parsed = ParseOptions(static_cast<int>(words.size()), argv.data(), stdout, stderr);
    if (!parsed.Options) Fail("rules refused", rules.empty() ? "" : rules[1]);
    return *parsed.Options;
}

std::string Shown(const TParsedLine& parsed) {
    if (parsed.Kind == TLineKind::Blank) return "blank";
    if (parsed.Kind == TLineKind::Improper) return "improper (" + parsed.Named + ")";
    return "entry " + parsed.Entry.Algorithm.Tag() + " '" + parsed.Entry.Name + "' of " +
           std::to_string(parsed.Entry.Expected.size()) + " bytes";
}

// A line as digestsum writes it, without its newline.
std::string Written(const TListEntry& entry, bool tagged, bool base64) {
    std::string line;
    AppendDigestLine(line, {tagged, ' ', false, base64}, entry.Algorithm.Tag(), entry.Expected, entry.Name);
    line.pop_back();
    return line;
}

// `line`, written by digestsum from `entry`, must read back as `entry`.
void ExpectReadBack(const std::string& line, const TListRules& rules, const TListEntry& entry) {
    TListState fresh;
    const TParsedLine again = ParseListLine(line, rules, fresh);
    if (again.Kind != TLineKind::Entry || !(again.Entry == entry)) {
        Fail("an entry written back reads otherwise", "'" + line + "' gives " + Shown(again));
    }
}

void CheckEntry(const TListEntry& entry, const TListRules& rules) {
    const TAlgorithm& algorithm = entry.Algorithm;
    if (entry.Name.find('\0') != std::string::npos) Fail("a name holds a NUL", entry.Name);
    if (rules.FromStandardInput && entry.Name == "-") Fail("a list from standard input names it", "");
    if (algorithm.Bits == 0 || algorithm.Bits % 8 != 0 || algorithm.Bits > kMaxVariableBits ||
        (!algorithm.Info->Variable() && algorithm.Bits != algorithm.Info->DigestBits)) {
        Fail("a digest length", std::to_string(algorithm.Bits));
    }
    if (entry.Expected.size() != algorithm.Bytes()) Fail("a digest of the wrong size", std::to_string(entry.Expected.size()));
    if (rules.Algorithms.size() == 1 && rules.Families.empty()) {
        const TAlgorithm& asked = rules.Algorithms[0];
        if (!asked.SameDigest(algorithm) || (rules.LengthGiven && asked.Bits != algorithm.Bits)) {
            Fail("a digest the rules do not accept", algorithm.Tag());
        }
    }
    // The GNU form names its digest by the command line alone.
    if (!entry.Name.empty()) {
        TListRules alone;
        alone.Algorithms = {algorithm};
        alone.LengthGiven = true;
        alone.FromStandardInput = rules.FromStandardInput;
        ExpectReadBack(Written(entry, false, false), alone, entry);
        ExpectReadBack(Written(entry, false, true), alone, entry);
    }
    if (AlgorithmOfTag(algorithm.Tag()) == algorithm) {
        ExpectReadBack(Written(entry, true, false), rules, entry);
        ExpectReadBack(Written(entry, true, true), rules, entry);
    }
}

std::string LowerHex(const std::vector<unsigned char>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char b : bytes) text.append(1, kDigits[b >> 4]).append(1, kDigits[b & 15]);
    return text;
}

// The library's digest of `data`, in lower-case hexadecimal.
std::string DigestOf(const TAlgorithm& algorithm, const std::string& data) {
    digest::TMultiSet set;
    set.Add(*algorithm.Info, algorithm.Bits);
    std::string text = digest::MultiToStr(digest::MemoryMulti(set, data.data(), data.size())[0]);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A result line as md5sum -c writes it.
std::string ResultLine(const std::string& name, const char* result) {
    std::string line;
    if (name.find('\n') != std::string::npos) {
        line += '\\';
        for (const char c : name) {
            if (c == '\\') line += "\\\\";
            else if (c == '\n') line += "\\n";
            else if (c == '\r') line += "\\r";
            else line += c;
        }
    } else {
        line += name;
    }
    return line + ": " + result + "\n";
}

// `digestsum -c` over the list must write the model's results and end with
// its status.
void CheckRun(const std::string& list, const std::vector<std::string>& rules, const std::vector<TListEntry>& entries) {
    std::FILE* file = std::fopen("../list", "wb");
    if (file == nullptr || std::fwrite(list.data(), 1, list.size(), file) != list.size()) std::abort();
    std::fclose(file);
    std::string expected;
    int status = entries.empty() ? 1 : 0;
    for (const TListEntry& entry : entries) {
        const auto found = Files().find(entry.Name);
        if (found == Files().end()) {
            expected += ResultLine(entry.Name, "FAILED open or read");
            status = 1;
        } else if (DigestOf(entry.Algorithm, found->second) != LowerHex(entry.Expected)) {
            expected += ResultLine(entry.Name, "FAILED");
            status = 1;
        } else {
            expected += ResultLine(entry.Name, "OK");
        }
    }
    std::vector<std::string> words{"digestsum", "-j1", "--no-progress"};
    words.insert(words.end(), rules.begin(), rules.end());
    words.insert(words.end(), {"-c", "../list"});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    char* outText = nullptr;
    char* errText = nullptr;
    std::size_t outSize = 0, errSize = 0;
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    if (out == nullptr || err == nullptr) std::abort();
    const int got = run_digestsum(static_cast<int>(words.size()), argv.data(), out, err);
    std::fclose(out);
    std::fclose(err);
    const std::string output(outText, outSize);
    const std::string messages(errText, errSize);
    std::free(outText);
    std::free(errText);
    if (output != expected) Fail("check mode's results", output + "\n  expected\n" + expected + "\n  messages\n" + messages);
    if (got != status) Fail("check mode's status", std::to_string(got) + "\n" + messages);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::vector<std::string>& words = kRules[data[0] & 7];
    const TOptions options = OptionsOf(words);
    TListRules rules;
    rules.Algorithms = options.Algorithms;
    rules.Families = options.Families;
    rules.LengthGiven = options.LengthGiven;
    rules.FromStandardInput = (data[0] & 8) != 0;
    TListState state;
    const int decided = data[0] >> 4 & 3;
    if (decided == 1) state.Form = TUntaggedForm::GNU;
    if (decided == 2) state.Form = TUntaggedForm::Reversed;
    const std::string list(reinterpret_cast<const char*>(data) + 1, size - 1);
    EnterWorkingFolder();

    std::vector<TListEntry> entries;
    bool checkable = !rules.FromStandardInput && decided == 0;
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        const std::string_view line(list.data() + start, end - start);
        start = end + 1;
        const TListState before = state;
        const TParsedLine parsed = ParseListLine(line, rules, state);
        TListState again = before;
        if (!(ParseListLine(line, rules, again) == parsed) || !(again == state)) {
            Fail("a line read two ways", std::string(line));
        }
        if (before.Form != TUntaggedForm::Undecided && !(state == before)) Fail("a decided form changed", std::string(line));
        std::string_view body = line;
        if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
        if ((parsed.Kind == TLineKind::Blank) != (body.empty() || body[0] == '#')) Fail("a blank line", std::string(line));
        if (parsed.Kind != TLineKind::Entry) continue;
        CheckEntry(parsed.Entry, rules);
        if (parsed.Entry.Name == "-" || parsed.Entry.Name.find('/') != std::string::npos) checkable = false;
        entries.push_back(parsed.Entry);
    }
    if (checkable) CheckRun(list, words, entries);
    return 0;
}
