// A unit whose digest is one fixed-size record of words (MD5, SHA-1),
// declared once for all such units. DIGEST_WORD_UNIT(N, Layout), for the unit
// named N with the digest record TNHash and the md::Layout given, declares
// (shown here for N = MD5):
//   MD5Traits           its Merkle-Damgard traits: the layout, the entry
//                       point named in the block-size error ("BufferMD5")
//                       and Compress, the call down to the unit's engines
//   TMD5ContextRecord   the running state of an incremental digest
//   TMD5Context         the owning handle of such a record: FinalMD5 frees it
//                       and leaves the handle null; a handle dropped without
//                       FinalMD5 frees the record itself
// and the family of entry points that every unit offers, with H = TMD5Hash
// and C = TMD5Context:
//
//   std::string MD5ToStr(const H& Hash)       upper-case hexadecimal text
//   H StrToMD5(const std::string& Str)        parses text of either case, right-aligned;
//                                             a bad group raises EConvertError
//   bool TryStrToMD5(const std::string& Str, H& Hash)
//                                             false on failure, Hash then unchanged
//   H StrToMD5Def(const std::string& Str, const H& Default)
//   int CompareMD5(const H& A, const H& B)    -1 when A's digest bytes are the greater,
//                                             +1 when B's are, 0 when equal
//   bool SameMD5(const H& A, const H& B)
//   H BinaryCorrectMD5(const H& Hash)         words laid out so that the record's
//                                             memory image lists the digest bytes in order
//   void BufferMD5(H& Hash, const void* Buffer, std::size_t Size)
//                                             whole blocks only (Size a multiple of 64)
//   H LastBufferMD5(H Hash, const void* Buffer, std::size_t Size, std::uint64_t MessageLength)
//   H LastBufferMD5(H Hash, const void* Buffer, std::size_t Size)
//                                             the final bytes, any number, and the padding
//                                             with the message length in bits (by default
//                                             Size * 8)
//   H MemoryMD5(const void* Buffer, std::size_t Size)
//   H StringMD5(const std::string& Str)
//   H WideStringMD5(const std::u16string& Str)  UTF-16 code units, low byte first
//   H AnsiStringMD5(const std::string& Str)
//   H StreamMD5(TStream* Stream, std::int64_t Count)
//                                             Count 0: the rest of the stream; negative:
//                                             the whole stream from its start
//   H FileMD5(const std::string& FileName)
//   C InitMD5()
//   void UpdateMD5(C& Context, const void* Buffer, std::size_t Size)
//   H FinalMD5(C& Context, const void* Buffer, std::size_t Size)
//   H FinalMD5(C& Context)                    finishes the message, frees the context
//                                             and leaves the handle null
//   H MD5_Hash(const void* Buffer, std::size_t Size)
#pragma once

#include "digest/cxx20.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "digest/core/merkle_damgard.h"
#include "digest/export.h"
#include "digest/stream.h"

#define DIGEST_WORD_UNIT(N, ...)                                                                    \
    struct N##Traits : __VA_ARGS__ {                                                                \
        static constexpr const char* kBufferName = "Buffer" #N;                                     \
        DIGEST_API static void Compress(T##N##Hash& hash, const std::uint8_t* blocks,               \
                                        std::size_t count) noexcept;                                \
    };                                                                                              \
    using T##N##ContextRecord = md::ContextRecord<N##Traits>;                                       \
    using T##N##Context = md::Context<N##Traits>;                                                   \
    DIGEST_WORD_UNIT_ENTRY_POINTS(N, T##N##Hash, T##N##Context)

#define DIGEST_WORD_UNIT_ENTRY_POINTS(N, H, C)                                                      \
    DIGEST_API std::string N##ToStr(const H& Hash);                                                 \
    DIGEST_API H StrTo##N(const std::string& Str);                                                  \
    DIGEST_API bool TryStrTo##N(const std::string& Str, H& Hash);                                   \
    DIGEST_API H StrTo##N##Def(const std::string& Str, const H& Default);                           \
    DIGEST_API int Compare##N(const H& A, const H& B);                                              \
    DIGEST_API bool Same##N(const H& A, const H& B);                                                \
    DIGEST_API H BinaryCorrect##N(const H& Hash);                                                   \
    DIGEST_API void Buffer##N(H& Hash, const void* Buffer, std::size_t Size);                       \
    DIGEST_API H LastBuffer##N(H Hash, const void* Buffer, std::size_t Size,                        \
                               std::uint64_t MessageLength);                                        \
    DIGEST_API H LastBuffer##N(H Hash, const void* Buffer, std::size_t Size);                       \
    DIGEST_API H Memory##N(const void* Buffer, std::size_t Size);                                   \
    DIGEST_API H String##N(const std::string& Str);                                                 \
    DIGEST_API H WideString##N(const std::u16string& Str);                                          \
    DIGEST_API H AnsiString##N(const std::string& Str);                                             \
    DIGEST_API H Stream##N(TStream* Stream, std::int64_t Count);                                    \
    DIGEST_API H File##N(const std::string& FileName);                                              \
    DIGEST_API C Init##N();                                                                         \
    DIGEST_API void Update##N(C& Context, const void* Buffer, std::size_t Size);                    \
    DIGEST_API H Final##N(C& Context, const void* Buffer, std::size_t Size);                        \
    DIGEST_API H Final##N(C& Context);                                                              \
    DIGEST_API H N##_Hash(const void* Buffer, std::size_t Size)
