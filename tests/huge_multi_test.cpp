// A message of just over 4 GiB through the one-pass digest piece by piece:
// a length counted in 32 bits would wrap and pad the last block with the
// wrong length. MD5's own context, fed the same pieces, gives the expected
// digest (the unit's own length against coreutils' is in huge_file_test).
// The pieces are one buffer of zeros fed again and again, so the test costs
// time only: it carries the ctest label "huge".
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "digest/md5.h"
#include "digest/multi.h"

using namespace digest;

namespace {

TEST(HugeMulti, MD5OfJustOverFourGiBPieceByPiece) {
    const std::vector<std::uint8_t> zeros(1 << 20);
    constexpr std::uint64_t kPieces = (std::uint64_t{1} << 32) / (1 << 20);
    TMultiContext multi = InitMulti(TMultiSet().AddMD5());
    TMD5Context unit = InitMD5();
    for (std::uint64_t i = 0; i < kPieces; ++i) {
        UpdateMulti(multi, zeros.data(), zeros.size());
        UpdateMD5(unit, zeros.data(), zeros.size());
    }
    const TMultiHash values = FinalMulti(multi, "wrap!", 5);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(MultiToStr(values[0]), MD5ToStr(FinalMD5(unit, "wrap!", 5)));
}

}  // namespace
