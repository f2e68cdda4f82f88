/*
 * Runs each measured engine family once, for timing, on zeroed states and the bytes
 * `choice::WorkloadBytes` supplies. Each function builds its states on the stack, collects
 * pointers to them, and passes the block count or step count from workloads.h to the engine it is
 * given. Results are dropped.
 */
#include "digest/engines/workloads.h"

#include <array>
#include <iterator>
#include <cstdint>

#include "digest/engines/choice.h"

namespace digest::engines::workloads {

namespace {

// Every workload reads from the start of this one buffer.
const std::uint8_t* Bytes() noexcept { return choice::WorkloadBytes().data(); }

}  // namespace

void SHA256Shared(CompressShared32 run) noexcept {
    std::array<std::array<std::uint32_t, 8>, 2> states{};
    std::uint32_t* pointers[] = {states[0].data(), states[1].data()};
    run(pointers, 2, Bytes(), kBlocks64);
}

void SHA512Shared(CompressShared64 run) noexcept {
    std::array<std::array<std::uint64_t, 8>, 2> states{};
    std::uint64_t* pointers[] = {states[0].data(), states[1].data()};
    run(pointers, 2, Bytes(), kBlocks128);
}

void KeccakSponges(Sponges engine) noexcept {
    // The six rates of the suite's variants, then the four of SHA-3 alone:
    // a call of eight sponges' width and one of four.
    constexpr std::size_t kRates[] = {144, 136, 104, 72, 128, 168};
    constexpr std::size_t kSponges = std::size(kRates);
    std::array<std::array<std::uint64_t, 25>, kSponges> lanes{};
    std::uint64_t* pointers[kSponges];
    const std::uint8_t* blocks[kSponges];
    const std::uint8_t* next = Bytes();
    for (std::size_t i = 0; i < kSponges; ++i) {
        pointers[i] = lanes[i].data();
        blocks[i] = next;
        // Each sponge reads its own span of steps times its rate bytes, placed right after the
        // last one. For example, the first covers 3 × 144 = 432 bytes, and the second starts at
        // offset 432.
        next += kSpongeSteps * kRates[i];
    }
    engine.run(pointers, blocks, kRates, kSponges, kSpongeSteps);
    // Reuses the first four sponges' lanes, block pointers and rates from the call above.
    engine.run(pointers, blocks, kRates, 4, kSpongeSteps);
}

void Mixed(CompressMixed32 run) noexcept {
    std::array<std::uint32_t, 4> md5{};
    std::array<std::uint32_t, 5> sha1{};
    std::array<std::array<std::uint32_t, 8>, 2> sha256{};
    std::uint32_t* pointers[] = {sha256[0].data(), sha256[1].data()};
    run(md5.data(), sha1.data(), pointers, 2, Bytes(), kBlocks64);
}

void MD5WithSHA512(CompressMD5WithSHA512 run) noexcept {
    std::array<std::uint32_t, 4> md5{};
    std::array<std::array<std::uint64_t, 8>, 2> states{};
    std::uint64_t* pointers[] = {states[0].data(), states[1].data()};
    run(md5.data(), pointers, 2, Bytes(), kBlocks128);
}

}  // namespace digest::engines::workloads
