// veritag option-scanner target: random argument vectors (and now and then a
// random option string) through scan_option until it returns -1. An account
// of the whole scan, worked out word by word beforehand, must match every
// call's result, optind and optarg, the number of calls up to the -1, and
// the error messages.
//
// Input layout: one byte choosing the option string, then the words,
// separated by NUL bytes; with a random option string its text comes first,
// as the first word.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "veritag/option_scanner.h"
#include "veritag/veritag.h"

namespace {

// What the scan of a whole argument vector must give, call by call: the
// result and the optind after it, and for options with an argument the
// argument. Written as one walk over the words, a cluster of option letters
// at a time, rather than as the scanner's own call-by-call state, so that
// the two are independent accounts of the same rules.
struct Expected {
    int result;
    int optind;
    const char* optarg;
};

std::vector<Expected> ExpectedScan(int argc, char* const argv[], const char* options, const char* program,
                                   std::string& messages) {
    std::vector<Expected> calls;
    const auto report = [&](const char* text, char letter) {
        messages += program;
        messages += text;
        messages += letter;
        messages += '\n';
    };
    int index = 1;
    for (;;) {
        if (index >= argc) break;
        const std::string word = argv[index];
        if ((word[0] != '-' && word[0] != '+') || word.size() == 1) break;
        if (word == "--") {
            ++index;
            break;
        }
        if (word[0] == '+') {
            ++index;
            calls.push_back({'+', index, argv[index - 1] + 1});
            continue;
        }
        // Letters word[1 ..]: each an option, until one takes the rest of the
        // word or the next word as its argument.
        int next = index + 1;
        for (std::size_t at = 1; at < word.size(); ++at) {
            const char letter = word[at];
            const bool lastLetter = at + 1 == word.size();
            const char* known = letter == ':' ? nullptr : std::strchr(options, letter);
            if (known == nullptr) {
                report(": illegal option -- ", letter);
                calls.push_back({0, lastLetter ? next : index, nullptr});
            } else if (known[1] != ':') {
                calls.push_back({letter, lastLetter ? next : index, nullptr});
            } else if (!lastLetter) {
                calls.push_back({letter, next, argv[index] + at + 1});
                break;
            } else if (next < argc) {
                ++next;
                calls.push_back({letter, next, argv[next - 1]});
            } else {
                report(": option requires an argument -- ", letter);
                calls.push_back({0, next, nullptr});
            }
        }
        index = next;
    }
    calls.push_back({-1, index, nullptr});
    return calls;
}

[[noreturn]] void Fail(const char* what, int call, const std::string& detail) {
    std::fprintf(stderr, "call %d: %s (%s)\n", call, what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<std::string> words;
    std::string current;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == '\0') {
            words.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    words.push_back(current);

    std::string options = veritag::kOptionString;
    if ((data[0] & 0x80) != 0) {
        options = words.front();
        words.erase(words.begin());
    }
    // The argument count: all words, or the program name alone, or none.
    std::size_t argc = words.size();
    if ((data[0] & 3) == 1) argc = std::min<std::size_t>(argc, 1);
    if ((data[0] & 3) == 2) argc = 0;

    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    char* errText = nullptr;
    std::size_t errSize = 0;
    std::FILE* err = open_memstream(&errText, &errSize);
    if (err == nullptr) std::abort();
    veritag::OptionScanner scanner;
    scanner.errors = err;

    std::string wantedMessages;
    const std::vector<Expected> wanted =
        ExpectedScan(static_cast<int>(argc), argv.data(), options.c_str(), argc > 0 ? argv[0] : "", wantedMessages);
    for (std::size_t call = 0; call < wanted.size(); ++call) {
        const int got = scanner.scan_option(static_cast<int>(argc), argv.data(), options.c_str());
        const int n = static_cast<int>(call);
        if (got != wanted[call].result) {
            Fail("result", n, std::to_string(got) + " instead of " + std::to_string(wanted[call].result));
        }
        if (scanner.optind != wanted[call].optind) {
            Fail("optind", n, std::to_string(scanner.optind) + " instead of " + std::to_string(wanted[call].optind));
        }
        if (got > 0 && scanner.optarg != wanted[call].optarg) Fail("optarg", n, "");
    }
    std::fclose(err);
    const std::string messages(errText, errSize);
    std::free(errText);
    if (messages != wantedMessages) Fail("messages", -1, messages + " / " + wantedMessages);
    return 0;
}
