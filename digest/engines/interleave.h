// Several functions of 64-byte blocks fed the same blocks at once, their
// rounds interleaved, shared by the engines that run MD5, SHA-1 and SHA-256
// side by side. Internal linkage, like everything the engine files share:
// each file gets its own copy, compiled with its own instruction-set flags
// (see kernels.h).
//
// Each function's rounds are a chain of dependent instructions that leaves
// most of the processor idle; the chains of different functions do not
// depend on one another. Run() writes them interleaved, a few rounds of one
// beside a few of the next, and the out-of-order core runs them side by
// side. A function is a type with these members:
//   kGroups           how many groups of rounds a block takes
//   a constructor     from the chaining value(s), which it loads
//   Begin(block)      before the block's rounds
//   Rounds<G>()       group G, 0 to kGroups - 1, in order
//   End()             after the block's rounds
//   Store()           writes the chaining value(s) back, at the end
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "digest/engines/md5_steps.h"
#include "digest/engines/word_ops.h"

namespace digest::engines {

namespace {

namespace interleave {

// A function not wanted: no groups.
class Absent {
public:
    static constexpr int kGroups = 0;

    explicit Absent(const void*) {}
    void Begin(const std::uint8_t*) {}
    template <int G>
    void Rounds() {}
    void End() {}
    void Store() const {}
};

// MD5 (4 words); a group is one step. Its sixteen message words are loaded
// into an array at Begin; with WordsFromMemory each step adds its word
// straight from the block as a memory operand instead, for running beside
// functions that want the general-purpose registers (the compiler would
// otherwise keep the sixteen words in registers and spill them).
template <bool WordsFromMemory>
class MD5Steps {
public:
    static constexpr int kGroups = 64;

    explicit MD5Steps(std::uint32_t* state) : state_(state), v_{state[0], state[1], state[2], state[3]} {}

    [[gnu::always_inline]] void Begin(const std::uint8_t* block) {
        for (int i = 0; i < 4; ++i) saved_[i] = v_[i];
        if constexpr (WordsFromMemory) {
            block_ = block;
        } else {
            for (int i = 0; i < 16; ++i) x_[i] = LoadLittle<std::uint32_t>(block + 4 * i);
        }
    }

    template <int G>
    [[gnu::always_inline]] void Rounds() {
        if constexpr (WordsFromMemory) {
            std::uint32_t& a = v_[(4 - G % 4) % 4];
            const std::uint8_t* word = block_ + 4 * md5_steps::MessageIndex(G);
            std::uint32_t sum = a + md5_steps::kT[G];
#if defined(__i386__) || defined(__x86_64__)
            // x86 is little-endian, as MD5's words are.
            asm("addl %1, %0" : "+r"(sum) : "m"(*reinterpret_cast<const std::uint32_t*>(word)));
#else
            sum += LoadLittle<std::uint32_t>(word);
#endif
            md5_steps::Finish<G>(a, sum, v_[(5 - G % 4) % 4], v_[(6 - G % 4) % 4], v_[(7 - G % 4) % 4]);
        } else {
            md5_steps::StepOf<G>(v_, x_);
        }
    }

    [[gnu::always_inline]] void End() {
        for (int i = 0; i < 4; ++i) v_[i] += saved_[i];
    }

    void Store() const {
        for (int i = 0; i < 4; ++i) state_[i] = v_[i];
    }

private:
    std::uint32_t* state_;
    std::uint32_t v_[4];
    std::uint32_t saved_[4];
    std::uint32_t x_[WordsFromMemory ? 1 : 16];
    const std::uint8_t* block_ = nullptr;
};

using MD5 = MD5Steps<false>;

// A block is cut into slices; slice s of `Slices` takes the groups
// [s * n / Slices, (s + 1) * n / Slices) of a function of n groups, so that
// each function's rounds are spread evenly over the block. How fine the
// slices are matters little: the out-of-order window spans several.
constexpr int kSlices = 32;

template <int First, int Last, class Function>
[[gnu::always_inline]] inline void Groups(Function& f) {
    if constexpr (First < Last) {
        f.template Rounds<First>();
        Groups<First + 1, Last>(f);
    }
}

template <int Slices, int S, class... Functions>
[[gnu::always_inline]] inline void Slice(Functions&... f) {
    (Groups<S * Functions::kGroups / Slices, (S + 1) * Functions::kGroups / Slices>(f), ...);
}

template <int Slices, int... S, class... Functions>
[[gnu::always_inline]] inline void AllSlices(std::integer_sequence<int, S...>, Functions&... f) {
    (Slice<Slices, S>(f...), ...);
}

// `count` blocks through every function given, which are then stored.
template <class... Functions>
[[gnu::always_inline]] inline void Run(const std::uint8_t* blocks, std::size_t count, Functions... f) {
    for (; count > 0; --count, blocks += 64) {
        (f.Begin(blocks), ...);
        AllSlices<kSlices>(std::make_integer_sequence<int, kSlices>{}, f...);
        (f.End(), ...);
    }
    (f.Store(), ...);
}

}  // namespace interleave

}  // namespace

}  // namespace digest::engines
