// What the end-to-end tests of digestsum share: the program and the
// fault-injection library under test, the coreutils peers run beside it, and
// the comparison of two runs byte for byte. For the test programs compiled
// with DIGESTSUM_BIN and FAULT_INJECTION_LIB (tests/CMakeLists.txt).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/process.h"

namespace testing_support {

inline const std::string kProgram = ProgramPath(DIGESTSUM_BIN);
inline const std::string kFaultInjection = ProgramPath(FAULT_INJECTION_LIB);

inline ProcessResult RunDigestsum(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
    std::vector<std::string> argv{kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, options);
}

// A coreutils program (or openssl) found on the path, in a UTF-8 locale, the
// one whose way of showing names digestsum follows.
inline ProcessResult Peer(const std::string& tool, const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv{"/usr/bin/env", "LC_ALL=C.UTF-8", tool};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.input = input;
    return RunProcess(argv, options);
}

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

inline std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A peer's messages as digestsum writes them: its name replaced.
inline std::string AsOurs(const std::string& text, const std::string& tool) {
    return Replaced(text, tool + ": ", "digestsum: ");
}

// "f12": a prefix and a number.
inline std::string Numbered(const std::string& prefix, int number) { return std::string(prefix).append(std::to_string(number)); }

// Where two long texts part: the line of each there.
inline std::string FirstDifference(const std::string& ours, const std::string& expected) {
    std::size_t at = 0;
    while (at < ours.size() && at < expected.size() && ours[at] == expected[at]) ++at;
    const std::size_t start = ours.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return "at byte " + std::to_string(at) + ": ours \"" + ours.substr(from, at - from + 60) + "\", expected \"" +
           expected.substr(from, at - from + 60) + "\"";
}

inline void ExpectSame(const ProcessResult& ours, const ProcessResult& expected, const std::string& label) {
    EXPECT_EQ(ours.status, expected.status) << label;
    EXPECT_TRUE(ours.out == expected.out) << label << ": standard output " << FirstDifference(ours.out, expected.out);
    EXPECT_TRUE(ours.err == expected.err) << label << ": standard error " << FirstDifference(ours.err, expected.err);
}

}  // namespace testing_support
