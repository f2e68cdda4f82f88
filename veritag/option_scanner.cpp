#include "veritag/option_scanner.h"

#include <cstring>

namespace veritag {

int optind = 1;
int opterr = 1;
char* optarg = nullptr;
std::FILE* option_error_stream = stderr;

namespace {

// Position of the next option character within argv[optind]; 1 means a new
// word is due.
int position = 1;

constexpr const char* kIllegalOption = ": illegal option -- ";
constexpr const char* kMissingArgument = ": option requires an argument -- ";

void report(char* const argv[], const char* text, char option) {
    if (opterr != 0) std::fprintf(option_error_stream, "%s%s%c\n", argv[0], text, option);
}

// Moves past the option character just taken; at the end of the word the
// next word becomes due.
void step(const char* word) {
    ++position;
    if (word[position] == '\0') {
        ++optind;
        position = 1;
    }
}

}  // namespace

int scan_option(int argc, char* const argv[], const char* options) {
    if (position == 1) {
        if (optind >= argc) return -1;
        char* word = argv[optind];
        if ((word[0] != '-' && word[0] != '+') || word[1] == '\0') return -1;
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
    char* word = argv[optind];
    const char option = word[position];
    const char* entry = option == ':' ? nullptr : std::strchr(options, option);
    if (entry == nullptr) {
        report(argv, kIllegalOption, option);
        step(word);
        return 0;
    }
    if (entry[1] == ':') {
        if (word[position + 1] != '\0') {
            optarg = word + position + 1;
            ++optind;
            position = 1;
            return option;
        }
        ++optind;
        if (optind < argc) {
            optarg = argv[optind];
            ++optind;
            position = 1;
            return option;
        }
        report(argv, kMissingArgument, option);
        position = 1;
        return 0;
    }
    step(word);
    optarg = nullptr;
    return option;
}

void reset_scan_option() {
    optind = 1;
    optarg = nullptr;
    position = 1;
}

}  // namespace veritag
