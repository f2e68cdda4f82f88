// The seam between the digest units and the engines under them.
//
// A family is every engine of one shape of work: a compression function
// (MD5, SHA-1, SHA-256, SHA-512, SM3), the Keccak-f[1600] absorption, a
// checksum's running value, or a fused shape that feeds one message to
// several states at once. An engine is one
// row of its family's table in registry.cpp: its name, whether this
// processor runs it, its function and its kind (its own, or a fused family's
// "separate" and "portable" fallbacks); best first, the portable one last.
// The engine is chosen on first use and kept for the process (Force changes
// it for tests and benchmarks):
//   - where one engine wins on every known processor (the single families),
//     the first that the processor offers and the operating system enables;
//   - where the order depends on the microarchitecture (the fused families,
//     the lanes families' break-even counts), by timing the usable engines
//     on a small fixed workload (choice.h): the table's first unless another
//     is far faster. DIGEST_ENGINES=fixed pins every family to its table,
//     DIGEST_ENGINES=report writes the choices to standard error.
//
// One way down. The cores (digest/core/) never name a family: the unit that
// uses a core hands it its way down, and every call goes through the
// family's Run() at the time of the call.
//   Merkle-Damgard (core/merkle_damgard.h): the unit's traits type has a
//     Compress that calls the unit's family (md5.cpp, sha1.cpp, sha2.cpp);
//   sponge (core/sponge.h): the unit passes the permutation, its family's
//     Run(), to each call (sha3.cpp);
//   fused (core/fused.h): the unit gives the groups their families
//     (fused::Families, from multi.cpp).
// Nothing here or in an engine knows the units or the cores above.
//
// Adding an engine to a family:
//   1. a file of its own in digest/engines/, one instruction-set extension per
//      file, its helpers in an anonymous namespace (see kernels.h);
//   2. its declaration in kernels.h (inside DIGEST_X86_ENGINES for x86);
//   3. the file in digest/CMakeLists.txt: digest_x86_engine(file flags...),
//      the extension's flags on that file only, or the portable list;
//   4. what it needs of the processor: a predicate over cpu::Features in
//      registry.cpp (HasShaNi, ...); a feature not yet read, in
//      cpu_features.h and cpu_features.cpp (CPUID bit and, for new registers,
//      the state the OS saves);
//   5. its row in the family's table in registry.cpp, in order of speed on
//      the processors it was measured on, before "separate" and "portable";
//      a family that measures its engines departs from that order where
//      another processor disagrees.
//   The tests and benchmarks list the engines of every family themselves
//   (UsableEngines, Force): tests/support/engine_cases.h runs each against
//   "portable", bench/engine_bench.cpp measures each; its figures go to
//   bench/README.md.
// Adding a family:
//   1. its shape below if no shape fits, its `extern Family` below, its
//      table and `constinit Family` in registry.cpp, with a Chooser if its
//      best engine depends on the processor (a fused family: Fastest over a
//      workload of workloads.h; a lanes family: BreakEven);
//   2. the family in kAllFamilies (registry.cpp), which AllFamilies and
//      FindFamily read;
//   3. its engines as above, a fused family's "separate" and "portable" last
//      (fused_fallbacks.cpp);
//   4. the unit that hands it to its core (see One way down);
//   5. a fused family: its workload in bench/engine_bench.cpp, its cases in
//      tests/fused_engine_test.cpp, and its place in the lists of fused
//      families of tests/multi_test.cpp and fuzz/differential_fuzzer.cpp.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "digest/engines/cpu_features.h"

namespace digest::engines {

// ---- Shapes of an engine ---------------------------------------------------
// Every shape takes whole blocks and loops over them itself, so that an
// engine keeps its state in registers from block to block. The number in a
// shape's name is the width of its words in bits (Compress32, CompressMixed32:
// 32-bit words); a block size is spelled Block64, Block128 (core/fused.h).

// One chaining value fed `count` consecutive blocks of one message: 4, 5 or
// 8 words and 64-byte blocks (MD5, SHA-1, SHA-256), or 8 words and 128-byte
// blocks (SHA-512).
using Compress32 = void (*)(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;
using Compress64 = void (*)(std::uint64_t* state, const std::uint8_t* blocks, std::size_t count) noexcept;

// One Keccak-f[1600] sponge: the 25 lanes in the order x + 5y, and `count`
// blocks of `rate` bytes (a whole number of lanes, at most 200), each
// exclusive-ored into the first lanes and followed by the permutation. A
// rate of 0 permutes `count` times.
using KeccakAbsorb = void (*)(std::uint64_t* lanes, const std::uint8_t* blocks, std::size_t count,
                              std::size_t rate) noexcept;

// Shared: several chaining values of one function and one message, each of
// the `stateCount` states fed the same `count` blocks. The four SHA-512 sizes
// share their blocks this way (one message schedule for four states), and so
// do SHA-224 and SHA-256.
using CompressShared32 = void (*)(std::uint32_t* const* states, std::size_t stateCount,
                                  const std::uint8_t* blocks, std::size_t count) noexcept;
using CompressShared64 = void (*)(std::uint64_t* const* states, std::size_t stateCount,
                                  const std::uint8_t* blocks, std::size_t count) noexcept;

// Several messages at once, one per lane of a vector register: for each
// i < lanes (1 to the engine's width), state i is fed `count` consecutive
// blocks starting at messages[i]. 4, 5 or 8 words and 64-byte blocks (MD5,
// SHA-1, SHA-256), or 8 words and 128-byte blocks (SHA-512).
using CompressLanes32 = void (*)(std::uint32_t* const* states, const std::uint8_t* const* messages,
                                 std::size_t lanes, std::size_t count) noexcept;
using CompressLanes64 = void (*)(std::uint64_t* const* states, const std::uint8_t* const* messages,
                                 std::size_t lanes, std::size_t count) noexcept;
// A lanes engine, how many messages it takes at once, and the fewest at
// which it beats feeding them one after another through the single family's
// chosen engine (a vector engine costs nearly as much with one live lane as
// with all of them), on processors without and with the SHA extensions,
// whose single engines are much faster; the scheduler feeds fewer messages
// that other way (0: the engine is used for any number, more than the width:
// never beside SHA-NI).
struct Lanes32 {
    std::size_t width;
    std::size_t fewest, fewestBesideShaNi;
    CompressLanes32 run;
};
struct Lanes64 {
    std::size_t width;
    std::size_t fewest, fewestBesideShaNi;
    CompressLanes64 run;
};

// The fewest messages at which the lanes engine pays on this processor.
template <class Lanes>
std::size_t Fewest(const Lanes& engine) noexcept {
    return cpu::Detected().sha ? engine.fewestBesideShaNi : engine.fewest;
}

// Sponges: several sponges side by side, of equal or different rates, over
// the same bytes or over different messages: in each of `steps` steps,
// sponge i exclusive-ors the next block of rates[i] bytes (1 to 200, a whole
// number of lanes) from blocks[i] (its k-th block at blocks[i] + k *
// rates[i]) into its lanes, and all are permuted.
using KeccakAbsorbSponges = void (*)(std::uint64_t* const* lanes, const std::uint8_t* const* blocks,
                                     const std::size_t* rates, std::size_t sponges, std::size_t steps) noexcept;
// An engine of sponges, how many it permutes side by side for the cost of
// one (0: any number, each at its own cost) and up to how many it permutes at
// a lower cost still (0: no fewer), which its callers lay their sponges out
// by (core/sponge_layout.h).
struct Sponges {
    std::size_t width, narrow;
    KeccakAbsorbSponges run;
};

// Mixed: the functions of different families with 64-byte blocks fed the
// same `count` blocks, side by side: MD5 (4 words) and SHA-1 (5 words), either
// of them null when not wanted, and `sha256Count` SHA-256 states (0 to 2).
using CompressMixed32 = void (*)(std::uint32_t* md5, std::uint32_t* sha1, std::uint32_t* const* sha256,
                                 std::size_t sha256Count, const std::uint8_t* blocks, std::size_t count) noexcept;

// A pair of fused families whose chains fill what the other leaves idle, for
// a one-thread pass over a set that has both (core/fused.h). MD5 with SHA-512: `count` 128-byte blocks, each two of MD5's, through MD5
// and `sha512Count` SHA-512 states (1 to 4).
using CompressMD5WithSHA512 = void (*)(std::uint32_t* md5, std::uint64_t* const* sha512, std::size_t sha512Count,
                                       const std::uint8_t* blocks, std::size_t count) noexcept;

// Checksums: a running 32-bit value fed any number of bytes from any
// address, and returned: a CRC register (without the initial value, the
// final exclusive or or the length, which are the unit's), the System V sum
// of bytes, or the BSD rotating sum.
using Checksum32 = std::uint32_t (*)(std::uint32_t value, const std::uint8_t* bytes, std::size_t size) noexcept;

// ---- BLAKE2 and BLAKE3 ------------------------------------------------------
// Their compressions take a counter and flags beside the chaining value, so
// their shapes carry them.

// BLAKE2b (64-bit words, 128-byte blocks) and BLAKE2s (32-bit words, 64-byte
// blocks): one message's chaining value h (8 words) and byte counter t (2
// words, low first) fed `count` consecutive blocks. Each block first
// advances t by `increment` (the block size; for a message's last block the
// message's bytes in it, the rest of the block being zeros), and is
// compressed with the final flag when `last` (then `count` is 1).
template <class W>
using CompressBLAKE2 = void (*)(W* h, W* t, const std::uint8_t* blocks, std::size_t count,
                                std::size_t increment, bool last) noexcept;

// Several messages at once, one per vector lane. Lane i's state (h, t) is
// fed `count` blocks from its `blocks`, each advancing t by the block size,
// except that with `last` the count-th block is its message's last: it
// advances t by `lastBytes` (0 to a block; zeros follow them in the block)
// and is compressed with the final flag. A track keeps a message's last
// block (its last 1 to 128 bytes, or the empty block of an empty message)
// back until it knows that the message ends there.
template <class W>
struct BLAKE2Lane {
    W* h;
    W* t;
    const std::uint8_t* blocks;
    std::uint32_t lastBytes;
    bool last;
};
template <class W>
using CompressBLAKE2Lanes = void (*)(const BLAKE2Lane<W>* lanes, std::size_t laneCount, std::size_t count) noexcept;
// A lanes engine, how many messages it takes at once, and the fewest at
// which it beats feeding them one after another through the single
// family's chosen engine (0: any number).
template <class W>
struct BLAKE2Lanes {
    std::size_t width;
    std::size_t fewest;
    CompressBLAKE2Lanes<W> run;
};

// BLAKE3's compression of one 64-byte block: the chaining value cv (8
// words), the block, the counter, the block's length in bytes (its bytes past
// the length are zeros) and the flags; `out` gets the 16 words of the output
// (the first eight the new chaining value) and may be `cv`.
using CompressBLAKE3 = void (*)(const std::uint32_t* cv, const std::uint8_t* block, std::uint64_t counter,
                                std::uint32_t blockLength, std::uint32_t flags, std::uint32_t* out) noexcept;

// Whole chunks side by side: the `chunks` chunks of 1024 bytes one after
// another at `input`, chunk i with the counter `counter + i`, each a chain of
// its sixteen blocks from the key words `key`, every block with `flags`, the
// first with CHUNK_START too and the last with CHUNK_END; chunk i's chaining
// value goes to cvs[8i] to cvs[8i + 7].
using HashBLAKE3Chunks = void (*)(const std::uint8_t* input, std::size_t chunks, const std::uint32_t* key,
                                  std::uint64_t counter, std::uint32_t flags, std::uint32_t* cvs) noexcept;

// Parent nodes side by side: parent i is the two chaining values at cvs[16i]
// to cvs[16i + 15], compressed from `key` with counter 0, block length 64 and
// `flags` | PARENT; its chaining value goes to out[8i] to out[8i + 7]. `out`
// may be `cvs`: a level of the tree halves in place.
using HashBLAKE3Parents = void (*)(const std::uint32_t* cvs, std::size_t parents, const std::uint32_t* key,
                                   std::uint32_t flags, std::uint32_t* out) noexcept;

// Several messages (or chunks of them) at once, one per vector lane: lane
// i's chaining value `cv` is fed `count` blocks from `blocks` with its chunk's
// counter, every block with `flags`, the first with `firstFlags` too (its
// chunk's CHUNK_START when the first block begins the chunk), the last with
// `lastFlags` too (CHUNK_END, and ROOT for a message of one chunk, when it
// ends the chunk) and the block length `lastLength` (1 to 64; 0 for the empty
// message's one block; zeros follow its bytes), the others 64. For a root
// block, cv gets the first eight words of its output, the default digest.
struct BLAKE3Lane {
    std::uint32_t* cv;
    const std::uint8_t* blocks;
    std::uint64_t counter;
    std::uint32_t flags;
    std::uint32_t firstFlags;
    std::uint32_t lastFlags;
    std::uint32_t lastLength;
};
using CompressBLAKE3Lanes = void (*)(const BLAKE3Lane* lanes, std::size_t laneCount, std::size_t count) noexcept;
struct BLAKE3Lanes {
    std::size_t width;
    std::size_t fewest;
    CompressBLAKE3Lanes run;
};

// The fewest messages at which a BLAKE lanes engine pays, on any processor.
template <class W>
std::size_t Fewest(const BLAKE2Lanes<W>& engine) noexcept {
    return engine.fewest;
}
inline std::size_t Fewest(const BLAKE3Lanes& engine) noexcept { return engine.fewest; }

// ---- Families --------------------------------------------------------------

// What an engine row is: the family's own engine (an instruction set's or
// the single families' portable code), or a fallback of a fused or lanes
// family: "separate", every state through the chosen engine of its single
// family, or "portable", every state through the portable kernels.
enum class EngineKind : unsigned char { Own, Separate, Portable };

// An engine: its name ("portable", "sha-ni", ...), whether this processor
// runs it, its function, and its kind.
template <class Fn>
struct Engine {
    std::string_view name;
    bool (*usable)(const cpu::Features&);
    Fn run;
    EngineKind kind = EngineKind::Own;
};

// How a family chooses among its usable engines at its first use, when its
// best engine depends on the processor (choice.h): given the family's name
// and table, it returns the row to use, or `tuned`, a row it has filled in
// with parameters it measured; it adds the bytes its measurement fed to
// `bytes`. Without one, or with the choice pinned to the tables
// (DIGEST_ENGINES=fixed), the first engine that the processor runs.
template <class Fn>
using Chooser = const Engine<Fn>* (*)(std::string_view family, std::span<const Engine<Fn>> engines,
                                      Engine<Fn>& tuned, std::size_t& bytes) noexcept;

// Whether DIGEST_ENGINES pins every family to its table's order; the
// report of a family that would have measured, pinned; a pause while another
// thread makes a family's choice (choice.cpp).
bool ChoicePinned() noexcept;
void ReportPinned(std::string_view family, std::string_view engine) noexcept;
void PauseForChoice() noexcept;

// The name-based side of a family, the same for every shape: for tests and
// benchmarks, which list and force the engines of every family in turn.
class FamilyControl {
public:
    constexpr explicit FamilyControl(std::string_view name) : name_(name) {}

    // "MD5", "SHA1", "SHA256", "SHA512", "Keccak", ...
    std::string_view Name() const noexcept { return name_; }
    // The engine in use.
    virtual std::string_view EngineName() noexcept = 0;
    // Every engine that this processor runs, in the table's order; the last
    // is "portable".
    virtual std::vector<std::string_view> UsableEngines() const = 0;
    // For tests and benchmarks only: uses the named engine from now on, if
    // this processor runs it, and returns whether it does. An empty name
    // returns to the automatic choice. Not while another thread computes a
    // digest of the family.
    virtual bool Force(std::string_view engine) noexcept = 0;
    // Whether the family measures its engines at first use (choice.h).
    virtual bool Measures() const noexcept = 0;
    // For tests and benchmarks only: forgets the automatic choice, which is
    // made again at the next use (measured again where the family measures),
    // and returns to it. Not while another thread uses the family.
    virtual void Rechoose() noexcept = 0;
    // The bytes that the measurements of the last automatic choice fed.
    virtual std::size_t ChoiceBytes() const noexcept = 0;

protected:
    ~FamilyControl() = default;

private:
    std::string_view name_;
};

template <class Fn>
class Family final : public FamilyControl {
public:
    // `engines` outlives the family; its last entry runs everywhere.
    constexpr Family(std::string_view name, std::span<const Engine<Fn>> engines, Chooser<Fn> chooser = nullptr)
        : FamilyControl(name), engines_(engines), chooser_(chooser) {}

    // The function of the engine in use.
    Fn Run() noexcept { return Chosen().run; }
    // The kind of the engine in use.
    EngineKind ChosenKind() noexcept { return Chosen().kind; }

    std::string_view EngineName() noexcept override { return Chosen().name; }

    std::vector<std::string_view> UsableEngines() const override {
        std::vector<std::string_view> names;
        for (const Engine<Fn>& engine : engines_) {
            if (engine.usable(cpu::Detected())) names.push_back(engine.name);
        }
        return names;
    }

    bool Force(std::string_view name) noexcept override {
        if (name.empty()) {
            chosen_.store(&Automatic(), std::memory_order_release);
            return true;
        }
        for (const Engine<Fn>& engine : engines_) {
            if (engine.name == name && engine.usable(cpu::Detected())) {
                chosen_.store(&engine, std::memory_order_release);
                return true;
            }
        }
        return false;
    }

    bool Measures() const noexcept override { return chooser_ != nullptr; }

    void Rechoose() noexcept override {
        state_.store(kUnchosen, std::memory_order_release);
        chosen_.store(nullptr, std::memory_order_release);
    }

    std::size_t ChoiceBytes() const noexcept override { return bytes_; }

private:
    enum : int { kUnchosen, kChoosing, kChosen };

    const Engine<Fn>& Chosen() noexcept {
        const Engine<Fn>* chosen = chosen_.load(std::memory_order_acquire);
        if (chosen != nullptr) return *chosen;
        // An engine forced meanwhile stays.
        chosen_.compare_exchange_strong(chosen, &Automatic(), std::memory_order_acq_rel);
        return *chosen_.load(std::memory_order_acquire);
    }

    // The automatic choice, made once: threads that come while another makes
    // it wait for it.
    const Engine<Fn>& Automatic() noexcept {
        int state = state_.load(std::memory_order_acquire);
        if (state == kChosen) return *automatic_;
        if (state == kUnchosen && state_.compare_exchange_strong(state, kChoosing, std::memory_order_acq_rel)) {
            bytes_ = 0;
            automatic_ = &First();
            if (chooser_ != nullptr) {
                if (!ChoicePinned()) {
                    automatic_ = chooser_(Name(), engines_, tuned_, bytes_);
                } else {
                    ReportPinned(Name(), automatic_->name);
                }
            }
            state_.store(kChosen, std::memory_order_release);
            return *automatic_;
        }
        while (state_.load(std::memory_order_acquire) != kChosen) PauseForChoice();
        return *automatic_;
    }

    // The first engine of the table that this processor runs.
    const Engine<Fn>& First() const noexcept {
        for (const Engine<Fn>& engine : engines_) {
            if (engine.usable(cpu::Detected())) return engine;
        }
        return engines_.back();
    }

    std::span<const Engine<Fn>> engines_;
    Chooser<Fn> chooser_;
    std::atomic<const Engine<Fn>*> chosen_{nullptr};
    std::atomic<int> state_{kUnchosen};
    const Engine<Fn>* automatic_ = nullptr;
    Engine<Fn> tuned_{};
    std::size_t bytes_ = 0;
};

// The rows (registry.cpp): one compression function each,
extern Family<Compress32> md5;
extern Family<Compress32> sha1;
extern Family<Compress32> sha256;
extern Family<Compress64> sha512;
extern Family<KeccakAbsorb> keccak;
// and the fused ones, which feed one message to several states at once. Each
// has, after its own engines, "separate" (every state through the chosen
// engine of its single family) and "portable".
extern Family<CompressShared32> sha256Shared;      // "SHA256Shared": SHA-224 and SHA-256
extern Family<CompressShared64> sha512Shared;      // "SHA512Shared": the four SHA-512 sizes
extern Family<Sponges> keccakSponges;  // "KeccakSponges": sponges of every rate
extern Family<CompressMixed32> mixed;              // "Mixed": MD5, SHA-1 and SHA-256
// The pair; its "separate" engine takes the pair apart.
extern Family<CompressMD5WithSHA512> md5WithSHA512;  // "MD5WithSHA512"
// The lanes families, which feed several messages to as many states at once
// (one message per vector lane); after their own engines, "separate" (lane
// after lane through the chosen engine of the single family) and "portable".
extern Family<Lanes32> md5Lanes;
extern Family<Lanes32> sha1Lanes;
extern Family<Lanes32> sha256Lanes;  // also SHA-224
extern Family<Lanes64> sha512Lanes;  // the four SHA-512 sizes
// Each lanes family's "separate" engine, which the scheduler uses for the few
// messages below a vector engine's `fewest`.
extern const Lanes32 md5LanesSeparate;
extern const Lanes32 sha1LanesSeparate;
extern const Lanes32 sha256LanesSeparate;
extern const Lanes64 sha512LanesSeparate;

// SM3 and the checksums: SM3's compression and its lanes family (with its
// "separate" engine), and one family per checksum.
extern Family<Compress32> sm3;
extern Family<Lanes32> sm3Lanes;
extern const Lanes32 sm3LanesSeparate;
extern Family<Checksum32> crcPosix;  // "CRC": cksum's CRC-32, MSB-first
extern Family<Checksum32> crc32b;    // "CRC32B": zlib's CRC-32, reflected
extern Family<Checksum32> crc32c;    // "CRC32C": Castagnoli's, reflected
extern Family<Checksum32> sysv;      // "SysV": the sum of bytes
extern Family<Checksum32> bsd;       // "BSD": the rotating sum

// BLAKE2 and BLAKE3: the compressions of one message, BLAKE3's chunks and
// parents side by side, and the lanes families with their "separate"
// engines, which the lanes also use below a vector engine's `fewest`.
extern Family<CompressBLAKE2<std::uint64_t>> blake2b;  // "BLAKE2b"
extern Family<CompressBLAKE2<std::uint32_t>> blake2s;  // "BLAKE2s"
extern Family<CompressBLAKE3> blake3;                  // "BLAKE3": one block
extern Family<HashBLAKE3Chunks> blake3Chunks;          // "BLAKE3Chunks"
extern Family<HashBLAKE3Parents> blake3Parents;        // "BLAKE3Parents"
extern Family<BLAKE2Lanes<std::uint64_t>> blake2bLanes;
extern Family<BLAKE2Lanes<std::uint32_t>> blake2sLanes;
extern Family<BLAKE3Lanes> blake3Lanes;
extern const BLAKE2Lanes<std::uint64_t> blake2bLanesSeparate;
extern const BLAKE2Lanes<std::uint32_t> blake2sLanesSeparate;
extern const BLAKE3Lanes blake3LanesSeparate;

// Every family, in the order above.
std::span<FamilyControl* const> AllFamilies() noexcept;

// The family of that name, or nullptr.
FamilyControl* FindFamily(std::string_view name) noexcept;

}  // namespace digest::engines
