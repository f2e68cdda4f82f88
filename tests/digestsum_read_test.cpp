// digestsum reads every file to its end, whatever way it takes through the
// library (small files side by side, a large one over threads, standard
// input and what is not regular in pieces), and checks a list as the list
// streams. Compared end to end with coreutils' md5sum and sha256sum; the
// cases that preload the fault-injection library run on the native build
// only.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/digestsum_run.h"
#include "support/files_fixture.h"
#include "support/oracle.h"
#include "support/process.h"

using namespace testing_support;

namespace {

using DigestsumReads = FilesInTempDir;

// A large file, of more than the 16 MiB from which a file wanting several
// digests goes over threads.
constexpr std::size_t kLarge = 16 * 1048576 + 4097;

std::vector<std::string> Preloaded(const std::vector<std::string>& settings) {
    std::vector<std::string> environment = {"LD_PRELOAD=" + kFaultInjection, "ASAN_OPTIONS=verify_asan_link_order=0"};
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

// Files of /proc say their size is 0 and hold data: each operand, among
// several or alone, at every thread count, and md5sum's list of them.
TEST_F(DigestsumReads, FilesOfProcAreReadToTheirEnd) {
    const std::vector<std::string> files = {"/proc/version", "/proc/filesystems", "/proc/cmdline"};
    const ProcessResult peer = Peer("md5sum", files);
    ASSERT_EQ(peer.status, 0);
    for (const char* threads : {"-j1", "-j2", "-j4"}) {
        std::vector<std::string> args = {threads, "-a", "md5"};
        args.insert(args.end(), files.begin(), files.end());
        ExpectSame(RunDigestsum(args), peer, threads);
        ExpectSame(RunDigestsum({threads, "-a", "md5", files[0]}), Peer("md5sum", {files[0]}), "alone");
    }
    Write("list", peer.out);
    ExpectSame(RunDigestsum({"-c", "list"}), Peer("md5sum", {"-c", "list"}), "the list");
}

// A file that grows while it is read (the preloaded library appends to it
// at its first read): its digest is of every byte up to its end, on every
// route and at every thread count, alone or among others.
TEST_F(DigestsumReads, AFileThatGrowsWhileReadIsReadToItsEnd) {
    struct Case {
        std::size_t size;
        std::vector<std::string> args;
        bool alone;
    };
    const Case cases[] = {
        {3000, {"-j1", "-a", "md5"}, false},                 // side by side in the lanes
        {3000, {"-j3", "-a", "md5"}, false},
        {3000, {"-j1", "-a", "md5"}, true},
        {300000, {"-j2", "-a", "md5"}, false},
        {kLarge, {"-j1", "-a", "md5,sha256"}, false},        // one pass on one thread
        {kLarge, {"-j2", "-a", "md5,sha256"}, false},        // its digests over two threads
        {kLarge, {"-j2", "-a", "md5,sha256"}, true},
        {kLarge, {"-j2", "-a", "blake3"}, false},            // one digest's tree over two threads
    };
    const bool b3sum = Peer("b3sum", {"--version"}).status != 127;
    for (const Case& c : cases) {
        if (c.args.back() == "blake3" && !b3sum) continue;  // its oracle is not installed
        Write("before", "b");
        Write("growing", RandomBytes(c.size));
        Write("after", "a");
        ProcessOptions grows;
        grows.environment = Preloaded({"FAULT_PATH=growing", "FAULT_GROW=50000"});
        std::vector<std::string> args = c.args;
        std::vector<std::string> names = {"growing"};
        if (!c.alone) names = {"before", "growing", "after"};
        args.insert(args.end(), names.begin(), names.end());
        const ProcessResult ours = RunDigestsum(args, grows);
        ASSERT_EQ(ReadAll("growing").size(), c.size + 50000) << "the file grew";
        std::string expected;
        const bool two = c.args.back() == "md5,sha256";
        for (const std::string& name : names) {
            if (c.args.back() == "blake3") {
                expected += Peer("b3sum", {name}).out;
                continue;
            }
            expected += Peer("md5sum", {two ? "--tag" : "-t", name}).out;
            if (two) expected += Peer("sha256sum", {"--tag", name}).out;
        }
        std::string label = std::to_string(c.size) + " bytes";
        for (const std::string& arg : c.args) label += " " + arg;
        ExpectSame(ours, {expected, "", 0}, label + (c.alone ? ", alone" : ""));
    }
}

// Standard input, a named pipe and a device among regular files: each read
// as it comes, in order.
TEST_F(DigestsumReads, StandardInputPipesAndDevicesAmongFiles) {
    Write("a", "a");
    Write("b", RandomBytes(70000));
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    const std::string piped = RandomBytes(100000);
    for (const char* threads : {"-j1", "-j2"}) {
        std::thread writer([&] {
            std::ofstream out("fifo", std::ios::binary);
            out << piped;
        });
        ProcessOptions input;
        input.input = "from standard input";
        const ProcessResult ours =
            RunDigestsum({threads, "-a", "sha256", "a", "-", "fifo", "/dev/null", "b", "-", "a"}, input);
        writer.join();
        const std::string expected = OpenSslHex("SHA256", "a") + "  a\n" +
                                     OpenSslHex("SHA256", "from standard input") + "  -\n" +
                                     OpenSslHex("SHA256", piped) + "  fifo\n" + OpenSslHex("SHA256", "") +
                                     "  /dev/null\n" + OpenSslHex("SHA256", ReadAll("b")) + "  b\n" +
                                     OpenSslHex("SHA256", "") + "  -\n" + OpenSslHex("SHA256", "a") + "  a\n";
        ExpectSame(ours, {expected, "", 0}, threads);
    }
}

// A list that fails part-way: the lines before the failure are checked and
// their results written, then the failure is reported as md5sum reports a
// list it cannot read on (status 1, no summary).
TEST_F(DigestsumReads, AListThatFailsPartWayChecksTheLinesBeforeIt) {
    std::string list;
    for (int i = 0; i < 300; ++i) {
        const std::string name = Numbered("f", i);
        Write(name, name);
        list += OpenSslHex("MD5", name) + "  " + name + "\n";
    }
    Write("list", list);
    const std::size_t before = list.find("f100\n") + 5;  // a hundred whole lines
    ProcessOptions fails;
    fails.environment = Preloaded({"FAULT_PATH=list", "FAULT_READ_FAILS=1", "FAULT_READ_AFTER=" + std::to_string(before)});
    std::string expected;
    for (int i = 0; i <= 100; ++i) expected += Numbered("f", i) + ": OK\n";
    ExpectSame(RunDigestsum({"-c", "list"}, fails), {expected, "digestsum: list: read error\n", 1},
               "read error after line 101");
}

// A list far longer than what check mode holds at once: every line is
// checked, the last as the first, in order.
TEST_F(DigestsumReads, AVeryLongListIsCheckedToItsLastLine) {
    Write("a", "a");
    Write("b", "b");
    const std::string a = OpenSslHex("SHA1", "a") + "  a\n", b = OpenSslHex("SHA1", "b") + "  b\n";
    std::string list;
    constexpr int kLines = 2'000'000;
    list.reserve(kLines * a.size() + 100);
    for (int i = 0; i < kLines / 2 - 1; ++i) list += a + b;
    list += a;
    list += OpenSslHex("SHA1", "not b") + "  b\n";  // the last line fails
    Write("list", list);
    ExpectSame(RunDigestsum({"-c", "--quiet", "list"}),
               {"b: FAILED\n", "digestsum: WARNING: 1 computed checksum did NOT match\n", 1}, "2,000,000 lines");
}

}  // namespace
