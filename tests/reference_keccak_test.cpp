// The reference Keccak sponge of the test support, checked against published
// known answers before other tests rely on it as an oracle.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/reference_keccak.h"
#include "support/vector_file.h"

using namespace testing_support;

namespace {

// The bytes written as space-separated hexadecimal pairs on the line after
// the first line equal to `heading`, from position `from` of `text` on;
// `from` moves past that line.
std::string BytesAfter(const std::string& text, const std::string& heading, std::size_t& from) {
    const std::size_t at = text.find("\n" + heading + "\n", from);
    if (at == std::string::npos) throw std::runtime_error("no \"" + heading + "\" in the trace");
    const std::size_t start = at + heading.size() + 2;
    const std::size_t end = text.find('\n', start);
    std::istringstream pairs(text.substr(start, end - start));
    std::string hex, pair;
    while (pairs >> pair) hex += pair;
    from = end;
    return HexToBytes(hex);
}

ReferenceKeccakLanes LanesOf(const std::string& bytes) {
    EXPECT_EQ(bytes.size(), 200u);
    ReferenceKeccakLanes lanes{};
    for (std::size_t i = 0; i < 200 && i < bytes.size(); ++i) {
        lanes[i / 8] |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * (i % 8));
    }
    return lanes;
}

std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        text.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
        text.push_back(kDigits[static_cast<unsigned char>(c) & 0x0F]);
    }
    return text;
}

}  // namespace

// The Keccak team's trace of Keccak[r=1024, c=576] lists the state before
// and after each call of the permutation: the first three (one absorbed
// block, two squeezed) are taken as they stand.
TEST(ReferenceKeccak, PermutationFollowsThePublishedTrace) {
    std::ifstream in(std::string(TEST_VECTOR_DIR) + "/keccak/KeccakSpongeIntermediateValues_r1024c576.txt");
    ASSERT_TRUE(in);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string trace = whole.str();
    std::size_t from = 0;
    for (int call = 1; call <= 3; ++call) {
        ReferenceKeccakLanes lanes = LanesOf(BytesAfter(trace, "Input of permutation:", from));
        const ReferenceKeccakLanes after = LanesOf(BytesAfter(trace, "State after permutation:", from));
        ReferenceKeccakF1600(lanes);
        EXPECT_EQ(lanes, after) << "call " << call;
    }
}

// Whole-byte messages of the known-answer files through the sponge with each
// file's rate and padding byte. The rows cover the three padding bytes, rates
// from 72 to 168 bytes, messages of one byte short of a block (padding byte
// and final bit in one byte), of exactly a block and of many blocks, and
// outputs longer than the rate (several squeezes).
TEST(ReferenceKeccak, SpongeGivesTheKnownAnswers) {
    const struct {
        const char* file;
        std::size_t rate;
        std::uint8_t pad;
        const char* field;
    } files[] = {
        {"keccak/ShortMsgKAT_224.txt", 144, 0x01, "MD"},
        {"keccak/ShortMsgKAT_512.txt", 72, 0x01, "MD"},
        {"keccak/LongMsgKAT_256.txt", 136, 0x01, "MD"},
        {"keccak/Keccak_b_r1024c576_derived.txt", 128, 0x01, "Squeezed"},
        {"sha3/SHA3_256ShortMsg.rsp", 136, 0x06, "MD"},
        {"sha3/SHA3_384ShortMsg.rsp", 104, 0x06, "MD"},
        {"sha3/SHA3_512LongMsg.rsp", 72, 0x06, "MD"},
        {"shake/SHAKE128ShortMsg.rsp", 168, 0x1F, "Output"},
        {"shake/SHAKE256VariableOut.rsp", 136, 0x1F, "Output"},
    };
    for (const auto& f : files) {
        int checked = 0;
        for (const VectorRecord& record : LoadVectorFile(f.file)) {
            const std::size_t bits = std::stoul(record.fields.count("Len") != 0 ? record.at("Len")
                                                                                 : record.params.at("Input Length"));
            if (bits % 8 != 0) continue;
            std::string message = HexToBytes(record.at("Msg"));
            message.resize(bits / 8);  // "00" stands for the empty message
            const std::string expected = ToLower(record.at(f.field));
            EXPECT_EQ(Hex(ReferenceKeccak(f.rate, f.pad, message, expected.size() / 2)), expected)
                << f.file << ", line " << record.line;
            ++checked;
        }
        EXPECT_GT(checked, 0) << f.file;
    }
}
