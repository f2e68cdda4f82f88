/*
 * A getopt-style scanner kept in optind, optarg and position_, the index within the current word
 * (1 at a word's start). Each scan_option call returns one option character, '+' for a "+word", 0
 * after reporting an error, or -1 when options end.
 */
#include "veritag/option_scanner.h"

#include <cstring>

namespace veritag {

namespace {

constexpr const char* kIllegalOption = ": illegal option -- ";
constexpr const char* kMissingArgument = ": option requires an argument -- ";

}  // namespace

void OptionScanner::report(char* const argv[], const char* text, char option) const {
    // For example "prog: illegal option -- x".
    if (opterr != 0) std::fprintf(errors, "%s%s%c\n", argv[0], text, option);
}

// Moves past the option character just taken; at the end of the word the
// next word becomes due.
void OptionScanner::step(const char* word) {
    ++position_;
    if (word[position_] == '\0') {
        ++optind;
        position_ = 1;
    }
}

int OptionScanner::scan_option(int argc, char* const argv[], const char* options) {
    if (position_ == 1) {
        if (optind >= argc) return -1;
        char* word = argv[optind];
        // A word that is not an option, or a lone "-", ends scanning without being consumed.
        if ((word[0] != '-' && word[0] != '+') || word[1] == '\0') return -1;
        if (std::strcmp(word, "--") == 0) {
            ++optind;
            return -1;
        }
        // The whole word is one result: "+abc" gives optarg "abc".
        if (word[0] == '+') {
            ++optind;
            optarg = word + 1;
            return '+';
        }
    }
    char* word = argv[optind];
    const char option = word[position_];
    // ':' marks arguments in the option string, so it is never accepted as an option itself.
    const char* entry = option == ':' ? nullptr : std::strchr(options, option);
    if (entry == nullptr) {
        report(argv, kIllegalOption, option);
        // The bad character is consumed, so the next call goes on with the rest of the word.
        step(word);
        return 0;
    }
    if (entry[1] == ':') {
        // Attached argument: "-ofile" gives optarg "file".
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
        // optind is already past the last word here.
        report(argv, kMissingArgument, option);
        position_ = 1;
        return 0;
    }
    step(word);
    // Cleared so a flag option never shows an earlier option's argument.
    optarg = nullptr;
    return option;
}

}  // namespace veritag
