// Feature detection with cpuid (leaf 1, and leaf 7 subleaves 0 and 1) and
// xgetbv: a vector extension counts only if the OS saves its registers on a
// context switch, which XCR0 tells.
#include "digest/engines/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <cstdint>
#endif

namespace digest::cpu {

namespace {

#if defined(__x86_64__) || defined(__i386__)

struct Registers {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

Registers CpuId(unsigned leaf, unsigned subleaf) {
    Registers r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

// XCR0, the register state the OS has enabled. Read with the instruction's
// bytes so that no compiler flag is needed for this one file.
std::uint64_t EnabledState() {
    unsigned low = 0, high = 0;
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}

constexpr bool Bit(unsigned value, unsigned bit) { return ((value >> bit) & 1u) != 0; }

Features Detect() {
    Features f;
    unsigned maxLeaf = 0, unused = 0;
    if (__get_cpuid(0, &maxLeaf, &unused, &unused, &unused) == 0 || maxLeaf < 1) return f;
    const Registers leaf1 = CpuId(1, 0);
    f.ssse3 = Bit(leaf1.ecx, 9);
    f.sse42 = Bit(leaf1.ecx, 20);
    f.pclmul = Bit(leaf1.ecx, 1);
    f.sse41 = Bit(leaf1.ecx, 19);
    const bool osxsave = Bit(leaf1.ecx, 27), avx = Bit(leaf1.ecx, 28);
    const std::uint64_t xcr0 = osxsave ? EnabledState() : 0;
    const bool ymmSaved = (xcr0 & 0x6) == 0x6;            // SSE and AVX state
    const bool zmmSaved = ymmSaved && (xcr0 & 0xE0) == 0xE0;  // opmask, ZMM0-15 upper halves, ZMM16-31
    if (maxLeaf < 7) return f;
    const Registers leaf7 = CpuId(7, 0);
    // Subleaf 1, when the processor has it, lists later extensions.
    const Registers leaf7s1 = leaf7.eax >= 1 ? CpuId(7, 1) : Registers{};
    f.bmi1 = Bit(leaf7.ebx, 3);
    f.bmi2 = Bit(leaf7.ebx, 8);
    f.avx2 = avx && ymmSaved && Bit(leaf7.ebx, 5);
    f.sha = Bit(leaf7.ebx, 29);
    f.sha512 = avx && ymmSaved && Bit(leaf7s1.eax, 0);
    f.avx512 = f.avx2 && zmmSaved && Bit(leaf7.ebx, 16) && Bit(leaf7.ebx, 31);
    f.vpclmul = avx && ymmSaved && Bit(leaf7.ecx, 10);
    f.avx512bw = f.avx512 && Bit(leaf7.ebx, 30);
    return f;
}

#else

Features Detect() { return {}; }

#endif

}  // namespace

const Features& Detected() noexcept {
    static const Features features = Detect();
    return features;
}

}  // namespace digest::cpu
