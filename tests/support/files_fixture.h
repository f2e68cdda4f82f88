// A test fixture whose files live in a fresh temporary directory that is
// also the working directory while the test runs, so that programs under
// test are given short relative names and print them back unchanged.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace testing_support {

class FilesInTempDir : public ::testing::Test {
protected:
    FilesInTempDir() : cwd_(dir_.path()) {}

    // Writes a file into the directory and returns its relative name.
    std::string Write(const std::string& name, const std::string& contents) {
        dir_.Write(name, contents);
        return name;
    }
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
    ScopedWorkingDir cwd_;
};

}  // namespace testing_support
