// The sponge construction over Keccak-f[1600] (FIPS 202, section 4): the
// lane state, whole blocks absorbed, the last block padded, the output
// squeezed. Every Keccak, SHA-3 and SHAKE variant is this sponge with a rate,
// a first padding byte and an output length of its own.
#pragma once

#include "digest/cxx20.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace digest::sponge {

// The 1600-bit state as five rows of five lanes: row y, column x holds lane
// A[x, y] of FIPS 202, so the lanes lie in memory in the order x + 5y and,
// each read least significant byte first, form the state string S.
using Lanes = std::array<std::array<std::uint64_t, 5>, 5>;

// The largest rate of the variants, in bytes (SHAKE128).
inline constexpr std::size_t kMaxRate = 168;

// The way down to Keccak-f[1600], handed to every call by the unit that uses
// the sponge (the Keccak engine family's function, engines::KeccakAbsorb):
// exclusive-ors each of `count` blocks of `rate` bytes into the lanes (in
// the order x + 5y) and permutes after each; a rate of 0 permutes `count`
// times.
using Absorber = void (*)(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count,
                          std::size_t rate) noexcept;

// Exclusive-ors each of `count` blocks of `rate` bytes into the lanes and
// permutes after each.
void Absorb(Lanes& lanes, const std::uint8_t* blocks, std::size_t count, std::size_t rate,
            Absorber absorb) noexcept;

// Writes the `rate` bytes of the last block of a message: its last `size`
// bytes (fewer than `rate`) padded with pad10*1 in whole bytes, `padding`
// after them and 0x80 added to the last byte of the block (one byte holds
// both when size is rate - 1).
void PadLast(std::uint8_t* block, const std::uint8_t* tail, std::size_t size, std::size_t rate,
             std::uint8_t padding) noexcept;

// Absorbs the last `size` bytes of a message (fewer than `rate`) padded with
// pad10*1 in whole bytes: `padding` after them and 0x80 added to the last
// byte of the block (one byte holds both when size is rate - 1).
void AbsorbLast(Lanes& lanes, const std::uint8_t* tail, std::size_t size, std::size_t rate,
                std::uint8_t padding, Absorber absorb) noexcept;

// Writes `size` output bytes, permuting after every `rate` bytes when more
// are needed.
void Squeeze(Lanes& lanes, std::size_t rate, std::uint8_t* out, std::size_t size, Absorber absorb) noexcept;

}  // namespace digest::sponge
