// The checksums of cksum, sum and rhash: three CRC-32s and the two legacy
// 16-bit sums, for memory, strings, streams and files, in one call or
// incrementally, and their text as their tools print it.
//
//   CRC      cksum's (POSIX): polynomial 04C11DB7, most significant bit
//            first, over the bytes and then their count in as few bytes as
//            it needs, least significant first; complemented. Text: the
//            value and the byte count in decimal, "930766865 9".
//   CRC32B   zlib's, gzip's and PNG's: the same polynomial reflected,
//            starting from all ones, complemented. Text as CRC's.
//   CRC32C   Castagnoli's (iSCSI, ext4, Btrfs): polynomial 1EDC6F41
//            reflected, starting from all ones, complemented. Text: eight
//            upper-case hexadecimal digits, "E3069283" (the count is kept but
//            not shown).
//   SysV     what `sum -s` prints: the 32-bit sum of the bytes folded to 16
//            bits, and the count of 512-byte blocks. Text "477 1".
//   BSD      what `sum -r` prints: the 16-bit sum rotated right by one place
//            before each byte, and the count of 1024-byte blocks. Text
//            "53615     1" (five digits, then the count right-aligned in five
//            places).
// A block count is rounded up: one byte is one block.
#pragma once

#include "digest/cxx20.h"

#include <cstdint>
#include <string>

#include "digest/core/checksum_unit.h"
#include "digest/hash_sizes.h"

namespace digest {

// A CRC-32 and the count of bytes it covers.
struct TCRC32Hash {
    std::uint32_t Value;
    std::uint64_t Length;
};

// A 16-bit sum and the count of blocks it covers.
struct TSumHash {
    std::uint16_t Value;
    std::uint64_t Blocks;
};

using TCRCHash = TCRC32Hash;
using TCRC32BHash = TCRC32Hash;
using TCRC32CHash = TCRC32Hash;
using TSysVHash = TSumHash;
using TBSDHash = TSumHash;

// Any of the five as one value, as the sets of several digests give it
// (multi_set.h): which it is, its value and the count its tool prints
// beside it (bytes of a CRC, blocks of a sum).
struct TChecksumValue {
    TChecksumKind Kind = TChecksumKind::CRC;
    std::uint32_t Value = 0;
    std::uint64_t Count = 0;
};

// Its text, as its own unit's ToStr gives it.
DIGEST_API std::string ChecksumToStr(const TChecksumValue& Value);

// Each unit's family of entry points (see digest/core/checksum_unit.h).
DIGEST_CHECKSUM_UNIT(CRC);
DIGEST_CHECKSUM_UNIT(CRC32B);
DIGEST_CHECKSUM_UNIT(CRC32C);
DIGEST_CHECKSUM_UNIT(SysV);
DIGEST_CHECKSUM_UNIT(BSD);

}  // namespace digest
