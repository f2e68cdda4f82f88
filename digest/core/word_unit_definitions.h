// The entry points of a word unit (see word_unit.h), defined once over a
// descriptor D of the unit:
//   D::Traits              its Merkle-Damgard traits (merkle_damgard.h)
//   D::kInitial            the initial chaining value
//   D::kParseGroupDigits   digits converted at a time when text is parsed
// A unit's source defines everything it declared with
// DIGEST_DEFINE_WORD_UNIT(N, Family, Initial, GroupDigits): the compression
// through the engine family `Family` (engines/registry.h), the start from
// `Initial`, text parsed `GroupDigits` digits at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "digest/core/merkle_damgard.h"
#include "digest/core/wide_string.h"
#include "digest/core/word_digest.h"
#include "digest/stream.h"

namespace digest::words {

// Gathers the steps that the entry points of DIGEST_DEFINE_WORD_UNIT_ENTRY_POINTS share, as static
// functions over the descriptor D. It holds no state: each call starts from the hash, context or
// text it is given, and Construction is the Merkle-Damgard code over D's traits.
template <class D>
struct WordUnit {
    using Traits = typename D::Traits;
    using Hash = typename Traits::Hash;
    using Construction = md::Construction<Traits>;
    // The byte order of the digest words. It decides the text form, parsing, comparison and the
    // word swap of BinaryCorrect.
    static constexpr ByteOrder kOrder = Traits::kOrder;

    // Shows every byte of the record, because ToStr's digestBytes is left at the full record size.
    static std::string Text(const Hash& hash) { return ToStr<kOrder>(hash); }
    // Text is read right-aligned, D::kParseGroupDigits characters at a time, over the full record
    // width. A bad group raises EConvertError.
    static Hash Parse(const std::string& text) { return FromStr<kOrder, Hash>(text, D::kParseGroupDigits); }
    static bool TryParse(const std::string& text, Hash& hash) {
        // Qualified with words:: because the member's own name would otherwise hide the free
        // function. The lambda lets words::TryParse catch whatever Parse raises, so `hash` is
        // written only on success.
        return words::TryParse([&] { return Parse(text); }, hash);
    }
    static Hash ParseOr(const std::string& text, const Hash& fallback) {
        // Gives back `fallback` when Parse raises anything.
        return words::ParseOr([&] { return Parse(text); }, fallback);
    }
    static Hash LastBuffer(const Hash& hash, const void* data, std::size_t size, std::uint64_t bits) {
        // The message length in bits goes to the construction as the pair {bits, 0}. The last
        // bytes and their padding are absorbed into a copy of `hash`.
        return Construction::LastBuffer(hash, data, size, {bits, 0});
    }
    static Hash Memory(const void* data, std::size_t size) {
        // Hashes the whole message as one last buffer starting from D::kInitial. The size is
        // widened to 64 bits before the multiplication: with a 32-bit size_t, 2^29 bytes would
        // give 2^32 bits, which wraps to 0.
        return LastBuffer(D::kInitial, data, size, std::uint64_t{size} * 8);
    }
    static Hash Stream(TStream* stream, std::int64_t count, const char* entryPoint) {
        // The stream pointer goes through RequireStream together with the caller's entry-point
        // name. A count of 0 reads the rest of the stream, and a negative count reads the whole
        // stream from its start.
        return Construction::Stream(RequireStream(stream, entryPoint), count, D::kInitial);
    }
    static Hash FinalWith(md::Context<Traits>& context, const void* data, std::size_t size) {
        // Update must run through `*context` before Final, because Final frees the record and
        // leaves the handle null.
        Construction::Update(*context, data, size);
        return Construction::Final(context);
    }
};

}  // namespace digest::words

// Defines the declared Compress, which runs the engine that Family.Run() returns on the record's
// words. It also defines the descriptor N##Unit that WordUnit reads, carrying the initial value
// and the number of parse digits per group.
#define DIGEST_DEFINE_WORD_UNIT(N, Family, Initial, GroupDigits)                                    \
    void N##Traits::Compress(T##N##Hash& hash, const std::uint8_t* blocks, std::size_t count) noexcept { \
        Family.Run()(hash.Words.data(), blocks, count);                                             \
    }                                                                                               \
    struct N##Unit {                                                                                \
        using Traits = N##Traits;                                                                   \
        static constexpr T##N##Hash kInitial = Initial;                                             \
        static constexpr std::size_t kParseGroupDigits = GroupDigits;                               \
    };                                                                                              \
    DIGEST_DEFINE_WORD_UNIT_ENTRY_POINTS(N, T##N##Hash, T##N##Context, N##Unit)

// Most entry points forward to WordUnit<D>. Same compares the Words arrays directly, so every word
// counts. Compare returns -1 when A's digest bytes are the greater. AnsiString hashes exactly as
// String does, N##_Hash is Memory, and WideString hashes the UTF-16 code units low byte first.
#define DIGEST_DEFINE_WORD_UNIT_ENTRY_POINTS(N, H, C, D)                                            \
    std::string N##ToStr(const H& Hash) { return words::WordUnit<D>::Text(Hash); }                  \
    H StrTo##N(const std::string& Str) { return words::WordUnit<D>::Parse(Str); }                   \
    bool TryStrTo##N(const std::string& Str, H& Hash) { return words::WordUnit<D>::TryParse(Str, Hash); } \
    H StrTo##N##Def(const std::string& Str, const H& Default) {                                     \
        return words::WordUnit<D>::ParseOr(Str, Default);                                           \
    }                                                                                               \
    int Compare##N(const H& A, const H& B) { return words::Compare<D::Traits::kOrder>(A, B); }       \
    bool Same##N(const H& A, const H& B) { return A.Words == B.Words; }                             \
    H BinaryCorrect##N(const H& Hash) { return words::BinaryCorrect<D::Traits::kOrder>(Hash); }     \
    void Buffer##N(H& Hash, const void* Buffer, std::size_t Size) {                                 \
        words::WordUnit<D>::Construction::Buffer(Hash, Buffer, Size);                                     \
    }                                                                                               \
    H LastBuffer##N(H Hash, const void* Buffer, std::size_t Size, std::uint64_t MessageLength) {    \
        return words::WordUnit<D>::LastBuffer(Hash, Buffer, Size, MessageLength);                   \
    }                                                                                               \
    H LastBuffer##N(H Hash, const void* Buffer, std::size_t Size) {                                 \
        return words::WordUnit<D>::LastBuffer(Hash, Buffer, Size, std::uint64_t{Size} * 8);         \
    }                                                                                               \
    H Memory##N(const void* Buffer, std::size_t Size) { return words::WordUnit<D>::Memory(Buffer, Size); } \
    H String##N(const std::string& Str) { return Memory##N(Str.data(), Str.size()); }               \
    H WideString##N(const std::u16string& Str) { return core::WithUtf16LeBytes(Str, Memory##N); }     \
    H AnsiString##N(const std::string& Str) { return String##N(Str); }                              \
    H Stream##N(TStream* Stream, std::int64_t Count) {                                              \
        return words::WordUnit<D>::Stream(Stream, Count, "Stream" #N);                              \
    }                                                                                               \
    H File##N(const std::string& FileName) {                                                        \
        return words::WordUnit<D>::Construction::File(FileName, D::kInitial);                             \
    }                                                                                               \
    C Init##N() { return words::WordUnit<D>::Construction::Init(D::kInitial); }                           \
    void Update##N(C& Context, const void* Buffer, std::size_t Size) {                              \
        words::WordUnit<D>::Construction::Update(*Context, Buffer, Size);                                 \
    }                                                                                               \
    H Final##N(C& Context, const void* Buffer, std::size_t Size) {                                  \
        return words::WordUnit<D>::FinalWith(Context, Buffer, Size);                                \
    }                                                                                               \
    H Final##N(C& Context) { return words::WordUnit<D>::Construction::Final(Context); }                   \
    H N##_Hash(const void* Buffer, std::size_t Size) { return Memory##N(Buffer, Size); }
