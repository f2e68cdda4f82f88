// The many-message digests against each unit's own entry points: random
// numbers of messages (none, one, fewer than the lanes, many) of random
// lengths around the blocks, the padding limits and the rates, random sets
// and each digest alone, from memory and from files, with and without
// threads, with every lanes engine forced; files that cannot be opened or
// read, among others, give the units' errors and leave the others' values
// intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "digest/job_route.h"
#include "digest/lanes.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/memory_stream.h"
#include "support/multi_oracle.h"
#include "support/oracle.h"
#include "support/process.h"

using namespace digest;
using namespace testing_support;

namespace {

// Lengths at the edges of the 64- and 128-byte blocks, their padding limits
// (55/56, 111/112), the sponge rates (72, 104, 136, 144, 168) and BLAKE3's
// chunk (1024).
constexpr std::size_t kEdges[] = {0,   1,   55,  56,  57,  63,  64,  65,  71,  72,   103,  104,  111, 112,
                                  113, 119, 127, 128, 129, 135, 136, 143, 144, 167, 168, 169, 1023, 1024, 1025};

// A length near an edge, a few blocks on, or now and then anything up to 20000.
std::size_t RandomLength() {
    if (RandomBelow(8) == 0) return RandomBelow(20001);
    return kEdges[RandomBelow(std::size(kEdges))] + 128 * RandomBelow(4) * RandomBelow(2);
}

std::vector<std::string> RandomMessages(std::size_t count) {
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < count; ++i) messages.push_back(RandomBytes(RandomLength()));
    return messages;
}

// Each digest of the suite alone, the variable-length ones at random lengths,
// and all nineteen.
std::vector<TMultiSet> EverySetShape() {
    std::vector<TMultiSet> sets;
    sets.push_back(TMultiSet().AddMD5());
    sets.push_back(TMultiSet().AddSHA1());
    for (std::uint32_t size = 0; size <= static_cast<std::uint32_t>(TSHA2HashSize::sha512_256); ++size) {
        sets.push_back(TMultiSet().AddSHA2(static_cast<TSHA2HashSize>(size)));
    }
    for (std::uint32_t size = 0; size <= static_cast<std::uint32_t>(TKeccakHashSize::SHAKE256); ++size) {
        sets.push_back(
            TMultiSet().AddSHA3(static_cast<TKeccakHashSize>(size), static_cast<std::uint32_t>(8 * RandomBelow(300))));
    }
    sets.push_back(TMultiSet().Add(*FindDigest("blake2b"), static_cast<std::uint32_t>(8 * RandomBelow(65))));
    sets.push_back(TMultiSet().Add(*FindDigest("blake2s"), static_cast<std::uint32_t>(8 * RandomBelow(33))));
    sets.push_back(TMultiSet().Add(*FindDigest("blake3"), static_cast<std::uint32_t>(8 * RandomBelow(300))));
    sets.push_back(TMultiSet::All(8 * 200));
    return sets;
}

// The BLAKE digests together, the variable lengths random, BLAKE3 twice.
TMultiSet BLAKESet() {
    return TMultiSet()
        .Add(*FindDigest("blake2b"), static_cast<std::uint32_t>(8 * RandomBelow(65)))
        .Add(*FindDigest("blake2s"), static_cast<std::uint32_t>(8 * RandomBelow(33)))
        .Add(*FindDigest("blake3"), 0)
        .Add(*FindDigest("blake3"), static_cast<std::uint32_t>(8 * RandomBelow(300)));
}

std::string SetName(const TMultiSet& set) {
    std::string name;
    for (const TMultiRequest& request : set.Requests()) {
        name += std::string(request.Digest->Name) + "/" + std::to_string(request.HashBits) + " ";
    }
    return name;
}

// Both memory forms: the values returned, and the values written into
// results that held others (of other digests, more of them) before.
void ExpectMemory(const TMultiSet& set, const std::vector<std::string>& messages, unsigned threads) {
    std::vector<TLanesMessage> list;
    for (const std::string& message : messages) list.push_back({message.data(), message.size()});
    const std::vector<TMultiHash> values = MemoryLanes(set, list, threads);
    std::vector<TMultiHash> into(messages.size(), TMultiHash{TSHA1Hash{}, TKeccakHash{}, TMD5Hash{}});
    MemoryLanes(set, list, into, threads);
    ASSERT_EQ(values.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(Described(values[i]), Expected(set, messages[i]))
            << "message " << i << " of " << messages.size() << ", " << messages[i].size() << " bytes, " << threads
            << " threads, set " << SetName(set);
        EXPECT_EQ(Described(into[i]), Described(values[i])) << "message " << i << " written into";
    }
}

std::vector<std::string> WriteFiles(const TempDir& dir, const std::vector<std::string>& messages) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < messages.size(); ++i) names.push_back(dir.Write(std::to_string(i) + ".m", messages[i]));
    return names;
}

void ExpectFiles(const TMultiSet& set, const std::vector<std::string>& messages, unsigned threads) {
    TempDir dir;
    const std::vector<std::string> names = WriteFiles(dir, messages);
    const std::vector<TLanesFileResult> results = FileLanes(set, names, threads);
    ASSERT_EQ(results.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_FALSE(results[i].Error) << "file " << i;
        EXPECT_EQ(Described(results[i].Hash), Expected(set, messages[i]))
            << "file " << i << " of " << messages.size() << ", " << messages[i].size() << " bytes, " << threads
            << " threads, set " << SetName(set);
    }
}

std::string ReadFileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Class name and message of an error object, or "" for none.
std::string ErrorText(const std::exception_ptr& error) {
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    }
}

template <class Call>
std::string ErrorOf(Call&& call) {
    try {
        call();
    } catch (...) {
        return ErrorText(std::current_exception());
    }
    return "";
}

TEST(Lanes, RandomCountsLengthsAndSetsGiveTheUnitsValues) {
    for (std::size_t count : {0, 1, 2, 3, 7, 15, 16, 17, 40, 150}) {
        for (int round = 0; round < 4; ++round) {
            const std::vector<TMultiSet> shapes = EverySetShape();
            const TMultiSet set = round % 2 == 0 ? RandomSet() : shapes[RandomBelow(shapes.size())];
            const std::vector<std::string> messages = RandomMessages(count);
            ExpectMemory(set, messages, 1);
            if (round == 0) ExpectMemory(set, messages, 3);
            if (round == 1 && count < 50) ExpectFiles(set, messages, 1 + static_cast<unsigned>(count % 3));
        }
    }
}

TEST(Lanes, EverySetShapeAtTheEdges) {
    std::vector<std::string> messages;
    for (std::size_t size : kEdges) messages.push_back(PatternBytes(size));
    for (std::size_t size : kEdges) messages.push_back(RandomBytes(size + 1024));
    for (const TMultiSet& set : EverySetShape()) {
        ExpectMemory(set, messages, 1);
        ExpectFiles(set, messages, 1);
    }
}

// Files across the read pieces (128 KiB), each also among small ones so that
// lanes end at different times.
TEST(Lanes, FilesAcrossTheReadPieces) {
    std::vector<std::string> messages;
    for (std::size_t size : {131071, 131072, 131073, 262144 + 136, 400000}) {
        messages.push_back(RandomBytes(size));
        messages.push_back(RandomBytes(RandomLength()));
    }
    for (const TMultiSet& set : {TMultiSet().AddMD5(), TMultiSet::All(256), RandomSet(), BLAKESet()}) {
        ExpectFiles(set, messages, 1);
        ExpectFiles(set, messages, 2);
    }
}

// BLAKE2 and BLAKE3, whose lanes hold a message's last block until the
// message ends and BLAKE3's a chunk's flags: lengths at their blocks and
// chunks, and about the chunks with which a BLAKE3 message leaves the lanes
// for its tree (16), each alone and together, one length after another and all
// mixed, from memory and from files, on one thread and on three.
TEST(Lanes, BLAKEAtTheBlockAndChunkEdges) {
    const std::size_t lengths[] = {0,    1,    2,    63,   64,   65,   127,  128,  129,   1023,  1024, 1025,
                                   1088, 2047, 2048, 2049, 3072, 4095, 4096, 4097, 8191,  8192,  8193, 8256,
                                   8257, 8320, 9216, 9217, 16383, 16384, 16385, 70000, 131072, 131073, 300000};
    std::vector<std::string> messages;
    for (std::size_t length : lengths) messages.push_back(RandomBytes(length));
    std::vector<std::string> mixed;
    for (int i = 0; i < 150; ++i) {
        const std::size_t length = lengths[RandomBelow(std::size(lengths) - 3)];
        mixed.push_back(RandomBytes(RandomBelow(2) == 0 ? length : length + RandomBelow(200)));
    }
    const std::vector<TMultiSet> sets = {
        TMultiSet().Add(*FindDigest("blake2b"), 0),  TMultiSet().Add(*FindDigest("blake2b"), 256),
        TMultiSet().Add(*FindDigest("blake2s"), 0),  TMultiSet().Add(*FindDigest("blake2s"), 8),
        TMultiSet().Add(*FindDigest("blake3"), 0),   TMultiSet().Add(*FindDigest("blake3"), 8),
        TMultiSet().Add(*FindDigest("blake3"), 1024), BLAKESet(),
        BLAKESet().AddSHA2(TSHA2HashSize::sha256).AddMD5(),
    };
    for (const TMultiSet& set : sets) {
        for (unsigned threads : {1u, 3u}) {
            ExpectMemory(set, messages, threads);
            ExpectMemory(set, mixed, threads);
            ExpectFiles(set, messages, threads);
        }
    }
}

// A file that cannot be opened (missing, a folder) or is empty, among
// others: each gives what the unit's own file entry point gives for it.
TEST(Lanes, FilesThatCannotBeOpenedGiveTheUnitsErrorsAndSpoilNothing) {
    TempDir dir;
    std::vector<std::string> names, texts;
    const TMultiSet set = TMultiSet::All(256);
    std::filesystem::create_directory(dir.path() + "/folder");
    for (int i = 0; i < 30; ++i) {
        switch (i % 5) {
            case 0: names.push_back(dir.path() + "/missing" + std::to_string(i)); break;
            case 1: names.push_back(dir.path() + "/folder"); break;
            case 2: names.push_back(dir.Write("empty" + std::to_string(i), "")); break;
            default: names.push_back(dir.Write("f" + std::to_string(i), RandomBytes(RandomLength() * 10))); break;
        }
    }
    for (unsigned threads : {1u, 2u, 4u}) {
        std::vector<std::size_t> order;
        std::uint64_t progress = 0;
        TLanesOptions options;
        options.Threads = threads;
        options.Progress = [&](std::uint64_t bytes) { progress += bytes; };
        std::uint64_t total = 0;
        FileLanes(
            set, names,
            [&](std::size_t index, TLanesFileResult& result) {
                order.push_back(index);
                const std::string unitError = ErrorOf([&] { FileMD5(names[index]); });
                EXPECT_EQ(ErrorText(result.Error), unitError) << names[index];
                if (unitError.empty()) {
                    const std::string bytes = ReadFileBytes(names[index]);
                    total += bytes.size();
                    EXPECT_EQ(Described(result.Hash), Expected(set, bytes)) << names[index];
                } else {
                    EXPECT_TRUE(result.Hash.empty());
                }
            },
            options);
        ASSERT_EQ(order.size(), names.size());
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i) << "in the order of the list";
        EXPECT_EQ(progress, total) << "every byte read is reported once";
    }
}

// Far more files than results are held back, behind a large first one: the
// later ones wait for it, and all come out in order.
TEST(Lanes, ManyFilesBehindALargeOne) {
    TempDir dir;
    std::vector<std::string> messages = {RandomBytes(3 * 1048576 + 5)};
    for (int i = 0; i < 5000; ++i) messages.push_back(RandomBytes(RandomBelow(80)));
    const std::vector<std::string> names = WriteFiles(dir, messages);
    const TMultiSet set = TMultiSet().AddSHA1();
    for (unsigned threads : {1u, 3u}) {
        const std::vector<TLanesFileResult> results = FileLanes(set, names, threads);
        ASSERT_EQ(results.size(), messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            ASSERT_EQ(Described(results[i].Hash), Expected(set, messages[i])) << i << ", " << threads << " threads";
        }
    }
}

// No more files open at once than the lanes of the set's widest engine,
// however many are listed.
TEST(Lanes, OpensNoMoreFilesThanLanes) {
    TempDir dir;
    const std::vector<std::string> names = WriteFiles(dir, RandomMessages(300));
    const auto openFiles = [] {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++count;
        }
        return count;
    };
    const std::size_t before = openFiles();
    std::size_t most = 0;
    FileLanes(TMultiSet().AddMD5(), names,
              [&](std::size_t, TLanesFileResult&) { most = std::max(most, openFiles()); });
    EXPECT_GT(most, before) << "files are open while others are handed on";
    EXPECT_LE(most, before + engines::md5Lanes.Run().width);
}

TEST(Lanes, ArgumentsAndTheHandlersOwnErrors) {
    const TMultiSet empty;
    const std::string data = "abc";
    const TLanesMessage message{data.data(), data.size()};
    ExpectError([&] { MemoryLanes(empty, {&message, 1}); }, "Exception", "MemoryLanes: Digest set is empty.");
    std::vector<TMultiHash> two(2);
    ExpectError([&] { MemoryLanes(TMultiSet().AddMD5(), {&message, 1}, two); }, "Exception",
                "MemoryLanes: One value per message is wanted.");
    ExpectError([&] { FileLanes(empty, {"/nonexistent"}); }, "Exception", "FileLanes: Digest set is empty.");
    EXPECT_TRUE(MemoryLanes(TMultiSet().AddMD5(), {}).empty());
    EXPECT_TRUE(FileLanes(TMultiSet().AddMD5(), {}).empty());

    // An exception of the handler stops the work and comes out as it is.
    TempDir dir;
    const std::vector<std::string> names = WriteFiles(dir, RandomMessages(60));
    for (unsigned threads : {1u, 2u}) {
        std::size_t calls = 0;
        TLanesOptions options;
        options.Threads = threads;
        EXPECT_THROW(FileLanes(
                         TMultiSet().AddSHA2(TSHA2HashSize::sha384), names,
                         [&](std::size_t index, TLanesFileResult&) {
                             ++calls;
                             if (index == 20) throw std::runtime_error("stop");
                         },
                         options),
                     std::runtime_error);
        EXPECT_EQ(calls, 21u);
    }
}

// Files that fail part-way, seen through a program run with the fault
// injection preloaded: the failing file gives the unit's read error, the
// others their values, on one thread and on several.
TEST(Lanes, FilesThatFailPartWayGiveTheUnitsErrorsAndSpoilNothing) {
    TempDir dir;
    const std::vector<std::string> messages = {RandomBytes(300000), RandomBytes(500000), RandomBytes(100),
                                               RandomBytes(200000), RandomBytes(0)};
    const std::vector<std::string> names = WriteFiles(dir, messages);
    const std::string& failing = names[1];
    const TMultiSet set = TMultiSet::All(256);
    struct Case {
        const char* setting;
        int open;
        const char* after;  // bytes delivered before the reads fail
        std::string error;
    };
    const std::string openError = "EFOpenError: Unable to open file \"" + failing + "\"";
    const std::string readError = "EReadError: Unable to read file \"" + failing + "\": Input/output error";
    const Case cases[] = {
        {"FAULT_OPEN_FAILS", 1, "0", openError},
        {"FAULT_READ_FAILS", 1, "0", readError},
        {"FAULT_READ_FAILS", 1, "131072", readError},
        {"FAULT_READ_FAILS", 1, "300000", readError},
    };
    for (const Case& c : cases) {
        for (const char* threads : {"1", "2"}) {
            ProcessOptions options;
            options.environment = {"LD_PRELOAD=" + ProgramPath(FAULT_INJECTION_LIB),
                                   "ASAN_OPTIONS=verify_asan_link_order=0", "FAULT_PATH=" + failing,
                                   std::string(c.setting) + "=" + std::to_string(c.open),
                                   std::string("FAULT_READ_AFTER=") + c.after};
            std::vector<std::string> argv = {ProgramPath(LANES_PROBE_BIN), threads, "all"};
            argv.insert(argv.end(), names.begin(), names.end());
            std::string expected;
            for (std::size_t i = 0; i < names.size(); ++i) {
                expected += names[i];
                expected += ':';
                if (&names[i] == &failing) {
                    expected += ' ';
                    expected += c.error;
                } else {
                    for (const TMultiRequest& request : set.Requests()) {
                        expected += ' ';
                        expected += MultiToStr(UnitValue(request, messages[i]));
                    }
                }
                expected += "\n";
            }
            const ProcessResult result = RunProgram(argv, options);
            EXPECT_EQ(result.status, 0) << c.setting << " after " << c.after << ", " << threads << " threads";
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out, expected) << c.setting << " after " << c.after << ", " << threads << " threads";
        }
    }
}

// ---- Jobs: files and streams of every kind, each with digests of its own

// The outcomes of DigestJobs over `jobs`, in the order handed on.
std::vector<TLanesFileResult> RunJobs(std::vector<TDigestJob>& jobs, unsigned threads) {
    std::vector<TLanesFileResult> results;
    std::size_t next = 0;
    TLanesOptions options;
    options.Threads = threads;
    DigestJobs(
        [&](TDigestJob& job) {
            if (next == jobs.size()) return false;
            job = std::move(jobs[next++]);
            return true;
        },
        [&](std::size_t index, TLanesFileResult& result) {
            EXPECT_EQ(index, results.size()) << "in the order of the jobs";
            results.push_back(std::move(result));
        },
        options);
    return results;
}

TDigestJob FileJob(const std::string& name, TMultiSet set) {
    TDigestJob job;
    job.FileName = name;
    job.Set = std::move(set);
    return job;
}

// Small files whose neighbours want other digests, a large file wanting
// several (read in one pass), a stream, a device, a FIFO, a missing file and
// a folder: every job gets its own digests, in order, on one thread or more.
TEST(Jobs, EachJobGetsItsOwnDigestsWhateverItIs) {
    TempDir dir;
    const TMultiSet sets[] = {TMultiSet().AddMD5(), TMultiSet().AddSHA2(TSHA2HashSize::sha256),
                              TMultiSet().AddMD5().AddSHA3(TKeccakHashSize::SHAKE128, 64), TMultiSet().AddSHA1()};
    std::filesystem::create_directory(dir.path() + "/folder");
    const std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string large = RandomBytes(static_cast<std::size_t>(jobs::kLargeFile) + 1000);
    const std::string streamed = RandomBytes(300000), piped = RandomBytes(70000);
    for (unsigned threads : {1u, 2u, 4u}) {
        std::vector<TDigestJob> list;
        std::vector<std::string> contents;  // of each job, or the error it gives
        const auto add = [&](TDigestJob job, std::string content) {
            list.push_back(std::move(job));
            contents.push_back(std::move(content));
        };
        for (int i = 0; i < 12; ++i) {
            const std::string bytes = RandomBytes(RandomLength());
            add(FileJob(dir.Write(std::to_string(i) + ".f", bytes), sets[i % 4]), bytes);
        }
        add(FileJob(dir.Write("large", large), TMultiSet::All(256)), large);
        for (int i = 12; i < 20; ++i) {
            const std::string bytes = RandomBytes(RandomLength());
            add(FileJob(dir.Write(std::to_string(i) + ".f", bytes), sets[0]), bytes);
        }
        TDigestJob stream;
        stream.Input = std::make_unique<MemoryStream>(streamed);
        stream.Set = TMultiSet::All(128);
        add(std::move(stream), streamed);
        add(FileJob("/dev/null", sets[1]), "");
        add(FileJob(fifo, sets[2]), piped);
        add(FileJob(dir.path() + "/missing", sets[0]), "EFOpenError: Unable to open file \"" + dir.path() + "/missing\"");
        add(FileJob(dir.path() + "/folder", sets[0]), "EFOpenError: Unable to open file \"" + dir.path() + "/folder\"");
        add(FileJob(dir.Write("last", "z"), sets[3]), "z");
        std::vector<TMultiSet> asked;
        for (const TDigestJob& job : list) asked.push_back(job.Set);

        std::thread writer([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(::write(fd, piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
            ::close(fd);
        });
        const std::vector<TLanesFileResult> results = RunJobs(list, threads);
        writer.join();
        ASSERT_EQ(results.size(), contents.size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (results[i].Error) {
                EXPECT_EQ(ErrorText(results[i].Error), contents[i]) << "job " << i << ", " << threads << " threads";
            } else {
                EXPECT_EQ(Described(results[i].Hash), Expected(asked[i], contents[i]))
                    << "job " << i << ", " << threads << " threads";
            }
        }
    }
}

// Files whose size reads as 0 but that hold data, read to their end.
TEST(Jobs, FilesOfProcAreReadToTheirEnd) {
    const std::vector<std::string> names = {"/proc/version", "/proc/self/cmdline", "/proc/cpuinfo"};
    for (unsigned threads : {1u, 2u}) {
        std::vector<TDigestJob> list;
        for (const std::string& name : names) list.push_back(FileJob(name, TMultiSet().AddMD5().AddSHA1()));
        const std::vector<TLanesFileResult> results = RunJobs(list, threads);
        ASSERT_EQ(results.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string bytes = ReadFileBytes(names[i]);
            ASSERT_FALSE(bytes.empty()) << names[i];
            EXPECT_EQ(Described(results[i].Hash), Expected(TMultiSet().AddMD5().AddSHA1(), bytes)) << names[i];
        }
    }
}

// A job of no digests gets its error; the others are digested as usual.
TEST(Jobs, AJobOfNoDigestsGetsItsErrorAlone) {
    TempDir dir;
    std::vector<TDigestJob> list;
    list.push_back(FileJob(dir.Write("a", "a"), TMultiSet().AddMD5()));
    list.push_back(FileJob(dir.Write("b", "b"), TMultiSet()));
    list.push_back(FileJob(dir.Write("c", "c"), TMultiSet().AddMD5()));
    const std::vector<TLanesFileResult> results = RunJobs(list, 1);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(Described(results[0].Hash), Expected(TMultiSet().AddMD5(), "a"));
    EXPECT_EQ(ErrorText(results[1].Error), "Exception: DigestJobs: Digest set is empty.");
    EXPECT_EQ(Described(results[2].Hash), Expected(TMultiSet().AddMD5(), "c"));
}

// A file that grows while it is read, through every route (the lanes, one
// pass on the caller's thread and over threads) and FileLanes: its digest is
// of every byte up to the end of the file, however large it was when its
// size was looked at. Seen through lanes_probe with the fault injection
// preloaded, which appends to the file at its first read.
TEST(Jobs, AFileThatGrowsWhileReadIsReadToItsEnd) {
    struct Case {
        std::size_t size;
        const char* set;
        const char* threads;
        bool jobs;
    };
    const std::size_t large = static_cast<std::size_t>(jobs::kLargeFile) + 100;
    const Case cases[] = {
        {5000, "md5", "1", true},   {5000, "md5", "2", true},   {300000, "all", "1", true},
        {large, "all", "1", true},  {large, "all", "2", true},  {5000, "md5", "1", false},
        {large, "all", "2", false}, {300000, "blake", "1", false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string before = dir.Write("before", "b");
        const std::string growing = dir.Write("growing", RandomBytes(c.size));
        const std::string after = dir.Write("after", "a");
        ProcessOptions options;
        options.environment = {"LD_PRELOAD=" + ProgramPath(FAULT_INJECTION_LIB),
                               "ASAN_OPTIONS=verify_asan_link_order=0", "FAULT_PATH=" + growing,
                               "FAULT_GROW=70000"};
        std::vector<std::string> argv = {ProgramPath(LANES_PROBE_BIN), c.threads, c.set};
        if (c.jobs) argv.push_back("--jobs");
        argv.insert(argv.end(), {before, growing, after});
        const ProcessResult result = RunProgram(argv, options);
        const std::string grown = ReadFileBytes(growing);
        ASSERT_EQ(grown.size(), c.size + 70000) << "the file grew";
        const std::string name = c.set;
        const TMultiSet set = name == "all"     ? TMultiSet::All(256)
                              : name == "blake" ? TMultiSet()
                                                      .Add(*FindDigest("blake2b"), 0)
                                                      .Add(*FindDigest("blake2s"), 0)
                                                      .Add(*FindDigest("blake3"), 0)
                                                : TMultiSet().AddMD5();
        std::string expected;
        for (const auto& [name, bytes] : {std::pair{before, std::string("b")}, std::pair{growing, grown},
                                          std::pair{after, std::string("a")}}) {
            expected += name + ":";
            for (const TMultiRequest& request : set.Requests()) {
                expected += ' ';
                expected += MultiToStr(UnitValue(request, bytes));
            }
            expected += "\n";
        }
        const std::string what = std::to_string(c.size) + " bytes, " + c.set + ", " + c.threads + " threads" +
                                 (c.jobs ? ", DigestJobs" : ", FileLanes");
        EXPECT_EQ(result.status, 0) << what;
        EXPECT_EQ(result.err, "") << what;
        EXPECT_EQ(result.out, expected) << what;
    }
}

// How a job is read and how many files a scheduler takes, as tables.
TEST(Jobs, RoutesAndFilesPerThread) {
    using jobs::Route;
    struct RouteCase {
        TFileProbe probe;
        TFileKinds kinds;
        bool spreads;
        Route route;
    };
    constexpr std::int64_t kLarge = jobs::kLargeFile;
    const RouteCase routes[] = {
        {{ENOENT, false, 0}, TFileKinds::AnyButFolder, true, Route::Lanes},  // the open says why
        {{0, false, 0}, TFileKinds::AnyButFolder, false, Route::Stream},     // a device, a FIFO, a folder
        {{0, false, 0}, TFileKinds::Regular, false, Route::Lanes},           // refused by the open
        {{0, true, 0}, TFileKinds::AnyButFolder, true, Route::Lanes},        // /proc: read to its end anyway
        {{0, true, kLarge - 1}, TFileKinds::AnyButFolder, true, Route::Lanes},
        {{0, true, kLarge}, TFileKinds::AnyButFolder, true, Route::OnePass},
        {{0, true, kLarge}, TFileKinds::Regular, true, Route::OnePass},
        {{0, true, kLarge * 100}, TFileKinds::AnyButFolder, false, Route::Lanes},  // nothing to share
    };
    for (const RouteCase& c : routes) {
        EXPECT_EQ(jobs::RouteOf(c.probe, c.kinds, c.spreads), c.route)
            << "error " << c.probe.Error << ", regular " << c.probe.Regular << ", size " << c.probe.Size
            << (c.spreads ? ", spreads" : "");
    }
    struct TakeCase {
        std::size_t queued;
        unsigned threads;
        bool takes;
    };
    const TakeCase takes[] = {
        {0, 1, false}, {1, 1, true}, {1, 2, false}, {2, 2, true}, {3, 4, false}, {4, 4, true}, {100, 4, true},
    };
    for (const TakeCase& c : takes) {
        EXPECT_EQ(jobs::TakesAnother(c.queued, c.threads), c.takes) << c.queued << " queued, " << c.threads << " threads";
    }
}

// Every engine of the lanes families and of the several-sponge family,
// forced, against the units.
class LanesForcedEngine : public EngineTest {};

TEST_P(LanesForcedEngine, AgreesWithTheUnits) {
    for (std::size_t count : {1, 5, 16, 33, 70}) {
        const std::vector<std::string> messages = RandomMessages(count);
        ExpectMemory(TMultiSet::All(8 * 200), messages, 1);
        ExpectMemory(BLAKESet(), messages, 1);
        ExpectMemory(RandomSet(), messages, 2);
        if (count == 33) {
            ExpectFiles(TMultiSet::All(256), messages, 1);
            ExpectFiles(BLAKESet(), messages, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LanesForcedEngine,
                         ::testing::ValuesIn(UsableEngines({&engines::md5Lanes, &engines::sha1Lanes,
                                                            &engines::sha256Lanes, &engines::sha512Lanes,
                                                            &engines::keccakSponges, &engines::blake2bLanes,
                                                            &engines::blake2sLanes, &engines::blake3Lanes})),
                         EngineCaseName);

}  // namespace
