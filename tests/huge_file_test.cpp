// Files of just over 4 GiB, end to end: sizes and message lengths that no
// longer fit 32 bits, in bytes and in bits. The file is sparse, so it costs
// no disk space; two marks, at its start and just past 4 GiB, make a reader
// whose offset wrapped at 32 bits see other bytes than the true ones. GNU
// coreutils' md5sum and sha1sum give the expected digests. These tests carry
// the ctest label "huge": reading 4 GiB six times takes one to two minutes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/process.h"

using namespace testing_support;

namespace {

constexpr off_t kFourGiB = off_t{1} << 32;
constexpr off_t kSize = kFourGiB + 5;

class HugeFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.path() + "/huge";
        const int fd = ::open(path_.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, kSize), 0);
        ASSERT_EQ(::pwrite(fd, "first", 5, 0), 5);
        ASSERT_EQ(::pwrite(fd, "wrap!", 5, kFourGiB), 5);
        ::close(fd);
    }

    // The line of a coreutils tool for the file: digest, marker, name.
    std::string PeerLine(const std::string& tool, const std::string& option = "--") const {
        const ProcessResult peer = RunProcess({tool, option, path_});
        EXPECT_EQ(peer.status, 0) << peer.err;
        return peer.out;
    }

    TempDir dir_;
    std::string path_;
};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// The report is cut after its MD5 line by a failing open of the SHA-1 pass
// (the preloaded fault-injection library): the remaining eighteen digests of
// 4 GiB would take minutes and add nothing about large sizes.
TEST_F(HugeFile, MultidigestPrintsTheTrueSizeAndMd5) {
    const std::string md5 = PeerLine("/usr/bin/md5sum").substr(0, 32);
    ProcessOptions options;
    options.environment = {"LD_PRELOAD=" + ProgramPath(FAULT_INJECTION_LIB), "ASAN_OPTIONS=verify_asan_link_order=0",
                           "FAULT_PATH=" + path_, "FAULT_OPEN_FAILS=3"};
    const ProcessResult result = RunProgram({ProgramPath(MULTIDIGEST_BIN), path_}, options);
    std::string title = "----=[ " + path_ + " ]=----";
    title.resize(78, '-');
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, title + "\r\n"
                          "Filesize       4.294.967.301  (100000005) hex\r\n"
                          "MD5            " + Upper(md5) + "\r\n"
                          "\r\n"
                          ">>>>>> FATAL:  EFOpenError error raised, with message: Unable to open file \"" +
                              path_ + "\"\r\n"
                          "\r\n");
}

TEST_F(HugeFile, VeritagPrintsTheSameMd5LineAsMd5sum) {
    const ProcessResult result = RunProgram({ProgramPath(VERITAG_BIN), "-b", path_});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, PeerLine("/usr/bin/md5sum", "-b"));
}

TEST_F(HugeFile, SigprintPrintsTheSameSha1LineAsSha1sum) {
    const ProcessResult result = RunProgram({ProgramPath(SIGPRINT_BIN), path_});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, PeerLine("/usr/bin/sha1sum"));
}
