// What choosing the engines costs, and the probe that shows why an engine
// can lose on one processor what it wins on another.
//
// choice/<family> and choice/all: one automatic choice made afresh, each
// family's and all of them in turn: the start-up cost a process pays (once,
// and only for the families it uses).
//
// probe/legacy-sse/...: a chain of SHA-NI instructions (which exist only in
// the legacy SSE encoding) beside 512-bit AVX-512 operations. On some cores
// (Intel's with AVX-512, measured on family 6 model 167) each such
// instruction costs a state transition of some hundred nanoseconds while the
// upper parts of zmm0 to zmm15 are in use; the engine that ran into it gained
// on AMD's Zen 5, where it was tuned. On the Intel core, the same SHA-NI
// chain beside 512-bit operations on zmm16 to zmm31 runs at full speed.
#include <benchmark/benchmark.h>

#include <string>

#include "digest/engines/cpu_features.h"
#include "digest/engines/registry.h"

namespace {

namespace engines = digest::engines;

void ChooseAfresh(engines::FamilyControl& family) {
    family.Rechoose();
    benchmark::DoNotOptimize(family.EngineName());
}

const bool kChoiceRegistered = [] {
    for (engines::FamilyControl* family : engines::AllFamilies()) {
        if (!family->Measures()) continue;
        benchmark::RegisterBenchmark(("choice/" + std::string(family->Name())).c_str(),
                                     [family](benchmark::State& state) {
                                         for (auto _ : state) ChooseAfresh(*family);
                                         family->Rechoose();
                                     });
    }
    benchmark::RegisterBenchmark("choice/all", [](benchmark::State& state) {
        for (auto _ : state) {
            for (engines::FamilyControl* family : engines::AllFamilies()) ChooseAfresh(*family);
        }
        for (engines::FamilyControl* family : engines::AllFamilies()) family->Rechoose();
    });
    return true;
}();

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
enum class Beside { Nothing, HighRegisters, LowRegisters };

// Two sha256rnds2 on xmm1 and xmm2 (xmm0 the implicit third operand) and,
// beside them, two 512-bit operations on registers that the SSE
// instructions do not touch. This file is compiled without AVX-512, so the
// compiler keeps nothing in zmm16 to zmm31, which need not be declared as
// clobbered (nor could be).
template <Beside B>
void LegacySse(benchmark::State& state) {
    const digest::cpu::Features& features = digest::cpu::Detected();
    if (!features.avx512 || !features.sha) {
        state.SkipWithError("needs AVX-512 and the SHA extensions");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            if constexpr (B == Beside::Nothing) {
                __asm__ volatile("sha256rnds2 %%xmm0, %%xmm2, %%xmm1\n\t"
                                 "sha256rnds2 %%xmm0, %%xmm1, %%xmm2\n\t" ::
                                     : "xmm0", "xmm1", "xmm2");
            } else if constexpr (B == Beside::HighRegisters) {
                __asm__ volatile("vpternlogq $0x96, %%zmm20, %%zmm21, %%zmm22\n\t"
                                 "sha256rnds2 %%xmm0, %%xmm2, %%xmm1\n\t"
                                 "vprolq $7, %%zmm22, %%zmm23\n\t"
                                 "sha256rnds2 %%xmm0, %%xmm1, %%xmm2\n\t" ::
                                     : "xmm0", "xmm1", "xmm2");
            } else {
                __asm__ volatile("vpternlogq $0x96, %%zmm4, %%zmm5, %%zmm6\n\t"
                                 "sha256rnds2 %%xmm0, %%xmm2, %%xmm1\n\t"
                                 "vprolq $7, %%zmm6, %%zmm7\n\t"
                                 "sha256rnds2 %%xmm0, %%xmm1, %%xmm2\n\t" ::
                                     : "xmm0", "xmm1", "xmm2", "xmm4", "xmm5", "xmm6", "xmm7");
            }
        }
        __asm__ volatile("vzeroupper" ::: "memory");
    }
    // Per pair of SSE instructions.
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(LegacySse<Beside::Nothing>)->Name("probe/legacy-sse/alone");
BENCHMARK(LegacySse<Beside::HighRegisters>)->Name("probe/legacy-sse/beside-512-bit-zmm16-31");
BENCHMARK(LegacySse<Beside::LowRegisters>)->Name("probe/legacy-sse/beside-512-bit-zmm0-15");
#endif

}  // namespace
