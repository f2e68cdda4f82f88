#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "digest/errors.h"
#include "digest/stream.h"
#include "support/process.h"

using namespace digest;
using namespace testing_support;

namespace {

void ExpectOpenError(const std::string& name) {
    try {
        TFileStream stream(name);
        FAIL() << "opened " << name;
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(), "Unable to open file \"" + name + "\"");
    }
}

}  // namespace

TEST(FileStream, ReadsSeeksAndReportsTheSize) {
    TempDir dir;
    TFileStream stream(dir.Write("data", "0123456789"));
    EXPECT_EQ(stream.Size(), 10);
    char buffer[16] = {};
    EXPECT_EQ(stream.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(stream.Position(), 4);
    stream.SetPosition(8);
    EXPECT_EQ(stream.Read(buffer, 16), 2u);
    EXPECT_EQ(stream.Read(buffer, 16), 0u);
}

TEST(FileStream, SizeIsSixtyFourBits) {
    TempDir dir;
    const std::string name = dir.Write("sparse", "");
    ASSERT_EQ(::truncate(name.c_str(), 5'000'000'123LL), 0);
    EXPECT_EQ(TFileStream(name).Size(), 5'000'000'123LL);
}

TEST(FileStream, OpensRegularFilesOnly) {
    TempDir dir;
    ExpectOpenError(dir.path() + "/missing");
    ExpectOpenError(dir.path());
    ExpectOpenError("/dev/null");

    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ExpectOpenError(fifo);  // and does not wait for a writer

    const std::string socketPath = dir.path() + "/socket";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ExpectOpenError(socketPath);
    ::close(fd);
}

TEST(FileStream, AFailingReadRaisesEReadError) {
    // /proc/self/mem is a regular file whose first page is not mapped: the
    // read fails with an I/O error.
    TFileStream stream("/proc/self/mem");
    char buffer[16];
    try {
        stream.Read(buffer, sizeof buffer);
        FAIL() << "the read succeeded";
    } catch (const EReadError& error) {
        EXPECT_STREQ(error.ClassName(), "EReadError");
        EXPECT_EQ(error.Message(), "Unable to read file \"/proc/self/mem\": Input/output error");
    }
}
