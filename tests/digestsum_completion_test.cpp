// digestsum's bash completion (packaging/completions/digestsum) run by bash
// over command lines being typed, with the few functions of the
// bash-completion package it calls standing in: what it offers after each.
// The digest names come from the built program, as they do when installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/digestsum_run.h"
#include "support/process.h"

using namespace testing_support;

namespace {

// What the completion offers for `words`, the last one being typed, one
// offer a line.
std::string Offered(const std::vector<std::string>& words) {
    std::string script =
        "_init_completion() { words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; cur=${words[cword]};"
        " prev=${words[cword - 1]}; }\n"
        "_filedir() { COMPREPLY=(FILES); }\n"
        "compopt() { :; }\n"
        "complete() { :; }\n"
        "source \"$1\"; shift\n"
        "program=$1; shift\n"
        "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=()\n"
        "_digestsum \"$program\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    std::vector<std::string> argv{"/bin/bash", "-c", script, "bash", DIGESTSUM_COMPLETION, kProgram};
    argv.insert(argv.end(), words.begin(), words.end());
    const ProcessResult result = RunProcess(argv);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
}

}  // namespace

TEST(DigestsumCompletion, OffersTheNamesAndLengthsOfTheDigestsNamed) {
    const struct {
        std::vector<std::string> words;
        std::string offered;
    } cases[] = {
        {{"digestsum", "-a", "bl"}, "blake2b\nblake2s\nblake3\n"},
        {{"digestsum", "-a", "md5,cr"}, "md5,crc\nmd5,crc32b\nmd5,crc32c\n"},
        {{"digestsum", "--algorithm", "s"},
         "sha1\nsha224\nsha256\nsha384\nsha512\nsha512-224\nsha512-256\nsha3-224\nsha3-256\nsha3-384\nsha3-512\n"
         "shake128\nshake256\nsm3\nsysv\nsha2\nsha3\n"},
        {{"digestsum", "-a", "sha3", "-l", ""}, "224\n256\n384\n512\n"},
        {{"digestsum", "-a", "blake2s", "-l", ""}, "128\n160\n224\n256\n"},
        {{"digestsum", "-ablake2s,md5", "--length", "2"}, "224\n256\n"},
        {{"digestsum", "--algorithm=blake2b", "-l", ""}, "128\n160\n224\n256\n384\n512\n"},
        {{"digestsum", "-a", "blake3", "-l", "1"}, "128\n160\n"},
        {{"digestsum", "-l", "5"}, "512\n"},
        {{"digestsum", "--al"}, "--algorithm=\n--all\n"},
        {{"digestsum", "-a", "crc", ""}, "FILES\n"},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& word : c.words) label += word + " ";
        EXPECT_EQ(Offered(c.words), c.offered) << label;
    }
}
