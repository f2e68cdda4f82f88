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
#include <vector>

#include "digest/lanes.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/multi_oracle.h"
#include "support/oracle.h"
#include "support/process.h"

using namespace digest;
using namespace testing_support;

namespace {

// Lengths at the edges of the 64- and 128-byte blocks, their padding limits
// (55/56, 111/112) and the sponge rates (72, 104, 136, 144, 168).
constexpr std::size_t kEdges[] = {0,   1,   55,  56,  57,  63,  64,  65,  71,  72,  103, 104, 111,
                                  112, 113, 119, 127, 128, 129, 135, 136, 143, 144, 167, 168, 169};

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
    sets.push_back(TMultiSet::All(8 * 200));
    return sets;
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
            const TMultiSet set = round % 2 == 0 ? RandomSet() : EverySetShape()[RandomBelow(20)];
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
    for (const TMultiSet& set : {TMultiSet().AddMD5(), TMultiSet::All(256), RandomSet()}) {
        ExpectFiles(set, messages, 1);
        ExpectFiles(set, messages, 2);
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

// Every engine of the lanes families and of the several-sponge family,
// forced, against the units.
class LanesForcedEngine : public EngineTest {};

TEST_P(LanesForcedEngine, AgreesWithTheUnits) {
    for (std::size_t count : {1, 5, 16, 33, 70}) {
        const std::vector<std::string> messages = RandomMessages(count);
        ExpectMemory(TMultiSet::All(8 * 200), messages, 1);
        ExpectMemory(RandomSet(), messages, 2);
        if (count == 33) ExpectFiles(TMultiSet::All(256), messages, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, LanesForcedEngine,
                         ::testing::ValuesIn(UsableEngines({&engines::md5Lanes, &engines::sha1Lanes,
                                                            &engines::sha256Lanes, &engines::sha512Lanes,
                                                            &engines::keccakSponges})),
                         EngineCaseName);

}  // namespace
