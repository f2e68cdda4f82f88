// The main function of the GoogleTest programs: GoogleTest's own, except
// that --gtest_list_tests lists the bare names. GoogleTest follows the name
// of a typed suite and of a value-parameterized test with a comment that
// spells out its type or value ("DigestFamily/MD5.  # TypeParam = ...");
// CMake's gtest_discover_tests builds the ctest names from those lines and,
// when the types or values are named rather than numbered, pastes the whole
// line into every name. Without the comments a test's ctest name is its
// GoogleTest name, such as DigestFamily/MD5.AgreesWithTheOracleAtTheBoundaries,
// which is also the filter that runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// GoogleTest's pattern: '*' any text, '?' any one character.
bool Matches(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip) {
            if (Matches(pattern.substr(1), name.substr(skip))) return true;
        }
        return false;
    }
    return !name.empty() && (pattern[0] == '?' || pattern[0] == name[0]) &&
           Matches(pattern.substr(1), name.substr(1));
}

// Patterns separated by ':'.
bool MatchesAny(std::string_view patterns, std::string_view name) {
    for (std::size_t start = 0;;) {
        const std::size_t end = patterns.find(':', start);
        if (Matches(patterns.substr(start, end - start), name)) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

// --gtest_filter: the positive patterns, then after a '-' the negative ones.
bool Selected(std::string_view filter, std::string_view name) {
    const std::size_t dash = filter.find('-');
    std::string_view positive = filter.substr(0, dash);
    if (positive.empty()) positive = "*";
    return MatchesAny(positive, name) && !(dash != std::string_view::npos && MatchesAny(filter.substr(dash + 1), name));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    const std::string filter = GTEST_FLAG_GET(filter);
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < tests.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *tests.GetTestSuite(i);
        bool named = false;
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const char* test = suite.GetTestInfo(j)->name();
            if (!Selected(filter, std::string(suite.name()) + "." + test)) continue;
            if (!named) std::printf("%s.\n", suite.name());
            named = true;
            std::printf("  %s\n", test);
        }
    }
    return 0;
}
