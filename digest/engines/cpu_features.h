// The instruction-set extensions that the processor offers and the operating
// system has enabled, detected once per process. Every CPU-specific engine of
// the library is chosen from these; a build for another architecture reports
// none, and the portable engines run.
#pragma once

namespace digest::cpu {

struct Features {
    bool ssse3 = false;
    bool sse41 = false;
    bool avx2 = false;    // and the OS saves the YMM registers
    bool bmi1 = false;
    bool bmi2 = false;
    bool sha = false;     // the SHA-1/SHA-256 extensions
    bool sha512 = false;  // the SHA-512 extensions (VEX-encoded, YMM state saved)
    bool avx512 = false;  // AVX-512 F and VL, and the OS saves the opmask and ZMM registers
    // For the checksums.
    bool sse42 = false;     // SSE4.2 (the crc32 instruction)
    bool pclmul = false;    // PCLMULQDQ
    bool vpclmul = false;   // VPCLMULQDQ, with the YMM state saved (ZMM needs avx512 too)
    bool avx512bw = false;  // AVX-512 BW, with avx512
};

// The features of the running processor; detected on the first call, the
// result is kept.
const Features& Detected() noexcept;

}  // namespace digest::cpu
