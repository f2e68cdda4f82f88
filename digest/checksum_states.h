// The checksums' running states by kind, for the sets of several digests
// (checksums_in_sets.cpp): started, fed any number of bytes and finished as
// each checksum's unit does. Internal to the library: not installed.
#pragma once

#include <cstddef>

#include "digest/core/checksum_unit.h"
#include "digest/hash_sizes.h"

namespace digest {
struct TChecksumValue;  // checksums.h
}

namespace digest::checksum {

State Start(TChecksumKind kind);
void Feed(TChecksumKind kind, State& state, const void* data, std::size_t size);
TChecksumValue Finish(TChecksumKind kind, const State& state);

}  // namespace digest::checksum
