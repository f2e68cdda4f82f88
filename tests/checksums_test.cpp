// The checksums: the standard check values through every entry point; the
// tools they stand for as oracles on files (cksum for the POSIX CRC, sum -s
// and sum -r for the System V and BSD sums, Python's zlib.crc32 for CRC32B,
// rhash --crc32c for CRC32C), their outputs compared byte for byte; every
// engine against the portable one, from the kernel up; the text as each tool
// prints it, and parsed back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "digest/checksums.h"
#include "digest/engines/kernels.h"
#include "digest/engines/registry.h"
#include "support/digest_harness.h"
#include "support/engine_cases.h"
#include "support/memory_stream.h"
#include "support/oracle.h"
#include "support/process.h"
#include "support/sm3_crc_units.h"
#include "support/stream_cases.h"
#include "support/vector_file.h"

using namespace digest;
using namespace testing_support;
namespace engines = digest::engines;

namespace {

template <class U>
class Checksum : public ::testing::Test {};

struct LabelOf {
    template <class U>
    static std::string GetName(int) {
        return U::kLabel;
    }
};

using ChecksumUnits = ::testing::Types<units::CRC, units::CRC32B, units::CRC32C, units::SysV, units::BSD>;
TYPED_TEST_SUITE(Checksum, ChecksumUnits, LabelOf);

// The lengths of the boundary table: the first few, then around the folding
// engines' widths (16 bytes, 64 bytes, four and eight registers of either),
// the portable engine's 16 and 8 bytes, the crc32 instruction's streams of
// 128 and 1024 bytes, and the stream piece.
const std::vector<std::size_t>& BoundarySizes() {
    static const std::vector<std::size_t> sizes = [] {
        std::vector<std::size_t> list;
        for (std::size_t n = 0; n <= 8; ++n) list.push_back(n);
        for (std::size_t edge : {16, 32, 64, 128, 255, 256, 384, 511, 512, 1024, 3 * 128, 3 * 1024, 4096, 6 * 1024,
                                 256 * 1024}) {
            list.insert(list.end(), {edge - 1, edge, edge + 1});
        }
        return list;
    }();
    return sizes;
}

TYPED_TEST(Checksum, EveryEntryPointAgreesAtTheBoundariesAndInRandomSplits) {
    using U = TypeParam;
    TempDir dir;
    for (std::size_t size : BoundarySizes()) {
        const std::string message = PatternBytes(size);
        const std::string expected = U::Hex(U::Memory(message.data(), size));
        ExpectEveryEntryPoint<U>(message, expected, size < 600 ? &dir : nullptr);
        // Misaligned starts.
        for (std::size_t offset : {1, 3, 7, 15, 33, 63}) {
            const std::string shifted = std::string(offset, 'x') + message;
            EXPECT_EQ(U::Hex(U::Memory(shifted.data() + offset, size)), expected) << offset << " bytes in";
        }
    }
}

TYPED_TEST(Checksum, StreamsFollowTheRulesOfEveryUnit) {
    using U = TypeParam;
    ExpectStreamCountSelectsTheBytes<U>();
    ExpectStreamPieces<U>(U::kPiece);
    ExpectShortAndFailingStreams<U>(U::kPiece);
    ExpectError([] { U::Stream(nullptr, -1); }, "Exception", std::string(U::kStreamEntry) + ": Stream is not assigned.");
    TempDir dir;
    ExpectError([&] { U::File(dir.path() + "/missing"); }, "EFOpenError",
                "Unable to open file \"" + dir.path() + "/missing\"");
}

TYPED_TEST(Checksum, WideStringTakesUtf16CodeUnitsLowByteFirst) {
    using U = TypeParam;
    const std::string bytes("a\0\xAC\x20" "b\0", 6);
    EXPECT_EQ(U::Hex(U::WideString(u"a\u20ACb")), U::Hex(U::Memory(bytes.data(), bytes.size())));
}

TYPED_TEST(Checksum, TextParsesBackThroughEveryParseForm) {
    using U = TypeParam;
    const typename U::Hash other = U::String("other");
    for (int round = 0; round < 50; ++round) {
        const typename U::Hash hash = U::String(RandomBytes(RandomBelow(3000)));
        const std::string text = U::ToStr(hash);
        EXPECT_TRUE(U::Same(U::Parse(text), hash)) << text;
        typename U::Hash parsed = other;
        ASSERT_TRUE(U::TryParse(text, parsed)) << text;
        EXPECT_TRUE(U::Same(parsed, hash)) << text;
        EXPECT_TRUE(U::Same(U::ParseDef(text, other), hash)) << text;
        EXPECT_EQ(U::ToStr(parsed), text);
    }
}

// ---- The check values ------------------------------------------------------

// "123456789" and its check values: the CRC file gives cksum's value in
// decimal, zlib's and Castagnoli's in hexadecimal.
TEST(Checksums, CheckValuesThroughEveryEntryPoint) {
    TempDir dir;
    std::size_t seen = 0;
    for (const ColumnLine& line : LoadColumnFile("sm3_crc/check_values.txt", 3)) {
        const std::string& name = line.columns[0];
        const std::string message = HexToBytes(line.columns[1]), value = line.columns[2];
        const std::string length = std::to_string(message.size());
        SCOPED_TRACE(name + " at line " + std::to_string(line.line));
        if (name == "crc") {
            ExpectEveryEntryPoint<units::CRC>(message, value + " " + length, &dir);
        } else if (name == "crc32b") {
            ExpectEveryEntryPoint<units::CRC32B>(message, std::to_string(std::stoul(value, nullptr, 16)) + " " + length,
                                                 &dir);
        } else if (name == "crc32c") {
            std::string upper = value;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ExpectEveryEntryPoint<units::CRC32C>(message, upper, &dir);
        } else {
            continue;
        }
        ++seen;
    }
    EXPECT_EQ(seen, 3u);
}

// ---- The tools as oracles --------------------------------------------------

// The full path of a program on PATH, or "" when there is none.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

// Files at the boundaries and a few large ones: 2^16 + 1 and 2^24 bytes give
// the CRC's length suffix three and four bytes; 17 MiB of 0xFF bytes carry
// the System V sum past 32 bits.
class ToolOracles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        std::vector<std::size_t> sizes = BoundarySizes();
        sizes.insert(sizes.end(), {65535, 65536, 65537, 1000000, 16u << 20});
        for (std::size_t size : sizes) {
            std::string name = std::to_string(size);
            name.append(" bytes");
            names_.push_back(dir_->Write(name, RandomBytes(size)));
        }
        names_.push_back(dir_->Write("ones", std::string(17u << 20, '\xFF')));
    }
    static void TearDownTestSuite() {
        names_.clear();
        dir_.reset();
    }

    // The output of a tool over every file, or a skip when it is not here.
    static std::string Run(const std::string& tool, std::vector<std::string> arguments) {
        const std::string program = FindProgram(tool);
        if (program.empty()) return "";
        arguments.insert(arguments.begin(), program);
        arguments.insert(arguments.end(), names_.begin(), names_.end());
        const ProcessResult result = RunProcess(arguments);
        EXPECT_EQ(result.status, 0) << tool << ": " << result.err;
        return result.out;
    }

    // Our lines: `text(name)`, then `separator` and the name.
    template <class Text>
    static std::string Lines(Text&& text, const std::string& separator) {
        std::string lines;
        for (const std::string& name : names_) lines += text(name) + separator + name + "\n";
        return lines;
    }

    static inline std::unique_ptr<TempDir> dir_;
    static inline std::vector<std::string> names_;
};

TEST_F(ToolOracles, CRCIsWhatCksumPrints) {
    const std::string expected = Run("cksum", {});
    if (expected.empty()) GTEST_SKIP() << "no cksum";
    EXPECT_EQ(Lines([](const std::string& name) { return CRCToStr(FileCRC(name)); }, " "), expected);
}

TEST_F(ToolOracles, SysVIsWhatSumDashSPrints) {
    const std::string expected = Run("sum", {"-s"});
    if (expected.empty()) GTEST_SKIP() << "no sum";
    EXPECT_EQ(Lines([](const std::string& name) { return SysVToStr(FileSysV(name)); }, " "), expected);
}

TEST_F(ToolOracles, BSDIsWhatSumDashRPrints) {
    const std::string expected = Run("sum", {"-r"});
    if (expected.empty()) GTEST_SKIP() << "no sum";
    EXPECT_EQ(Lines([](const std::string& name) { return BSDToStr(FileBSD(name)); }, " "), expected);
}

TEST_F(ToolOracles, CRC32BIsZlibsCrc32) {
    const std::string expected =
        Run("python3", {"-c",
                        "import sys, zlib\n"
                        "for name in sys.argv[1:]:\n"
                        "    data = open(name, 'rb').read()\n"
                        "    print(zlib.crc32(data), len(data), name)\n"});
    if (expected.empty()) GTEST_SKIP() << "no python3";
    EXPECT_EQ(Lines([](const std::string& name) { return CRC32BToStr(FileCRC32B(name)); }, " "), expected);
}

TEST_F(ToolOracles, CRC32CIsWhatRhashPrints) {
    const std::string expected = Run("rhash", {"--crc32c"});
    if (expected.empty()) GTEST_SKIP() << "no rhash";
    EXPECT_EQ(Lines([](const std::string& name) { return ToLower(CRC32CToStr(FileCRC32C(name))); }, "  "), expected);
}

// ---- Engines ---------------------------------------------------------------

// A checksum family and its portable engine, which every other is held to.
struct KernelRow {
    engines::Family<engines::Checksum32>* family;
    engines::Checksum32 portable;
};

const KernelRow kKernels[] = {
    {&engines::crcPosix, engines::CRCPortable}, {&engines::crc32b, engines::CRC32BPortable},
    {&engines::crc32c, engines::CRC32CPortable}, {&engines::sysv, engines::SysVPortable},
    {&engines::bsd, engines::BSDPortable},
};

class ChecksumEngine : public EngineTest {};

// The engine function itself, from random running values: every boundary
// length at every start from 0 to 63 bytes into a buffer of its own size
// (which the sanitizer build watches for reads past the end), then random
// lengths.
TEST_P(ChecksumEngine, KernelAgreesWithThePortableOneAtEveryStart) {
    for (const KernelRow& row : kKernels) {
        if (!Runs(*row.family)) continue;
        const engines::Checksum32 run = row.family->Run();
        for (std::size_t size : BoundarySizes()) {
            for (std::size_t offset = 0; offset < 64; ++offset) {
                const std::string bytes = RandomBytes(offset + size);
                const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset;
                const auto start = static_cast<std::uint32_t>(Random()());
                ASSERT_EQ(run(start, data, size), row.portable(start, data, size))
                    << size << " bytes, " << offset << " in";
            }
        }
        for (int round = 0; round < 300; ++round) {
            const std::string bytes = RandomBytes(RandomBelow(70000));
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            const auto start = static_cast<std::uint32_t>(Random()());
            ASSERT_EQ(run(start, data, bytes.size()), row.portable(start, data, bytes.size())) << bytes.size();
        }
    }
}

TEST_P(ChecksumEngine, EveryEntryPointAgreesWithThePortableEngine) {
    units::Checksums::ForEach([&]<class U>() {
        if (!Runs(U::Family())) return;
        ExpectAgreesWithPortable<U>({0, 1, 15, 16, 17, 63, 64, 65, 255, 256, 257, 511, 512, 513, 3071, 3072, 3073,
                                     U::kPiece - 1, U::kPiece, U::kPiece + 1},
                                    40, 5000);
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, ChecksumEngine,
                         ::testing::ValuesIn(UsableEngines({&engines::crcPosix, &engines::crc32b, &engines::crc32c,
                                                            &engines::sysv, &engines::bsd})),
                         EngineCaseName);

// ---- Text ------------------------------------------------------------------

// Each as its tool prints it, at the edges of its fields.
TEST(Checksums, TextIsWhatTheirToolsPrint) {
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {CRCToStr({0, 0}), "0 0"},
        {CRCToStr({4294967295u, 18446744073709551615ull}), "4294967295 18446744073709551615"},
        {CRC32BToStr({0xCBF43926u, 9}), "3421780262 9"},
        {CRC32CToStr({0xE3069283u, 9}), "E3069283"},
        {CRC32CToStr({0x1u, 0}), "00000001"},
        {SysVToStr({0, 0}), "0 0"},
        {SysVToStr({65535, 123456}), "65535 123456"},
        {BSDToStr({0, 0}), "00000     0"},
        {BSDToStr({42, 1}), "00042     1"},
        {BSDToStr({65535, 99999}), "65535 99999"},
        {BSDToStr({1, 123456}), "00001 123456"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Checksums, TextThatIsNotTheirToolsIsRefused) {
    for (const std::string text : {"", "1", "1 ", " 1 1", "1 1 ", "1  x", "x 1", "1 -1", "+1 1", "1\t1", "1 1 1",
                                   "4294967296 1", "1 18446744073709551616"}) {
        TCRCHash crc{};
        EXPECT_FALSE(TryStrToCRC(text, crc)) << '"' << text << '"';
        EXPECT_FALSE(TryStrToCRC32B(text, crc)) << '"' << text << '"';
        TSumHash sum{};
        EXPECT_FALSE(TryStrToSysV(text, sum)) << '"' << text << '"';
        EXPECT_FALSE(TryStrToBSD(text, sum)) << '"' << text << '"';
    }
    TSumHash sum{};
    EXPECT_FALSE(TryStrToSysV("65536 1", sum));
    EXPECT_TRUE(TryStrToBSD("00042     1", sum));
    EXPECT_TRUE(sum.Value == 42 && sum.Blocks == 1);
    ExpectError([] { StrToCRC("1 x"); }, "EConvertError", "\"1 x\" is not a valid CRC checksum");
    ExpectError([] { StrToBSD("1"); }, "EConvertError", "\"1\" is not a valid BSD checksum");
    // Castagnoli's is hexadecimal text, read right-aligned like every digest.
    TCRCHash crc{};
    EXPECT_FALSE(TryStrToCRC32C("E306928G", crc));
    ExpectError([] { StrToCRC32C("e30692 3"); }, "EConvertError", "\"$e30692 3\" is an invalid integer");
    EXPECT_EQ(StrToCRC32C("e3069283").Value, 0xE3069283u);
    EXPECT_EQ(StrToCRC32C("1").Value, 1u);
}

// Records are equal when their texts are; the greater (its value, then its
// count where the text shows one) compares as -1.
TEST(Checksums, CompareAndSameFollowTheText) {
    EXPECT_EQ(CompareCRC({2, 0}, {1, 9}), -1);
    EXPECT_EQ(CompareCRC({1, 9}, {2, 0}), 1);
    EXPECT_EQ(CompareCRC({1, 10}, {1, 9}), -1);
    EXPECT_FALSE(SameCRC({1, 10}, {1, 9}));
    EXPECT_TRUE(SameCRC32C({1, 10}, {1, 9})) << "the count is not shown";
    EXPECT_EQ(CompareCRC32C({1, 10}, {1, 9}), 0);
    EXPECT_EQ(CompareBSD({7, 1}, {7, 2}), 1);
    EXPECT_TRUE(SameSysV({7, 2}, {7, 2}));
}

TEST(Checksums, FinalFreesTheContextAndLeavesTheHandleNull) {
    TCRCContext context = InitCRC();
    UpdateCRC(context, "1234", 4);
    EXPECT_EQ(CRCToStr(FinalCRC(context, "56789", 5)), "930766865 9");
    EXPECT_EQ(context, nullptr);
}

}  // namespace
