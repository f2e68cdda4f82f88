// The compression engines of the library. Every algorithm family has a
// portable engine, which every build runs, and may have engines for x86
// instruction-set extensions; the best one that the processor offers and the
// operating system enables is chosen on first use and kept for the process.
#pragma once

#include <string_view>
#include <vector>

namespace digest::engines {

// The families that share one compression function: SHA-224 and SHA-256 use
// SHA256; SHA-384, SHA-512, SHA-512/224 and SHA-512/256 use SHA512; every
// SHA-3, SHAKE and Keccak variant uses Keccak.
enum class Family { MD5, SHA1, SHA256, SHA512, Keccak };

inline constexpr Family kFamilies[] = {Family::MD5, Family::SHA1, Family::SHA256, Family::SHA512,
                                       Family::Keccak};

// "MD5", "SHA1", ...
std::string_view family_name(Family family) noexcept;

// The name of the engine the family uses in this process ("portable",
// "sha-ni", ...).
std::string_view engine_name(Family family) noexcept;

// Every engine of the family that this processor can run, best first; the
// last one is "portable".
std::vector<std::string_view> usable_engines(Family family);

// For tests and benchmarks only: makes the named engine the one the family
// uses, if this processor can run it, and returns whether it did. An empty
// name returns to the automatic choice. Not to be called while another
// thread computes a digest of the family.
bool force_engine(Family family, std::string_view name) noexcept;

}  // namespace digest::engines
