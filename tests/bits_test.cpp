/*
 * Checks digest/bits.h: rotations of 32- and 64-bit words with counts of zero, the full width and
 * more, byte reversal, and words loaded and stored in little- and big-endian order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "digest/bits.h"

using namespace digest;

TEST(Bits, RotationsTakeTheCountModuloTheWidth) {
    EXPECT_EQ(ROL(0x80000001u, 1), 0x00000003u);
    EXPECT_EQ(ROR(0x80000001u, 1), 0xC0000000u);
    EXPECT_EQ(ROL(0x12345678u, 0), 0x12345678u);
    EXPECT_EQ(ROL(0x12345678u, 32), 0x12345678u);
    // A count of 36 on a 32-bit word must act as 4, that is, the count is taken modulo 32.
    EXPECT_EQ(ROL(0x12345678u, 36), ROL(0x12345678u, 4));
    EXPECT_EQ(ROR(0x12345678u, 40), ROR(0x12345678u, 8));

    const std::uint64_t wide = 0x8000000000000001ull;
    EXPECT_EQ(ROL(wide, 1), 3ull);
    EXPECT_EQ(ROR(wide, 1), 0xC000000000000000ull);
    EXPECT_EQ(ROL(wide, 0), wide);
    EXPECT_EQ(ROR(wide, 64), wide);
    EXPECT_EQ(ROL(wide, 65), ROL(wide, 1));
}

TEST(Bits, EndianSwapReversesBytes) {
    EXPECT_EQ(EndianSwap(0x11223344u), 0x44332211u);
    EXPECT_EQ(EndianSwap(std::uint64_t{0x1122334455667788}), 0x8877665544332211ull);
}

TEST(Bits, WordsLoadAndStoreInTheRequestedOrder) {
    const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Little-endian puts bytes[0] in the low byte, so 01 02 03 04 reads as 0x04030201.
    EXPECT_EQ((LoadWord<std::uint32_t, ByteOrder::Little>(bytes)), 0x04030201u);
    EXPECT_EQ((LoadWord<std::uint32_t, ByteOrder::Big>(bytes)), 0x01020304u);
    EXPECT_EQ((LoadWord<std::uint64_t, ByteOrder::Big>(bytes)), 0x0102030405060708ull);
    std::uint8_t out[8] = {};
    // Storing 0x0807060504030201 little-endian must give back the bytes 1 to 8 in order.
    StoreWord<std::uint64_t, ByteOrder::Little>(out, 0x0807060504030201ull);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);
}
