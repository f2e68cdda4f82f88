// Several messages at once, one per lane of a vector register: the loop that
// every lanes engine shares. An engine file puts together one function's
// rounds (lanes_md5.h, lanes_sha1.h, lanes_sha2.h, lanes_sm3.h) and one instruction set's
// vector operations (lanes_avx512.h, lanes_avx2.h), which each file compiles
// with its own flags. Internal linkage, like everything the engine files
// share (see kernels.h).
//
// The vector operations `O` give: the vector type V of O::kWidth words of
// type O::Word; LoadU/StoreU of kWidth words; LoadBlock, the sixteen words of
// one block of each lane's message transposed into sixteen vectors (word k
// of lane i in lane i of vector k, as stored, least significant byte first);
// ByteSwap; Set (every lane the word at a given place in memory); Add;
// Settled (the value as it stands, around which the compiler may not regroup
// a sum); And; Xor; Rol, Ror and Shr by a count known at compile time; the
// three-input functions Xor3 (x ^ y ^ z), Choose (x ? y : z, bit by bit),
// Majority and XorOrNot (x ^ (y | ~z)); and kThreeInput, whether those are
// one instruction each.
//
// The rounds `A` give: the word type A::Word, the words of a chaining value
// A::kWords, whether message words are big-endian (A::kBigEndian), and
// A::Block<O>(h, w), which feeds the block whose words are in w to the
// chaining values in h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace digest::engines {

namespace {

namespace lanes {

// The operations of O on N registers side by side: N times as many lanes,
// and N independent chains of dependent instructions, which the processor
// overlaps. A round's instructions wait on one another, so that on one
// register they run at the latency of the chain, not at the throughput of
// the vector units.
template <class O, std::size_t N>
struct Groups {
    using Word = typename O::Word;
    struct V {
        typename O::V r[N];
    };
    static constexpr std::size_t kWidth = N * O::kWidth;

#define DIGEST_LANES_EACH(expression) \
    V out;                            \
    for (std::size_t g = 0; g < N; ++g) out.r[g] = expression; \
    return out

    [[gnu::always_inline]] static V LoadU(const Word* p) { DIGEST_LANES_EACH(O::LoadU(p + g * O::kWidth)); }
    [[gnu::always_inline]] static void StoreU(Word* p, const V& x) {
        for (std::size_t g = 0; g < N; ++g) O::StoreU(p + g * O::kWidth, x.r[g]);
    }
    [[gnu::always_inline]] static void LoadBlock(const std::uint8_t* const* rows, V (&w)[16]) {
        for (std::size_t g = 0; g < N; ++g) {
            typename O::V words[16];
            O::LoadBlock(rows + g * O::kWidth, words);
            for (std::size_t k = 0; k < 16; ++k) w[k].r[g] = words[k];
        }
    }
    [[gnu::always_inline]] static V Set(const Word& w) { DIGEST_LANES_EACH(O::Set(w)); }
    [[gnu::always_inline]] static V Settled(const V& x) { DIGEST_LANES_EACH(O::Settled(x.r[g])); }
    [[gnu::always_inline]] static V ByteSwap(const V& x) { DIGEST_LANES_EACH(O::ByteSwap(x.r[g])); }
    [[gnu::always_inline]] static V Add(const V& x, const V& y) { DIGEST_LANES_EACH(O::Add(x.r[g], y.r[g])); }
    static constexpr bool kThreeInput = O::kThreeInput;
    [[gnu::always_inline]] static V And(const V& x, const V& y) { DIGEST_LANES_EACH(O::And(x.r[g], y.r[g])); }
    [[gnu::always_inline]] static V Xor(const V& x, const V& y) { DIGEST_LANES_EACH(O::Xor(x.r[g], y.r[g])); }
    [[gnu::always_inline]] static V Xor3(const V& x, const V& y, const V& z) {
        DIGEST_LANES_EACH(O::Xor3(x.r[g], y.r[g], z.r[g]));
    }
    [[gnu::always_inline]] static V Choose(const V& x, const V& y, const V& z) {
        DIGEST_LANES_EACH(O::Choose(x.r[g], y.r[g], z.r[g]));
    }
    [[gnu::always_inline]] static V Majority(const V& x, const V& y, const V& z) {
        DIGEST_LANES_EACH(O::Majority(x.r[g], y.r[g], z.r[g]));
    }
    [[gnu::always_inline]] static V XorOrNot(const V& x, const V& y, const V& z) {
        DIGEST_LANES_EACH(O::XorOrNot(x.r[g], y.r[g], z.r[g]));
    }
    template <unsigned K>
    [[gnu::always_inline]] static V Rol(const V& x) { DIGEST_LANES_EACH(O::template Rol<K>(x.r[g])); }
    template <unsigned K>
    [[gnu::always_inline]] static V Ror(const V& x) { DIGEST_LANES_EACH(O::template Ror<K>(x.r[g])); }
    template <unsigned K>
    [[gnu::always_inline]] static V Shr(const V& x) { DIGEST_LANES_EACH(O::template Shr<K>(x.r[g])); }

#undef DIGEST_LANES_EACH
};

// States[i] is fed `count` consecutive blocks from messages[i], for every
// i < lanes (1 to O::kWidth). The chaining values go into vectors word by
// word (word j of every lane in one vector) and stay there from block to
// block. Lanes past `lanes` compute lane 0's blocks a second time and are
// dropped: nothing is read or written beyond the live lanes.
template <class A, class O>
[[gnu::always_inline]] inline void Compress(typename A::Word* const* states, const std::uint8_t* const* messages,
                                            std::size_t lanes, std::size_t count) {
    using Word = typename A::Word;
    using V = typename O::V;
    constexpr std::size_t kWidth = O::kWidth, kWords = A::kWords, kBlock = 16 * sizeof(Word);
    static_assert(sizeof(Word) == sizeof(typename O::Word));

    Word columns[kWords][kWidth];
    const std::uint8_t* rows[kWidth];
    for (std::size_t i = 0; i < kWidth; ++i) {
        const std::size_t from = i < lanes ? i : 0;
        rows[i] = messages[from];
        for (std::size_t j = 0; j < kWords; ++j) columns[j][i] = states[from][j];
    }
    V h[kWords];
    for (std::size_t j = 0; j < kWords; ++j) h[j] = O::LoadU(columns[j]);

    for (; count > 0; --count) {
        V w[16];
        O::LoadBlock(rows, w);
        for (std::size_t i = 0; i < kWidth; ++i) rows[i] += kBlock;
        if constexpr (A::kBigEndian) {
            for (V& word : w) word = O::ByteSwap(word);
        }
        A::template Block<O>(h, w);
    }

    for (std::size_t j = 0; j < kWords; ++j) O::StoreU(columns[j], h[j]);
    for (std::size_t i = 0; i < lanes; ++i) {
        for (std::size_t j = 0; j < kWords; ++j) states[i][j] = columns[j][i];
    }
}

}  // namespace lanes

}  // namespace

}  // namespace digest::engines
