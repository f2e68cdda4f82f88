// The EXAMPLES of every man page in man/, run as shown: each line of an
// example that starts with "$ " is a command, run by bash in a folder of the
// page's own with the built programs first on the PATH, and the lines after
// it, up to the next command or the end of the example, are what it prints.
// Standard output and standard error both go to a terminal, as a reader's
// would, so that their lines come in the order the reader sees them. A
// page's examples run in order in the one folder, so a later example sees
// the files of an earlier one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/process.h"

using namespace testing_support;

namespace {

struct Command {
    std::string line;      // as typed, without the "$ "
    std::string expected;  // what it prints, every line ending in a newline
};

// The man(7) escapes that the examples use, as the reader sees them.
constexpr std::pair<std::string_view, std::string_view> kEscapes[] = {
    {"\\-", "-"},  {"\\(aq", "'"}, {"\\(ga", "`"}, {"\\(dq", "\""}, {"\\e", "\\"}, {"\\&", ""},
    {"\\fB", ""},  {"\\fI", ""},   {"\\fR", ""},   {"\\fP", ""},
};

// A line of an example as the page shows it; an escape not in the table
// fails the test, so that it is added here rather than compared wrongly.
std::string Shown(const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] != '\\') {
            text.push_back(line[i++]);
            continue;
        }
        const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes), [&](const auto& entry) {
            return std::string_view(line).substr(i).starts_with(entry.first);
        });
        if (escape == std::end(kEscapes)) {
            ADD_FAILURE() << "unknown escape in an example line: " << line;
            return text;
        }
        text += escape->second;
        i += escape->first.size();
    }
    return text;
}

// The commands of the page's EXAMPLES section, in order.
std::vector<Command> Examples(const std::filesystem::path& page) {
    std::ifstream in(page);
    std::vector<Command> commands;
    bool inSection = false;
    bool inExample = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ")) {
            inSection = line == ".SH EXAMPLES";
        } else if (!inSection) {
            continue;
        } else if (line == ".EX") {
            inExample = true;
        } else if (line == ".EE") {
            inExample = false;
        } else if (!inExample) {
            continue;
        } else if (line.starts_with(".")) {
            ADD_FAILURE() << page << ": a request inside an example: " << line;
        } else if (line.starts_with("$ ")) {
            commands.push_back({Shown(line.substr(2)), ""});
        } else if (commands.empty()) {
            ADD_FAILURE() << page << ": output before the first command: " << line;
        } else {
            commands.back().expected += Shown(line) + "\n";
        }
    }
    return commands;
}

std::vector<std::string> Pages() {
    std::vector<std::string> pages;
    for (const auto& entry : std::filesystem::directory_iterator(MAN_DIR)) {
        if (entry.path().extension() == ".1") pages.push_back(entry.path().stem().string());
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

class ManPageExamples : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ManPageExamples, RunAsShown) {
    const std::filesystem::path page = std::filesystem::path(MAN_DIR) / (GetParam() + ".1");
    const std::vector<Command> commands = Examples(page);
    ASSERT_FALSE(commands.empty()) << page << " shows no command in its EXAMPLES";

    const TempDir folder;
    const ScopedWorkingDir inFolder(folder.path());
    const std::string setup = std::string("PATH='") + PROGRAM_PATH + "':\"$PATH\"\nexec 2>&1\n";
    for (const Command& command : commands) {
        const ProcessResult result = RunOnTerminal({"/bin/bash", "-c", setup + command.line}, 80);
        EXPECT_EQ(result.out, command.expected) << page << ": $ " << command.line;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPageExamples, ::testing::ValuesIn(Pages()),
                         [](const auto& info) { return info.param; });
