// veritag option-scanner target: random argument vectors (and now and then a
// random option string) through scan_option until it returns -1. A model of
// the scanner, written from its contract, must give the same results, the
// same optind and optarg after every call and the same error messages; the
// scan must end within one call per option character.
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

namespace {

// The scanner's contract, step by step.
class ModelScanner {
public:
    int optind = 1;
    const char* optarg = nullptr;
    std::string messages;

    int Next(int argc, char* const argv[], const char* options) {
        if (position_ == 1) {
            if (optind >= argc) return -1;
            const char* word = argv[optind];
            if ((word[0] != '-' && word[0] != '+') || std::strlen(word) == 1) return -1;
            if (std::strcmp(word, "--") == 0) {
                ++optind;
                return -1;
            }
            if (word[0] == '+') {
                ++optind;
                optarg = word + 1;
                return '+';
            }
        }
        const char* word = argv[optind];
        const char option = word[position_];
        const char* found = std::strchr(options, option);
        if (option == ':' || found == nullptr || option == '\0') {
            Report(argv[0], ": illegal option -- ", option);
            Advance(word);
            return 0;
        }
        if (found[1] == ':') {
            if (word[position_ + 1] != '\0') {
                optarg = word + position_ + 1;
                ++optind;
                position_ = 1;
                return option;
            }
            ++optind;
            if (optind < argc) {
                optarg = argv[optind];
                ++optind;
                position_ = 1;
                return option;
            }
            Report(argv[0], ": option requires an argument -- ", option);
            position_ = 1;
            return 0;
        }
        Advance(word);
        optarg = nullptr;
        return option;
    }

private:
    void Advance(const char* word) {
        ++position_;
        if (word[position_] == '\0') {
            ++optind;
            position_ = 1;
        }
    }
    void Report(const char* program, const char* text, char option) {
        messages += program;
        messages += text;
        messages += option;
        messages += '\n';
    }

    int position_ = 1;
};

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

    std::string options = "cbvp:h";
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
    veritag::option_error_stream = err;
    veritag::opterr = 1;
    veritag::reset_scan_option();

    ModelScanner model;
    std::size_t characters = 0;
    for (const std::string& word : words) characters += word.size() + 1;
    for (int call = 0;; ++call) {
        if (static_cast<std::size_t>(call) > characters + 1) Fail("the scan does not end", call, "");
        const int got = veritag::scan_option(static_cast<int>(argc), argv.data(), options.c_str());
        const int want = model.Next(static_cast<int>(argc), argv.data(), options.c_str());
        if (got != want) Fail("result", call, std::to_string(got) + " instead of " + std::to_string(want));
        if (veritag::optind != model.optind) Fail("optind", call, std::to_string(veritag::optind));
        if (got > 0 && veritag::optarg != model.optarg) Fail("optarg", call, "");
        if (veritag::optind < 1 || static_cast<std::size_t>(veritag::optind) > std::max<std::size_t>(argc, 1)) {
            Fail("optind out of range", call, std::to_string(veritag::optind));
        }
        if (got == -1) break;
    }
    std::fclose(err);
    const std::string messages(errText, errSize);
    std::free(errText);
    if (messages != model.messages) Fail("messages", -1, messages + " / " + model.messages);
    return 0;
}
