// A checksum unit (the CRCs and the legacy sums), declared once for all of
// them. DIGEST_CHECKSUM_UNIT(N), for the unit named N with the record TNHash
// (a value with the count that its tool prints beside it), declares (shown
// here for N = CRC, H = TCRCHash, C = TCRCContext):
//   TCRCContextRecord   the running state: the engine's 32-bit value and
//                       the bytes fed so far (checksum::State)
//   TCRCContext         the owning handle of such a record: FinalCRC frees it
//                       and leaves the handle null
// and the entry points:
//
//   std::string CRCToStr(const H& Hash)       the text its tool prints before a
//                                             file name (see checksums.h)
//   H StrToCRC(const std::string& Str)        parses that text; text that does
//                                             not parse raises EConvertError
//   bool TryStrToCRC(const std::string& Str, H& Hash)
//                                             false on failure, Hash then unchanged
//   H StrToCRCDef(const std::string& Str, const H& Default)
//   int CompareCRC(const H& A, const H& B)    -1 when A is the greater (its value,
//                                             then its count), +1 when B is, 0 when
//                                             their texts are equal
//   bool SameCRC(const H& A, const H& B)      whether their texts are equal
//   H MemoryCRC(const void* Buffer, std::size_t Size)
//   H StringCRC(const std::string& Str)
//   H WideStringCRC(const std::u16string& Str)  UTF-16 code units, low byte first
//   H AnsiStringCRC(const std::string& Str)
//   H StreamCRC(TStream* Stream, std::int64_t Count)
//                                             Count 0: the rest of the stream; negative:
//                                             the whole stream from its start
//   H FileCRC(const std::string& FileName)
//   C InitCRC()
//   void UpdateCRC(C& Context, const void* Buffer, std::size_t Size)
//   H FinalCRC(C& Context, const void* Buffer, std::size_t Size)
//   H FinalCRC(C& Context)                    finishes the message, frees the context
//                                             and leaves the handle null
//   H CRC_Hash(const void* Buffer, std::size_t Size)
//
// A checksum has no blocks: every entry point takes any number of bytes, so
// there is no Buffer or LastBuffer form.
#pragma once

#include "digest/cxx20.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "digest/export.h"
#include "digest/stream.h"

namespace digest::checksum {

// The running state of every checksum: the value its engine carries from
// byte to byte (a CRC register, a sum) and the count of bytes fed, which the
// finish turns into the CRC's length suffix or the sums' block count.
struct State {
    std::uint32_t Value;
    std::uint64_t Length;
};

}  // namespace digest::checksum

#define DIGEST_CHECKSUM_UNIT(N)                                                                     \
    using T##N##ContextRecord = checksum::State;                                                    \
    using T##N##Context = std::unique_ptr<checksum::State>;                                         \
    DIGEST_API std::string N##ToStr(const T##N##Hash& Hash);                                        \
    DIGEST_API T##N##Hash StrTo##N(const std::string& Str);                                         \
    DIGEST_API bool TryStrTo##N(const std::string& Str, T##N##Hash& Hash);                          \
    DIGEST_API T##N##Hash StrTo##N##Def(const std::string& Str, const T##N##Hash& Default);         \
    DIGEST_API int Compare##N(const T##N##Hash& A, const T##N##Hash& B);                            \
    DIGEST_API bool Same##N(const T##N##Hash& A, const T##N##Hash& B);                              \
    DIGEST_API T##N##Hash Memory##N(const void* Buffer, std::size_t Size);                          \
    DIGEST_API T##N##Hash String##N(const std::string& Str);                                        \
    DIGEST_API T##N##Hash WideString##N(const std::u16string& Str);                                 \
    DIGEST_API T##N##Hash AnsiString##N(const std::string& Str);                                    \
    DIGEST_API T##N##Hash Stream##N(TStream* Stream, std::int64_t Count);                           \
    DIGEST_API T##N##Hash File##N(const std::string& FileName);                                     \
    DIGEST_API T##N##Context Init##N();                                                             \
    DIGEST_API void Update##N(T##N##Context& Context, const void* Buffer, std::size_t Size);        \
    DIGEST_API T##N##Hash Final##N(T##N##Context& Context, const void* Buffer, std::size_t Size);   \
    DIGEST_API T##N##Hash Final##N(T##N##Context& Context);                                         \
    DIGEST_API T##N##Hash N##_Hash(const void* Buffer, std::size_t Size)
