#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "digest/errors.h"
#include "digest/stream.h"
#include "support/oracle.h"
#include "support/process.h"

using namespace digest;
using namespace testing_support;

namespace {

// The open fails with the library's text and the system's error number
// (EINVAL for an entry that opens but is not a regular file, so that the
// error always says why).
void ExpectOpenError(const std::string& name, int systemError) {
    try {
        TFileStream stream(name);
        FAIL() << "opened " << name;
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(), "Unable to open file \"" + name + "\"");
        EXPECT_EQ(error.SystemError(), systemError) << name;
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

// Small requests come from the read-ahead buffer, large ones straight from
// the file; whatever the mix, the bytes, the counts and the position are those
// of the file, also across a SetPosition and at the end.
TEST(FileStream, ReadAheadDeliversTheFileInAnyMixOfRequests) {
    constexpr std::size_t ahead = TFileStream::kReadAhead;
    const std::string data = PatternBytes(3 * ahead + 123);
    TempDir dir;
    TFileStream stream(dir.Write("data", data));
    std::string buffer(2 * ahead, '\0');
    std::size_t at = 0;
    for (std::size_t request : {std::size_t{1}, std::size_t{4096}, ahead - 1, ahead, std::size_t{7}, ahead + 5,
                                std::size_t{4096}, ahead, std::size_t{4096}}) {
        const std::size_t expected = std::min(request, data.size() - at);
        ASSERT_EQ(stream.Read(buffer.data(), request), expected) << "request of " << request << " at " << at;
        ASSERT_EQ(buffer.substr(0, expected), data.substr(at, expected)) << "request of " << request;
        at += expected;
        ASSERT_EQ(stream.Position(), static_cast<std::int64_t>(at));
    }
    EXPECT_EQ(at, data.size());
    EXPECT_EQ(stream.Read(buffer.data(), 4096), 0u);

    for (std::int64_t position : {std::int64_t{5}, std::int64_t(ahead) + 3, std::int64_t{0}}) {
        stream.SetPosition(position);
        EXPECT_EQ(stream.Position(), position);
        ASSERT_EQ(stream.Read(buffer.data(), 100), 100u);
        EXPECT_EQ(buffer.substr(0, 100), data.substr(static_cast<std::size_t>(position), 100));
        EXPECT_EQ(stream.Position(), position + 100);
    }
    EXPECT_EQ(stream.Size(), static_cast<std::int64_t>(data.size()));
}

TEST(FileStream, SizeIsSixtyFourBits) {
    TempDir dir;
    const std::string name = dir.Write("sparse", "");
    ASSERT_EQ(::truncate(name.c_str(), 5'000'000'123LL), 0);
    EXPECT_EQ(TFileStream(name).Size(), 5'000'000'123LL);
}

TEST(FileStream, OpensRegularFilesOnly) {
    TempDir dir;
    ExpectOpenError(dir.path() + "/missing", ENOENT);
    ExpectOpenError(dir.path(), EISDIR);
    ExpectOpenError("/dev/null", EINVAL);

    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ExpectOpenError(fifo, EINVAL);  // and does not wait for a writer

    const std::string socketPath = dir.path() + "/socket";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ExpectOpenError(socketPath, ENXIO);
    ::close(fd);
}

// Opened for anything but a folder: a device and a FIFO are read as they
// come (the FIFO once a writer has it open), a folder is refused as before.
TEST(FileStream, AnythingButAFolderReadsDevicesAndFifos) {
    TempDir dir;
    char buffer[16];
    TFileStream null(std::filesystem::path("/dev/null"), TFileKinds::AnyButFolder);
    EXPECT_EQ(null.Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(null.CanReadAt());

    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "through", 7), 7);
        ::close(fd);
    });
    {
        TFileStream stream(std::filesystem::path(fifo), TFileKinds::AnyButFolder);
        EXPECT_FALSE(stream.CanReadAt());
        EXPECT_EQ(stream.Read(buffer, sizeof buffer), 7u);
        EXPECT_EQ(std::string(buffer, 7), "through");
        EXPECT_EQ(stream.Read(buffer, sizeof buffer), 0u);
    }
    writer.join();

    try {
        TFileStream folder(std::filesystem::path(dir.path()), TFileKinds::AnyButFolder);
        FAIL() << "opened a folder";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.SystemError(), EISDIR);
    }
}

TEST(FileStream, AFailingReadRaisesEReadError) {
    // /proc/self/mem is a regular file whose first page is not mapped: the
    // read fails with an I/O error.
    TFileStream stream("/proc/self/mem");
    char buffer[16];
    for (const bool positioned : {false, true}) {
        try {
            if (positioned) {
                stream.ReadAt(buffer, sizeof buffer, 0);
            } else {
                stream.Read(buffer, sizeof buffer);
            }
            FAIL() << "the read succeeded" << (positioned ? " at a position" : "");
        } catch (const EReadError& error) {
            EXPECT_STREQ(error.ClassName(), "EReadError");
            EXPECT_EQ(error.Message(), "Unable to read file \"/proc/self/mem\": Input/output error");
            EXPECT_EQ(error.SystemError(), EIO);
        }
    }
}

// Reads at positions: where asked, up to the end of the file, from several
// threads at once, and without moving the stream or spoiling what it read
// ahead.
TEST(FileStream, ReadAtReadsWhereAskedAndLeavesTheStreamAsItWas) {
    TempDir dir;
    const std::string data = RandomBytes(300000);
    TFileStream stream(dir.Write("data", data));
    ASSERT_TRUE(stream.CanReadAt());
    char head[10];
    ASSERT_EQ(stream.Read(head, sizeof head), sizeof head);  // fills the read-ahead

    struct Case {
        std::int64_t offset;
        std::size_t count;
        std::size_t expected;
    };
    const Case cases[] = {
        {0, 1000, 1000}, {5000, 200000, 200000}, {299990, 100, 10}, {300000, 10, 0}, {300005, 10, 0}, {7, 0, 0},
    };
    std::string buffer(200000, '\0');
    for (const Case& c : cases) {
        EXPECT_EQ(stream.ReadAt(buffer.data(), c.count, c.offset), c.expected) << "at " << c.offset;
        EXPECT_EQ(buffer.substr(0, c.expected), data.substr(static_cast<std::size_t>(std::min<std::int64_t>(c.offset, 300000)), c.expected))
            << "at " << c.offset;
    }

    std::vector<std::string> pieces(4, std::string(75000, '\0'));
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        readers.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) stream.ReadAt(pieces[i].data(), 75000, static_cast<std::int64_t>(75000 * i));
        });
    }
    for (std::thread& reader : readers) reader.join();
    for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i], data.substr(75000 * i, 75000)) << "piece " << i;

    EXPECT_EQ(stream.Position(), 10);
    char next[20];
    ASSERT_EQ(stream.Read(next, sizeof next), sizeof next);
    EXPECT_EQ(std::string(next, sizeof next), data.substr(10, 20));
}
