// Keccak-f[1600] and the sponge as FIPS 202 describes them (sections 3.2,
// 3.3 and 4, algorithms 1 to 8), on a 5 x 5 array of 64-bit lanes: A[x][y]
// is the lane of column x and row y, and bit z of a lane is its bit of
// weight 2^z. Every step is written as the standard states it, without the
// usual speed-ups (no unrolling, no lane complementing, no merged steps).
#include "support/reference_keccak.h"

#include <stdexcept>

namespace testing_support {

namespace {

constexpr int kWidth = 64;   // w, the lane size in bits
constexpr int kRounds = 24;  // 12 + 2 * l with l = 6

using StateArray = std::uint64_t[5][5];  // A[x][y]

std::uint64_t RotateLeft(std::uint64_t lane, int offset) {
    offset %= kWidth;
    return offset == 0 ? lane : (lane << offset) | (lane >> (kWidth - offset));
}

// Algorithm 1, theta: each bit takes the parities of two nearby columns.
void Theta(StateArray& a) {
    std::uint64_t c[5];
    for (int x = 0; x < 5; ++x) c[x] = a[x][0] ^ a[x][1] ^ a[x][2] ^ a[x][3] ^ a[x][4];
    for (int x = 0; x < 5; ++x) {
        // D[x, z] = C[x - 1, z] xor C[x + 1, z - 1]
        const std::uint64_t d = c[(x + 4) % 5] ^ RotateLeft(c[(x + 1) % 5], 1);
        for (int y = 0; y < 5; ++y) a[x][y] ^= d;
    }
}

// Algorithm 2, rho: lane (x, y) rotated by (t + 1)(t + 2) / 2, with (x, y)
// walking from (1, 0) by (x, y) -> (y, 2x + 3y); lane (0, 0) stays.
void Rho(StateArray& a) {
    int x = 1, y = 0;
    for (int t = 0; t < 24; ++t) {
        a[x][y] = RotateLeft(a[x][y], ((t + 1) * (t + 2) / 2) % kWidth);
        const int nextY = (2 * x + 3 * y) % 5;
        x = y;
        y = nextY;
    }
}

// Algorithm 3, pi: A'[x][y] = A[(x + 3y) mod 5][x].
void Pi(StateArray& a) {
    StateArray out;
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) out[x][y] = a[(x + 3 * y) % 5][x];
    }
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) a[x][y] = out[x][y];
    }
}

// Algorithm 4, chi: A'[x][y] = A[x][y] xor (not A[x + 1][y] and A[x + 2][y]).
void Chi(StateArray& a) {
    StateArray out;
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) out[x][y] = a[x][y] ^ (~a[(x + 1) % 5][y] & a[(x + 2) % 5][y]);
    }
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) a[x][y] = out[x][y];
    }
}

// Algorithm 5, rc(t): the output bit of a linear feedback shift register.
// R holds bit i of the algorithm's R at weight 2^i.
int RoundConstantBit(int t) {
    if (t % 255 == 0) return 1;
    unsigned r = 0x01;  // R = 10000000
    for (int i = 1; i <= t % 255; ++i) {
        r <<= 1;  // R = 0 || R, nine bits
        const unsigned r8 = (r >> 8) & 1;
        r ^= r8 << 0;
        r ^= r8 << 4;
        r ^= r8 << 5;
        r ^= r8 << 6;
        r &= 0xFF;  // Trunc8
    }
    return static_cast<int>(r & 1);
}

// The round constants: bit 2^j - 1 of round ir's constant is rc(j + 7 ir)
// for j = 0 to l (algorithm 6, step 2), worked out once.
const std::uint64_t* RoundConstants() {
    static const auto constants = [] {
        std::uint64_t table[kRounds] = {};
        for (int ir = 0; ir < kRounds; ++ir) {
            for (int j = 0; j <= 6; ++j) {
                if (RoundConstantBit(j + 7 * ir) != 0) table[ir] |= std::uint64_t{1} << ((1 << j) - 1);
            }
        }
        return std::to_array(table);
    }();
    return constants.data();
}

// Algorithm 6, iota: lane (0, 0) takes the round constant of round `ir`.
void Iota(StateArray& a, int ir) { a[0][0] ^= RoundConstants()[ir]; }

}  // namespace

// Algorithm 7, Keccak-p[1600, 24] = Keccak-f[1600].
void ReferenceKeccakF1600(ReferenceKeccakLanes& lanes) {
    StateArray a;
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) a[x][y] = lanes[x + 5 * y];
    }
    for (int ir = 0; ir < kRounds; ++ir) {
        Theta(a);
        Rho(a);
        Pi(a);
        Chi(a);
        Iota(a, ir);
    }
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 5; ++y) lanes[x + 5 * y] = a[x][y];
    }
}

// Algorithm 8, the sponge, with the message and the padding in whole bytes.
std::string ReferenceKeccak(std::size_t rateBytes, std::uint8_t padByte, const std::string& message,
                            std::size_t outputBytes) {
    if (rateBytes == 0 || rateBytes >= 200) throw std::invalid_argument("rate must be 1 to 199 bytes");

    // pad10*1: the padding byte, zero bytes up to the end of a block, and
    // the final 1 bit as 0x80 in the block's last byte.
    std::string padded = message;
    padded.push_back(static_cast<char>(padByte));
    while (padded.size() % rateBytes != 0) padded.push_back('\0');
    padded.back() = static_cast<char>(static_cast<unsigned char>(padded.back()) | 0x80);

    auto byteAt = [](const ReferenceKeccakLanes& lanes, std::size_t i) {
        return static_cast<char>(lanes[i / 8] >> (8 * (i % 8)));
    };

    ReferenceKeccakLanes state{};
    for (std::size_t block = 0; block < padded.size(); block += rateBytes) {
        for (std::size_t i = 0; i < rateBytes; ++i) {
            const auto byte = static_cast<unsigned char>(padded[block + i]);
            state[i / 8] ^= std::uint64_t{byte} << (8 * (i % 8));
        }
        ReferenceKeccakF1600(state);
    }

    std::string output;
    for (;;) {
        for (std::size_t i = 0; i < rateBytes && output.size() < outputBytes; ++i) output.push_back(byteAt(state, i));
        if (output.size() == outputBytes) return output;
        ReferenceKeccakF1600(state);
    }
}

}  // namespace testing_support
