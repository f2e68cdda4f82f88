// Differential target: one message through every entry point of one
// algorithm (one-shot, block-wise, stream, file, incremental), with split
// points, stream positions, counts and, for the Keccak family and BLAKE,
// output lengths (and BLAKE's keys, modes and threads) taken from the input.
// All of them must agree with each other and with an outside oracle:
// OpenSSL's libcrypto where it has the algorithm (SM3 and BLAKE2 at its full
// length among them), the reference Keccak sponge
// (tests/support/reference_keccak.h) for the Keccak submission variants and
// Keccak_b, which OpenSSL lacks, libb2 for BLAKE2 at every length and key,
// zlib's crc32 for CRC32B, and references of the other checksums computed a
// bit at a time from their definitions. BLAKE3 has no library oracle here:
// its entry points (the tree over threads among them) must agree, at the
// length asked for (b3sum and the authors' vectors judge the unit in the
// test suite).
//
// The same input also drives, independently of the algorithm chosen:
//  - the named-file stream (digest::TFileStream) over a file in memory,
//    with random request sizes and repositionings, so that its read-ahead
//    buffer is filled, drained and skipped in every way; the bytes it
//    delivers and its positions are compared with the file's;
//  - the one-pass digests (digest/multi.h): a random set of the catalogue's
//    digests (duplicates and random output lengths included) over the message in
//    one of its forms (from memory, stream or file, with threads or not,
//    piece by piece), with a random usable engine of every fused engine
//    family forced, each value compared with its unit's own entry point;
//    malformed requests and sets must raise the units' errors;
//  - the many-message digests (digest/lanes.h): a random number of messages
//    (none, one, fewer than the lanes, many) cut from the message at random
//    lengths around the blocks, the padding limits and the rates, a random
//    set, from memory or from files (one of them missing), with threads or
//    not, with a random usable engine of every lanes family forced.
//
// Files are memory files (memfd_create), opened by their /proc/self/fd
// names as any named file is.
//
// Large blocks (64 KiB and more: the stream pieces of a mebibyte and more,
// the read-ahead buffer, long messages) come from a small pool of this
// target, not straight from the address sanitizer's allocator, which maps
// and unmaps every such block and takes milliseconds for it on a virtual
// machine, several times in every run. A pooled block is poisoned but for
// the bytes asked for, so an access past them is still caught, and poisoned
// whole while it waits for reuse; a pooled block lost is still a leak.
//
// Input layout (FuzzedDataProvider): control values first (they are taken
// from the end of the input), the message last, at most kMaxMessage bytes.
// An input too short for its control values reads them as 0: an ordinary
// message, never a long one.
#include <blake2.h>  // libb2, the oracle of BLAKE2
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "digest/engines/registry.h"
#include "digest/errors.h"
#include "digest/lanes.h"
#include "digest/md5.h"
#include "digest/multi.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"
#include "digest/stream.h"
#include "support/blake_units.h"
#include "support/memory_stream.h"
#include "support/multi_oracle.h"
#include "support/reference_keccak.h"
#include "support/replaced_new.h"
#include "support/sm3_crc_units.h"
#include "support/units.h"

// ---- The pool of large blocks ----------------------------------------------

namespace {

constexpr std::size_t kPooledFrom = 64 * 1024;
constexpr std::size_t kPoolSlots = 64;
// A pooled block's address is kept scrambled with this, so that the leak
// checker does not take the pool for a reference to a block in use: a block
// that the code under test loses is still reported as leaked. A free block
// is held by its plain address.
constexpr std::uintptr_t kScramble = 0x5A5A5A5A5A5A5A5Au;

// A pooled block: a power of two of bytes, from malloc, kept for reuse.
struct PoolSlot {
    std::uintptr_t scrambled = 0;  // 0: the slot is empty
    std::size_t capacity = 0;
    void* free = nullptr;          // the block while it waits for reuse
};
PoolSlot g_pool[kPoolSlots];
std::mutex g_poolMutex;

std::size_t Capacity(std::size_t size) {
    std::size_t capacity = kPooledFrom;
    while (capacity < size) capacity *= 2;
    return capacity;
}

}  // namespace

namespace replaced_new {

void* Allocate(std::size_t size) noexcept {
    if (size < kPooledFrom) return std::malloc(size != 0 ? size : 1);
    // A size no power of two holds goes to the allocator, which reports it.
    if (size > std::numeric_limits<std::size_t>::max() / 2) return std::malloc(size);
    const std::size_t capacity = Capacity(size);
    {
        const std::lock_guard<std::mutex> lock(g_poolMutex);
        for (PoolSlot& slot : g_pool) {
            if (slot.free != nullptr && slot.capacity == capacity) {
                void* block = slot.free;
                slot.free = nullptr;
                ASAN_UNPOISON_MEMORY_REGION(block, size);
                return block;
            }
        }
    }
    // Outside the lock: the allocator's report of a request it cannot meet
    // frees blocks on its way out, which takes the lock.
    void* block = std::malloc(capacity);
    if (block == nullptr) return block;
    const std::lock_guard<std::mutex> lock(g_poolMutex);
    for (PoolSlot& slot : g_pool) {
        if (slot.scrambled == 0) {
            slot = {reinterpret_cast<std::uintptr_t>(block) ^ kScramble, capacity, nullptr};
            ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + size, capacity - size);
            return block;
        }
    }
    // A full pool hands out blocks that are not pooled, freed as usual.
    return block;
}

void Release(void* block) noexcept {
    if (block == nullptr) return;
    {
        const std::lock_guard<std::mutex> lock(g_poolMutex);
        const std::uintptr_t scrambled = reinterpret_cast<std::uintptr_t>(block) ^ kScramble;
        for (PoolSlot& slot : g_pool) {
            if (slot.scrambled == scrambled) {
                if (slot.free != nullptr) std::abort();  // freed twice
                slot.free = block;
                ASAN_POISON_MEMORY_REGION(block, slot.capacity);
                return;
            }
        }
    }
    std::free(block);
}

}  // namespace replaced_new

namespace {

using digest::TKeccakHashSize;
using digest::TSHA2HashSize;

// Messages are cut to this length; only the rare long messages, built from
// the input, are longer.
constexpr std::size_t kMaxMessage = 8192;
// A long message costs a mebibyte or more per digest, a hundred times an
// ordinary run. One is built when a control byte holds this mark (never in
// an input too short to have it) and the input's checksum is a multiple of
// kLongMessageRarity: so the inputs that the fuzzer derives from a long one
// by small changes are mostly ordinary again.
constexpr std::uint8_t kLongMessageMark = 0x4C;
constexpr std::uint32_t kLongMessageRarity = 64;

// FNV-1a over the whole input.
std::uint32_t Checksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Everything that varies between the entry-point calls of one run.
struct Plan {
    std::string message;
    std::vector<std::size_t> updateCuts;  // sorted cut points for Update
    std::size_t blockCut = 0;             // Buffer gets whole blocks in two calls split here
    std::size_t streamStart = 0;          // position before the Count 0 and Count > 0 reads
    std::size_t streamCount = 0;          // positive count from streamStart
    std::uint32_t hashBits = 256;         // output length for the Keccak family and BLAKE
    std::uint64_t requestSeed = 0;        // BLAKE's key, mode and threads
    bool longMessage = false;             // built around a stream piece boundary
    unsigned longForm = 0;                // the one stream form a long message takes
    std::string messageFile;              // a file holding the message, by name
};

[[noreturn]] void Mismatch(const char* algorithm, const char* entryPoint, const std::string& got,
                           const std::string& expected, const Plan& plan) {
    std::fprintf(stderr, "%s: %s gave\n  %s\nexpected\n  %s\n(message of %zu bytes, hashBits %u)\n", algorithm,
                 entryPoint, got.c_str(), expected.c_str(), plan.message.size(), plan.hashBits);
    std::abort();
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// A small generator for the choices that the input makes through a seed.
class Choices {
public:
    explicit Choices(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        // SplitMix64.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // 0 to bound - 1.
    std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(Next() % bound); }

private:
    std::uint64_t state_;
};

// Lower-case hexadecimal of raw bytes, for the oracles' output.
std::string LowerHexOf(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

// A file in memory holding the bytes last given to Fill, named by its
// /proc/self/fd path.
class MemoryFile {
public:
    explicit MemoryFile(const char* label) : fd_(::memfd_create(label, MFD_CLOEXEC)) {
        if (fd_ < 0) Fail("memfd_create", label);
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& Fill(const std::string& bytes) {
        if (::ftruncate(fd_, 0) != 0) Fail("ftruncate", path_);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t wrote = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (wrote <= 0) Fail("pwrite", path_);
            done += static_cast<std::size_t>(wrote);
        }
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

// The digest text of an entry point, or "!" and the message of the library
// error it raised, so that errors must agree as well as digests.
template <class Call>
std::string Outcome(Call&& call) {
    try {
        return call();
    } catch (const digest::Exception& error) {
        return std::string("!") + error.ClassName() + ": " + error.Message();
    }
}

std::string OpenSslHex(const char* name, const std::string& message, std::size_t xofBytes) {
    const EVP_MD* md = EVP_get_digestbyname(name);
    if (md == nullptr) std::abort();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::vector<unsigned char> out(xofBytes != 0 ? xofBytes : EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    bool ok = context != nullptr && EVP_DigestInit_ex(context, md, nullptr) == 1 &&
              EVP_DigestUpdate(context, message.data(), message.size()) == 1;
    if (ok && xofBytes != 0) {
        ok = EVP_DigestFinalXOF(context, out.data(), xofBytes) == 1;
        length = static_cast<unsigned int>(xofBytes);
    } else if (ok) {
        ok = EVP_DigestFinal_ex(context, out.data(), &length) == 1;
    }
    EVP_MD_CTX_free(context);
    if (!ok) std::abort();
    return LowerHexOf(out.data(), length);
}

// The reference sponge of the variant U, `outputBytes` long.
template <class U>
std::string ReferenceHex(const std::string& message, std::size_t outputBytes) {
    const std::string bytes = testing_support::ReferenceKeccak(U::kBlock, U::kPad, message, outputBytes);
    return LowerHexOf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

template <class U>
std::string CheckStreams(const Plan& plan, const std::string& expected);

// Whether two outcomes of U's entry points agree: the same digest, or the
// same error. BLAKE's entry points name themselves in their errors
// ("MemoryBLAKE3: Key must be 32 bytes."), so there the class and the
// reason after the name must agree.
template <class U>
bool Agree(const std::string& got, const std::string& expected) {
    if (got == expected) return true;
    if constexpr (!requires { U::key; }) {
        return false;
    } else {
        const auto reason = [](const std::string& outcome) {
            if (outcome.empty() || outcome[0] != '!') return outcome;
            const std::size_t name = outcome.find(": ");
            const std::size_t after = name == std::string::npos ? name : outcome.find(": ", name + 2);
            return after == std::string::npos ? outcome : outcome.substr(0, name + 2) + outcome.substr(after + 2);
        };
        return reason(got) == reason(expected);
    }
}

// Runs every entry point of the digest U (support/units.h) over the plan
// and returns the agreed outcome (digest text or error); aborts on the first
// disagreement.
template <class U>
std::string CheckUnit(const Plan& plan) {
    const char* name = U::kLabel;
    const std::string& m = plan.message;
    const std::string expected = Outcome([&] { return U::Hex(U::Memory(m.data(), m.size())); });
    const auto expect = [&](const char* entryPoint, const std::string& got) {
        if (!Agree<U>(got, expected)) Mismatch(name, entryPoint, got, expected, plan);
    };

    // The one-shot twins and the string forms share Memory's path; a
    // message long enough for several stream pieces skips them to stay fast.
    if (plan.longMessage) return CheckStreams<U>(plan, expected);
    expect("_Hash", Outcome([&] { return U::Hex(U::HashOf(m.data(), m.size())); }));
    expect("String", Outcome([&] { return U::Hex(U::String(m)); }));
    expect("AnsiString", Outcome([&] { return U::Hex(U::AnsiString(m)); }));
    if (m.size() % 2 == 0) {
        std::u16string wide;
        for (std::size_t i = 0; i < m.size(); i += 2) {
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(m[i]) |
                                                 static_cast<unsigned char>(m[i + 1]) << 8));
        }
        expect("WideString", Outcome([&] { return U::Hex(U::WideString(wide)); }));
    }

    // Whole blocks in two Buffer calls, the rest through LastBuffer.
    expect("Buffer + LastBuffer", Outcome([&] { return U::Hex(U::Blockwise(m.data(), m.size(), plan.blockCut)); }));

    // Incremental, in the planned pieces, the last piece given to Final.
    expect("Init + Update + Final", Outcome([&] {
               auto context = U::Init();
               std::size_t from = 0;
               for (std::size_t cut : plan.updateCuts) {
                   U::Update(context, m.data() + from, cut - from);
                   from = cut;
               }
               auto hash = U::FinalWith(context, m.data() + from, m.size() - from);
               if (context != nullptr) Mismatch(name, "Final", "a live context", "a null handle", plan);
               return U::Hex(hash);
           }));

    return CheckStreams<U>(plan, expected);
}

// The stream entry point over the plan, with each of its count rules, and
// the file entry point over the message's file.
template <class U>
std::string CheckStreams(const Plan& plan, const std::string& expected) {
    const char* name = U::kLabel;
    const std::string& m = plan.message;
    const auto expect = [&](const char* entryPoint, const std::string& got) {
        if (!Agree<U>(got, expected)) Mismatch(name, entryPoint, got, expected, plan);
    };
    // A long message takes one of the three forms below, an ordinary one
    // all of them.
    const auto takes = [&](unsigned form) { return !plan.longMessage || plan.longForm == form; };
    // The whole stream, from wherever the stream stands.
    if (takes(0)) {
        expect("Stream(-1)", Outcome([&] {
                   testing_support::MemoryStream stream(m);
                   stream.SetPosition(static_cast<std::int64_t>(plan.streamStart));
                   return U::Hex(U::Stream(&stream, -1));
               }));
    }
    // The whole file, through the named-file stream and its read-ahead.
    if (takes(1)) expect("File", Outcome([&] { return U::Hex(U::File(plan.messageFile)); }));
    if (!takes(2)) return expected;

    // Count 0 and a positive count from the middle give the digests of the
    // rest and of the slice, and leave the position behind what they read.
    const std::string rest = m.substr(plan.streamStart);
    const std::string slice = rest.substr(0, plan.streamCount);
    const std::string restExpected = Outcome([&] { return U::Hex(U::Memory(rest.data(), rest.size())); });
    const std::string sliceExpected = Outcome([&] { return U::Hex(U::Memory(slice.data(), slice.size())); });
    for (const std::int64_t count : {std::int64_t{0}, static_cast<std::int64_t>(plan.streamCount)}) {
        testing_support::MemoryStream stream(m);
        stream.SetPosition(static_cast<std::int64_t>(plan.streamStart));
        const std::string got = Outcome([&] { return U::Hex(U::Stream(&stream, count)); });
        const std::string& want = count == 0 ? restExpected : sliceExpected;
        if (!Agree<U>(got, want)) Mismatch(name, count == 0 ? "Stream(0)" : "Stream(count)", got, want, plan);
        if (want[0] != '!') {
            const std::size_t end = plan.streamStart + (count == 0 ? rest.size() : slice.size());
            if (stream.Position() != static_cast<std::int64_t>(end)) {
                Mismatch(name, "Stream position", std::to_string(stream.Position()), std::to_string(end), plan);
            }
        }
    }
    return expected;
}

void ExpectOracle(const char* name, const char* evpName, std::size_t xofBytes, const std::string& ours,
                  const Plan& plan) {
    const std::string theirs = OpenSslHex(evpName, plan.message, xofBytes);
    if (ours != theirs) Mismatch(name, "OpenSSL", ours, theirs, plan);
}

template <class U>
void ExpectReference(std::size_t outputBytes, const std::string& ours, const Plan& plan) {
    const std::string theirs = ReferenceHex<U>(plan.message, outputBytes);
    if (ours != theirs) Mismatch(U::kLabel, "reference sponge", ours, theirs, plan);
}

// ---- The digests beyond the nineteen ---------------------------------------

namespace units = testing_support::units;

// SM3, BLAKE2b, BLAKE2s, BLAKE3 and the checksums, in the catalogue's order
// after the nineteen.
using Beyond = units::List<units::SM3, units::BLAKE2b, units::BLAKE2s, units::BLAKE3, units::BSD, units::SysV,
                           units::CRC, units::CRC32B, units::CRC32C>;

// `length` bytes of a key or a context string.
std::string KeyBytes(Choices& choices, std::size_t length) {
    std::string key;
    for (std::size_t i = 0; i < length; ++i) key += static_cast<char>(choices.Next());
    return key;
}

// BLAKE2 at a length and with a key from the plan, now and then one the
// function refuses (every entry point must refuse it alike); libb2 as the
// oracle of every length and key, OpenSSL of the full unkeyed length.
template <class U>
void CheckBLAKE2(const Plan& plan) {
    Choices choices(plan.requestSeed);
    const std::uint32_t maxBits = 8 * U::kMaxBytes;
    // Mostly whole bytes up to the longest and 0 (the longest), now and
    // then a byte past it.
    U::bits = plan.hashBits % 8 != 0 ? plan.hashBits : plan.hashBits % (maxBits + 16);
    U::key = KeyBytes(choices, choices.Below(4) == 0 ? 0 : choices.Below(U::kMaxBytes + 2));
    const std::string ours = CheckUnit<U>(plan);
    const std::string& key = U::key;
    const bool refused = U::bits % 8 != 0 || U::bits > maxBits || key.size() > U::kMaxBytes;
    if (refused != (ours[0] == '!')) Mismatch(U::kLabel, "request check", ours, "its verdict on the request", plan);
    if (refused) return;
    const std::size_t bytes = U::bits == 0 ? U::kMaxBytes : U::bits / 8;
    const std::string& m = plan.message;
    std::uint8_t out[64];
    const int status = U::kWide ? blake2b(out, m.data(), key.data(), bytes, m.size(), key.size())
                                : blake2s(out, m.data(), key.data(), bytes, m.size(), key.size());
    if (status != 0) Fail("libb2", "refused a request the unit took");
    const std::string theirs = LowerHexOf(out, bytes);
    if (ours != theirs) Mismatch(U::kLabel, "libb2", ours, theirs, plan);
    if (key.empty() && bytes == U::kMaxBytes) ExpectOracle(U::kLabel, U::kWide ? "BLAKE2B-512" : "BLAKE2S-256", 0, ours, plan);
}

// BLAKE3 in a mode, at a length, with a key or context and a number of
// threads from the plan; now and then a key the mode refuses.
void CheckBLAKE3(const Plan& plan) {
    using U = units::BLAKE3;
    using Mode = digest::TBLAKE3Mode;
    Choices choices(plan.requestSeed);
    U::mode = static_cast<Mode>(choices.Below(3));
    U::threads = 1 + static_cast<unsigned>(choices.Below(4));
    U::bits = plan.hashBits;
    const bool odd = choices.Below(16) == 0;
    std::size_t keyLength = 0;
    if (U::mode == Mode::Hash) keyLength = odd ? 1 + choices.Below(40) : 0;
    else if (U::mode == Mode::KeyedHash) keyLength = odd ? choices.Below(64) : 32;
    else keyLength = choices.Below(80);
    U::key = KeyBytes(choices, keyLength);
    const std::string ours = CheckUnit<U>(plan);
    const bool refused = U::bits % 8 != 0 || (U::mode == Mode::Hash && keyLength != 0) ||
                         (U::mode == Mode::KeyedHash && keyLength != 32);
    if (refused != (ours[0] == '!')) Mismatch(U::kLabel, "request check", ours, "its verdict on the request", plan);
    const std::size_t digits = U::bits == 0 ? 64 : U::bits / 4;
    if (!refused && ours.size() != digits) Mismatch(U::kLabel, "output length", ours, std::to_string(digits) + " digits", plan);
}

// The checksums a bit (or a byte) at a time, from their definitions, as
// their tools print them; zlib's crc32 for CRC32B.
template <class U>
std::string ReferenceChecksum(const std::string& message) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
    const std::size_t n = message.size();
    const auto blocks = [&](std::size_t size) { return std::to_string((n + size - 1) / size); };
    // A reflected CRC-32 starting from all ones, complemented.
    const auto reflected = [&](std::uint32_t polynomial) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < n; ++i) {
            crc ^= bytes[i];
            for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? polynomial : 0);
        }
        return ~crc;
    };
    if constexpr (std::is_same_v<U, units::CRC>) {
        // Most significant bit first over the bytes, then over their count
        // in as few bytes as it needs, least significant first.
        std::uint32_t crc = 0;
        const auto add = [&](unsigned char byte) {
            crc ^= static_cast<std::uint32_t>(byte) << 24;
            for (int bit = 0; bit < 8; ++bit) crc = (crc << 1) ^ ((crc & 0x80000000u) != 0 ? 0x04C11DB7u : 0);
        };
        for (std::size_t i = 0; i < n; ++i) add(bytes[i]);
        for (std::uint64_t count = n; count != 0; count >>= 8) add(static_cast<unsigned char>(count));
        return std::to_string(~crc) + " " + std::to_string(n);
    } else if constexpr (std::is_same_v<U, units::CRC32B>) {
        const auto crc = ::crc32(::crc32(0, nullptr, 0), bytes, static_cast<uInt>(n));
        if (reflected(0xEDB88320u) != crc) Fail("CRC32B reference", "disagrees with zlib");
        return std::to_string(crc) + " " + std::to_string(n);
    } else if constexpr (std::is_same_v<U, units::CRC32C>) {
        char text[9];
        std::snprintf(text, sizeof text, "%08X", reflected(0x82F63B78u));
        return text;
    } else if constexpr (std::is_same_v<U, units::SysV>) {
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
        const std::uint32_t folded = (sum & 0xFFFF) + (sum >> 16);
        return std::to_string((folded & 0xFFFF) + (folded >> 16)) + " " + blocks(512);
    } else {
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum = ((sum >> 1) + ((sum & 1) << 15) + bytes[i]) & 0xFFFF;
        char text[32];
        std::snprintf(text, sizeof text, "%05u %5s", static_cast<unsigned>(sum), blocks(1024).c_str());
        return text;
    }
}

template <class U>
constexpr bool kChecksum = std::is_same_v<U, units::CRC> || std::is_same_v<U, units::CRC32B> ||
                           std::is_same_v<U, units::CRC32C> || std::is_same_v<U, units::SysV> ||
                           std::is_same_v<U, units::BSD>;

// The nineteen and SM3: every entry point of U over the plan, then the
// outcome against OpenSSL where it has the function, against the reference
// sponge for the other Keccak variants, or against the rules for the output
// length. (The reference sponge, written for clarity, would take seconds
// over a long message; there the other entry points stand against Memory,
// which meets the reference on every ordinary message.)
template <class U>
void CheckNineteenOrSM3(const Plan& plan) {
    if constexpr (requires { U::bits; }) U::bits = plan.hashBits;
    const std::string ours = CheckUnit<U>(plan);
    if constexpr (requires { U::bits; }) {
        if (U::kVariable) {
            const bool badBits = plan.hashBits % 8 != 0;
            if (badBits != (ours[0] == '!')) Mismatch(U::kLabel, "HashBits check", ours, "its verdict on HashBits", plan);
            if (badBits) {
                if (ours != "!Exception: InitialSHA3State: HashBits must be divisible by 8.") {
                    Mismatch(U::kLabel, "HashBits error", ours, "the divisibility message", plan);
                }
            } else if (U::kOpenSsl != nullptr && plan.hashBits != 0) {
                ExpectOracle(U::kLabel, U::kOpenSsl, plan.hashBits / 8, ours, plan);
            } else if (U::kOpenSsl == nullptr) {
                if (!plan.longMessage) ExpectReference<U>(plan.hashBits / 8, ours, plan);
            } else if (ours.size() != plan.hashBits / 4) {
                Mismatch(U::kLabel, "output length", ours, std::to_string(plan.hashBits / 4) + " digits", plan);
            }
            return;
        }
    }
    if (U::kOpenSsl != nullptr) {
        ExpectOracle(U::kLabel, U::kOpenSsl, 0, ours, plan);
    } else if constexpr (requires { U::kPad; }) {
        if (!plan.longMessage) ExpectReference<U>(U::kDigestBytes, ours, plan);
    }
}

// Every entry point of U over the plan, against each other and the oracle
// of its unit.
template <class U>
void CheckDigest(const Plan& plan) {
    if constexpr (requires { U::kWide; }) {
        CheckBLAKE2<U>(plan);
    } else if constexpr (std::is_same_v<U, units::BLAKE3>) {
        CheckBLAKE3(plan);
    } else if constexpr (kChecksum<U>) {
        const std::string ours = CheckUnit<U>(plan);
        const std::string theirs = ReferenceChecksum<U>(plan.message);
        if (ours != theirs) Mismatch(U::kLabel, "reference", ours, theirs, plan);
    } else {
        CheckNineteenOrSM3<U>(plan);
    }
}

// The digests of the suite: the nineteen, then those beyond them.
constexpr unsigned kDigestCount = units::All::kCount + Beyond::kCount;

// Calls f.template operator()<U>() for the index-th digest of the suite.
template <class F>
void WithDigest(unsigned index, F&& f) {
    unsigned i = 0;
    const auto each = [&]<class U>() {
        if (i++ == index) f.template operator()<U>();
    };
    units::All::ForEach(each);
    Beyond::ForEach(each);
}

// ---- The named-file stream -------------------------------------------------

// Random requests and repositionings of a TFileStream over `path`, whose
// bytes are `bytes`: every request delivers exactly the file's next bytes,
// as many as asked for or as are left (a stream digest takes a short read for
// the end of the data), and the position counts the bytes delivered. The
// request sizes cluster where the read-ahead changes its course: tiny ones,
// ones that end at or around the end of a read-ahead buffer, ones just below
// and above the read-ahead size (which go to the file directly), and ones
// that reach the end of the file.
void CheckFileStream(const std::string& path, const std::string& bytes, Choices& choices) {
    constexpr std::size_t kAhead = digest::TFileStream::kReadAhead;
    static std::vector<unsigned char> buffer(4 * kAhead);
    const std::size_t size = bytes.size();
    digest::TFileStream stream(path);
    if (stream.Size() != static_cast<std::int64_t>(size)) Fail("TFileStream size", std::to_string(stream.Size()));
    std::size_t position = 0;
    const std::size_t steps = 1 + choices.Below(48);
    for (std::size_t step = 0; step < steps; ++step) {
        const std::size_t kind = choices.Below(16);
        const std::size_t nudge = choices.Below(5);  // -2 to +2 around a boundary
        if (kind >= 13) {
            // A new position: anywhere up to just past the end, or around a
            // multiple of the read-ahead size.
            std::size_t target = choices.Below(size + 9);
            if (kind == 14) {
                const std::size_t boundary = kAhead * choices.Below(size / kAhead + 2);
                target = boundary + nudge >= 2 ? boundary + nudge - 2 : 0;
            }
            stream.SetPosition(static_cast<std::int64_t>(target));
            position = target;
        } else {
            std::size_t count = 0;
            if (kind <= 5) count = choices.Below(65);
            else if (kind <= 8) count = choices.Below(4097);
            else if (kind == 9) count = kAhead + nudge - 2;
            else if (kind == 10) count = kAhead - position % kAhead + nudge;
            else if (kind == 11) count = choices.Below(3 * kAhead + 1);
            else count = (position < size ? size - position : 0) + nudge;
            count = std::min(count, buffer.size());
            const std::size_t got = stream.Read(buffer.data(), count);
            const std::size_t left = position < size ? size - position : 0;
            const std::size_t want = std::min(count, left);
            if (got != want) {
                Fail("TFileStream read", "asked " + std::to_string(count) + " at " + std::to_string(position) + " of " +
                                             std::to_string(size) + ", got " + std::to_string(got));
            }
            if (got != 0 && std::memcmp(buffer.data(), bytes.data() + position, got) != 0) {
                Fail("TFileStream bytes", "at " + std::to_string(position) + ", " + std::to_string(got) + " bytes");
            }
            position += got;
        }
        if (stream.Position() != static_cast<std::int64_t>(position)) {
            Fail("TFileStream position", std::to_string(stream.Position()) + " instead of " + std::to_string(position));
        }
    }
}

// ---- The one-pass digests --------------------------------------------------

// The values, each also checked to read the same through MultiToStr.
std::vector<std::string> Described(const digest::TMultiHash& values) {
    std::vector<std::string> texts;
    for (const digest::TMultiValue& value : values) {
        texts.push_back(testing_support::Describe(value));
        const std::string& text = texts.back();
        if (digest::MultiToStr(value) != text.substr(text.find(' ') + 1)) Fail("MultiToStr", text);
    }
    return texts;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += text + "\n";
    return joined;
}

// The library error a call raises, as "<class>: <message>", or "" if none.
template <class Call>
std::string Raised(Call&& call) {
    try {
        call();
    } catch (const digest::Exception& error) {
        return std::string(error.ClassName()) + ": " + error.Message();
    }
    return "";
}

void ExpectRaised(const char* what, const std::string& raised, const std::string& expected) {
    if (raised != "Exception: " + expected) Fail(what, "raised \"" + raised + "\", expected \"" + expected + "\"");
}

// Forces a random usable engine of each of the families for the run, and the
// automatic choice again at its end. New engines come in through
// UsableEngines() by themselves.
class ForcedEngines {
public:
    ForcedEngines(Choices& choices, std::vector<digest::engines::FamilyControl*> families)
        : families_(std::move(families)) {
        for (digest::engines::FamilyControl* family : families_) {
            const std::vector<std::string_view> usable = family->UsableEngines();
            if (usable.empty() || usable.back() != "portable") Fail("UsableEngines", std::string(family->Name()));
            const std::string_view engine = usable[choices.Below(usable.size())];
            if (!family->Force(engine) || family->EngineName() != engine) {
                Fail("Force", std::string(family->Name()) + " " + std::string(engine));
            }
            chosen_ += std::string(family->Name()) + "=" + std::string(engine) + " ";
        }
    }
    ~ForcedEngines() {
        for (digest::engines::FamilyControl* family : families_) family->Force("");
    }
    ForcedEngines(const ForcedEngines&) = delete;
    ForcedEngines& operator=(const ForcedEngines&) = delete;
    const std::string& Chosen() const { return chosen_; }

private:
    std::vector<digest::engines::FamilyControl*> families_;
    std::string chosen_;
};

// A random set of the catalogue's digests, up to `most` requests
// (duplicates and random whole-byte output lengths for the variable-length
// ones), with now and then a malformed request, which must raise the unit's
// error and leave the set as it was.
digest::TMultiSet RandomSet(Choices& choices, std::size_t most) {
    digest::TMultiSet set;
    const std::size_t count = choices.Below(most + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t before = set.Requests().size();
        if (choices.Below(16) == 0) {
            // Ordinals past the last size, shown as signed 32-bit numbers.
            const std::uint32_t ordinal = static_cast<std::uint32_t>(choices.Next());
            const std::uint32_t sha2 = ordinal < 6 ? ordinal + 6 : ordinal;
            const std::uint32_t sha3 = ordinal < 11 ? ordinal + 11 : ordinal;
            const auto variable = std::vector<TKeccakHashSize>{TKeccakHashSize::Keccak_b, TKeccakHashSize::SHAKE128,
                                                               TKeccakHashSize::SHAKE256}[choices.Below(3)];
            const std::uint32_t oddBits = 8 * static_cast<std::uint32_t>(choices.Below(300)) + 1 +
                                          static_cast<std::uint32_t>(choices.Below(7));
            // BLAKE's rows: BLAKE2b, BLAKE2s (with their longest) and BLAKE3.
            const digest::TDigestInfo& blake =
                *std::vector<const digest::TDigestInfo*>{digest::FindDigest("blake2b"), digest::FindDigest("blake2s"),
                                                         digest::FindDigest("blake3")}[choices.Below(3)];
            switch (choices.Below(5)) {
                case 0:
                    ExpectRaised("AddSHA2", Raised([&] { set.AddSHA2(static_cast<TSHA2HashSize>(sha2)); }),
                                 "AddSHA2: Unknown hash size (" + std::to_string(static_cast<std::int32_t>(sha2)) + ")");
                    break;
                case 1:
                    ExpectRaised("AddSHA3", Raised([&] { set.AddSHA3(static_cast<TKeccakHashSize>(sha3), 256); }),
                                 "AddSHA3: Unknown hash size (" + std::to_string(static_cast<std::int32_t>(sha3)) + ").");
                    break;
                case 2:
                    ExpectRaised("AddSHA3", Raised([&] { set.AddSHA3(variable, oddBits); }),
                                 "AddSHA3: HashBits must be divisible by 8.");
                    break;
                case 3:
                    ExpectRaised("Add", Raised([&] { set.Add(blake, oddBits); }), "Add: HashBits must be divisible by 8.");
                    break;
                default:
                    if (blake.MaxBits == 0) break;
                    ExpectRaised("Add", Raised([&] { set.Add(blake, blake.MaxBits + 8 + 8 * (oddBits / 8)); }),
                                 "Add: HashBits must be at most " + std::to_string(blake.MaxBits) + ".");
            }
            if (set.Requests().size() != before) Fail("a refused request was added", std::to_string(before));
            continue;
        }
        const std::size_t pick = choices.Below(std::size(digest::kDigests));
        if (pick >= 19) {
            // The digests beyond the nineteen, by their rows: the variable
            // ones up to their longest, or as the sponges below.
            const digest::TDigestInfo& row = digest::kDigests[pick];
            const std::size_t most = row.MaxBits != 0 ? row.MaxBits / 8 + 1 : choices.Below(4) == 0 ? 300 : 65;
            set.Add(row, row.Variable() ? 8 * static_cast<std::uint32_t>(choices.Below(most))
                                        : static_cast<std::uint32_t>(choices.Next()));
        } else if (pick == 0) {
            set.AddMD5();
        } else if (pick == 1) {
            set.AddSHA1();
        } else if (pick < 8) {
            set.AddSHA2(static_cast<TSHA2HashSize>(pick - 2));
        } else {
            const auto size = static_cast<TKeccakHashSize>(pick - 8);
            const bool variable = size == TKeccakHashSize::Keccak_b || size == TKeccakHashSize::SHAKE128 ||
                                  size == TKeccakHashSize::SHAKE256;
            // Mostly up to 64 bytes, now and then up to 300 (several squeezes
            // of every rate); a fixed-length variant ignores HashBits,
            // whatever it is.
            const std::size_t bytes = choices.Below(choices.Below(4) == 0 ? 300 : 65);
            const auto bits = variable ? 8 * static_cast<std::uint32_t>(bytes) : static_cast<std::uint32_t>(choices.Next());
            set.AddSHA3(size, bits);
        }
        if (set.Requests().size() != before + 1) Fail("a request was not added", std::to_string(before));
    }
    return set;
}

// The one-pass digest over the message, against the units, in one form
// chosen at random. A long message runs a set of at most one digest through
// one of the forms that read it in pieces (stream and file, with threads or
// not).
void CheckMulti(const Plan& plan, Choices& choices) {
    namespace e = digest::engines;
    const ForcedEngines engines(choices, {&e::sha256Shared, &e::sha512Shared, &e::keccakSponges, &e::mixed,
                                          &e::md5WithSHA512, &e::sm3, &e::blake2b, &e::blake2s, &e::blake3,
                                          &e::blake3Chunks, &e::blake3Parents, &e::crcPosix, &e::crc32b, &e::crc32c,
                                          &e::sysv, &e::bsd});
    const std::string& m = plan.message;
    const digest::TMultiSet set = RandomSet(choices, plan.longMessage ? 1 : 12);
    if (set.Requests().empty()) {
        testing_support::MemoryStream stream(m);
        ExpectRaised("MemoryMulti", Raised([&] { digest::MemoryMulti(set, m.data(), m.size()); }),
                     "MemoryMulti: Digest set is empty.");
        ExpectRaised("StreamMulti", Raised([&] { digest::StreamMulti(set, &stream, -1); }),
                     "StreamMulti: Digest set is empty.");
        ExpectRaised("FileMulti", Raised([&] { digest::FileMulti(set, plan.messageFile); }),
                     "FileMulti: Digest set is empty.");
        ExpectRaised("FileMulti", Raised([&] { digest::FileMulti(set, plan.messageFile, 2); }),
                     "FileMulti: Digest set is empty.");
        ExpectRaised("InitMulti", Raised([&] { digest::InitMulti(set); }), "InitMulti: Digest set is empty.");
        return;
    }
    ExpectRaised("StreamMulti", Raised([&] { digest::StreamMulti(set, nullptr, -1); }),
                 "StreamMulti: Stream is not assigned.");

    const std::string expected = Joined(testing_support::Expected(set, m));
    const auto expect = [&](const char* form, const digest::TMultiHash& values) {
        const std::string got = Joined(Described(values));
        if (got != expected) {
            Fail("one-pass digest", std::string(form) + " with " + engines.Chosen() + "over " +
                                        std::to_string(m.size()) + " bytes gave\n" + got + "expected\n" + expected);
        }
    };
    const unsigned threads = 2 + static_cast<unsigned>(choices.Below(3));

    // One form per run, so that each run stays short; the plain one from
    // memory twice as often as each other, threads (from a file or from
    // memory) half as often.
    enum Form { kStream, kFile, kThreads, kMemory, kMemoryAgain, kPieces, kSlice, kForms };
    const Form form = static_cast<Form>(choices.Below(plan.longMessage ? kMemory : kForms));
    const bool threadsFromFile = plan.longMessage || choices.Below(2) == 0;
    switch (form) {
        case kStream: {
            testing_support::MemoryStream stream(m);
            stream.SetPosition(static_cast<std::int64_t>(plan.streamStart));
            expect("StreamMulti(-1)", digest::StreamMulti(set, &stream, -1));
            break;
        }
        case kFile: expect("FileMulti", digest::FileMulti(set, plan.messageFile)); break;
        case kThreads:
            if (threadsFromFile) {
                expect("FileMulti with threads", digest::FileMulti(set, plan.messageFile, threads));
            } else {
                expect("MemoryMulti with threads", digest::MemoryMulti(set, m.data(), m.size(), threads));
            }
            break;
        case kMemory:
        case kMemoryAgain: expect("MemoryMulti", digest::MemoryMulti(set, m.data(), m.size())); break;
        case kPieces: {
            // Piece by piece, in random pieces, the last one given to Final or not.
            digest::TMultiContext context = digest::InitMulti(set);
            std::size_t from = 0;
            std::vector<std::size_t> cuts;
            for (std::size_t i = choices.Below(9); i > 0; --i) cuts.push_back(choices.Below(m.size() + 1));
            std::sort(cuts.begin(), cuts.end());
            for (std::size_t cut : cuts) {
                digest::UpdateMulti(context, m.data() + from, cut - from);
                from = cut;
            }
            if (choices.Below(2) == 0) {
                expect("InitMulti + UpdateMulti + FinalMulti(piece)",
                       digest::FinalMulti(context, m.data() + from, m.size() - from));
            } else {
                digest::UpdateMulti(context, m.data() + from, m.size() - from);
                expect("InitMulti + UpdateMulti + FinalMulti", digest::FinalMulti(context));
            }
            if (context != nullptr) Fail("FinalMulti", "left a live context");
            break;
        }
        case kSlice: {
            // A slice from the middle of a stream, its position left behind it.
            const std::string slice = m.substr(plan.streamStart, plan.streamCount);
            testing_support::MemoryStream middle(m);
            middle.SetPosition(static_cast<std::int64_t>(plan.streamStart));
            const std::string got =
                Joined(Described(digest::StreamMulti(set, &middle, static_cast<std::int64_t>(plan.streamCount))));
            const std::string want = Joined(testing_support::Expected(set, slice));
            if (got != want) Fail("StreamMulti(count)", got + "expected\n" + want);
            if (middle.Position() != static_cast<std::int64_t>(plan.streamStart + slice.size())) {
                Fail("StreamMulti(count) position", std::to_string(middle.Position()));
            }
            break;
        }
        case kForms: break;
    }
}

// `pattern` (a byte of its own if empty) repeated up to `size` bytes.
std::string Repeated(const std::string& pattern, std::size_t size) {
    const std::string unit = pattern.empty() ? std::string(1, '\x5a') : pattern;
    std::string bytes;
    bytes.reserve(size + unit.size());
    while (bytes.size() < size) bytes += unit;
    bytes.resize(size);
    return bytes;
}


// ---- The many-message digests ----------------------------------------------

// Lengths at the edges of the blocks, the padding limits and the rates.
constexpr std::size_t kLaneEdges[] = {0,   1,   55,  56,  63,  64,  65,  71,  72,  103, 104,
                                      111, 112, 127, 128, 129, 135, 136, 143, 144, 167, 168};

// Files for the file form, filled anew in each run.
constexpr std::size_t kLaneFiles = 12;

// Many messages cut from the plan's message (repeated where it is shorter),
// each at its own offset, against the units, in one form chosen at random.
void CheckLanes(const Plan& plan, Choices& choices) {
    namespace e = digest::engines;
    const ForcedEngines engines(choices, {&e::md5Lanes, &e::sha1Lanes, &e::sha256Lanes, &e::sha512Lanes,
                                          &e::keccakSponges, &e::sm3Lanes, &e::blake2bLanes, &e::blake2sLanes,
                                          &e::blake3Lanes, &e::sm3, &e::blake2b, &e::blake2s, &e::blake3,
                                          &e::crcPosix, &e::crc32b, &e::crc32c, &e::sysv, &e::bsd});
    const digest::TMultiSet set = RandomSet(choices, 6);
    const bool fromFiles = choices.Below(3) == 0;
    const std::size_t count = choices.Below(4) == 0 ? choices.Below(3) : choices.Below(fromFiles ? kLaneFiles : 48);
    const unsigned threads = choices.Below(3) == 0 ? 2 + static_cast<unsigned>(choices.Below(3)) : 1;
    const std::string source = Repeated(plan.message, 4096);
    std::vector<std::string> messages;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t length = kLaneEdges[choices.Below(std::size(kLaneEdges))] + 128 * choices.Below(5);
        if (choices.Below(8) == 0) length = choices.Below(4096);
        const std::size_t offset = choices.Below(source.size() - length + 1);
        messages.push_back(source.substr(offset, length));
    }
    std::string chosen = engines.Chosen() + std::to_string(count) + " messages, " + std::to_string(threads) +
                         " threads" + (fromFiles ? ", from files" : "");
    if (set.Requests().empty()) {
        ExpectRaised("MemoryLanes", Raised([&] { digest::MemoryLanes(set, {}); }), "MemoryLanes: Digest set is empty.");
        ExpectRaised("FileLanes", Raised([&] { digest::FileLanes(set, {plan.messageFile}); }),
                     "FileLanes: Digest set is empty.");
        return;
    }
    const auto expect = [&](std::size_t i, const digest::TMultiHash& values) {
        const std::string got = Joined(Described(values));
        const std::string want = Joined(testing_support::Expected(set, messages[i]));
        if (got != want) {
            Fail("many-message digest", chosen + ": message " + std::to_string(i) + " of " +
                                            std::to_string(messages[i].size()) + " bytes gave\n" + got +
                                            "expected\n" + want);
        }
    };
    if (!fromFiles) {
        std::vector<digest::TLanesMessage> list;
        for (const std::string& message : messages) list.push_back({message.data(), message.size()});
        const std::vector<digest::TMultiHash> values = digest::MemoryLanes(set, list, threads);
        if (values.size() != count) Fail("MemoryLanes", chosen + ": " + std::to_string(values.size()) + " values");
        for (std::size_t i = 0; i < count; ++i) expect(i, values[i]);
        return;
    }
    // One more name, of no file, somewhere among them.
    static std::vector<MemoryFile> files = [] {
        std::vector<MemoryFile> made;
        for (std::size_t i = 0; i < kLaneFiles; ++i) made.emplace_back("lane");
        return made;
    }();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back(files[i].Fill(messages[i]));
    const std::size_t missing = choices.Below(count + 1);
    names.insert(names.begin() + static_cast<std::ptrdiff_t>(missing), "/proc/self/fd/-1");
    messages.insert(messages.begin() + static_cast<std::ptrdiff_t>(missing), "");
    const std::vector<digest::TLanesFileResult> results = digest::FileLanes(set, names, threads);
    if (results.size() != names.size()) Fail("FileLanes", chosen + ": " + std::to_string(results.size()) + " results");
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i == missing) {
            const std::string raised = Raised([&] {
                if (results[i].Error) std::rethrow_exception(results[i].Error);
            });
            if (raised != "EFOpenError: Unable to open file \"/proc/self/fd/-1\"" || !results[i].Hash.empty()) {
                Fail("FileLanes", chosen + ": the missing file gave \"" + raised + "\"");
            }
        } else {
            if (results[i].Error) Fail("FileLanes", chosen + ": an error for file " + std::to_string(i));
            expect(i, results[i].Hash);
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile messageFile("message");
    static MemoryFile streamFile("stream");

    FuzzedDataProvider input(data, size);
    // 0 MD5, 1 SHA-1, 2..7 SHA-2, 8..18 the Keccak family, then SM3,
    // BLAKE2b, BLAKE2s, BLAKE3 and the checksums: the catalogue's order.
    const unsigned algorithm = input.ConsumeIntegralInRange<unsigned>(0, kDigestCount - 1);
    Plan plan;
    const std::uint16_t bitsChoice = input.ConsumeIntegral<std::uint16_t>();
    // Mostly whole bytes, up to several squeezes of the smallest rate; now
    // and then a length that is not a whole number of bytes.
    plan.hashBits = (bitsChoice & 0x8000) != 0 ? bitsChoice & 0x0FFF : (bitsChoice & 0x01FF) * 8;
    // Rarely: the stream loops over several pieces cost a mebibyte a run.
    const bool longMessage = input.ConsumeIntegral<std::uint8_t>() == kLongMessageMark &&
                             Checksum(data, size) % kLongMessageRarity == 0;
    plan.longForm = input.ConsumeIntegralInRange<unsigned>(0, 2);
    const int lengthDelta = input.ConsumeIntegralInRange<int>(-300, 300);
    const std::size_t cutCount = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    std::vector<std::size_t> cutChoices;
    for (std::size_t i = 0; i < cutCount; ++i) cutChoices.push_back(input.ConsumeIntegral<std::uint32_t>());
    const std::uint32_t blockCut = input.ConsumeIntegral<std::uint32_t>();
    const std::uint32_t streamStart = input.ConsumeIntegral<std::uint32_t>();
    const std::uint32_t streamCount = input.ConsumeIntegral<std::uint32_t>();
    // The file of the named-file stream: the message, or now and then the
    // message repeated to one to three read-ahead buffers and a little.
    const std::uint8_t streamFileChoice = input.ConsumeIntegral<std::uint8_t>();
    const int streamFileDelta = input.ConsumeIntegralInRange<int>(-300, 300);
    const std::uint64_t streamSeed = input.ConsumeIntegral<std::uint64_t>();
    const std::uint64_t multiSeed = input.ConsumeIntegral<std::uint64_t>();
    plan.requestSeed = input.ConsumeIntegral<std::uint64_t>();
    plan.message = input.ConsumeBytesAsString(std::min(input.remaining_bytes(), kMaxMessage));

    std::size_t piece = 0;
    WithDigest(algorithm, [&]<class U>() { piece = U::kPiece; });
    plan.longMessage = longMessage;
    // The message repeated up to just around a piece boundary.
    if (longMessage) plan.message = Repeated(plan.message, static_cast<std::size_t>(static_cast<long>(piece) + lengthDelta));

    const std::size_t length = plan.message.size();
    for (std::size_t choice : cutChoices) plan.updateCuts.push_back(choice % (length + 1));
    std::sort(plan.updateCuts.begin(), plan.updateCuts.end());
    plan.blockCut = blockCut % (length + 1);
    plan.streamStart = streamStart % (length + 1);
    plan.streamCount = 1 + streamCount % (length - plan.streamStart + 1);
    plan.messageFile = messageFile.Fill(plan.message);

    WithDigest(algorithm, [&]<class U>() { CheckDigest<U>(plan); });

    if ((streamFileChoice & 3) == 3) {
        constexpr std::size_t kAhead = digest::TFileStream::kReadAhead;
        const long buffers = 1 + (streamFileChoice >> 2) % 3;
        const std::string bytes =
            Repeated(plan.message, static_cast<std::size_t>(buffers * static_cast<long>(kAhead) + streamFileDelta));
        Choices choices(streamSeed);
        CheckFileStream(streamFile.Fill(bytes), bytes, choices);
    } else {
        Choices choices(streamSeed);
        CheckFileStream(plan.messageFile, plan.message, choices);
    }

    Choices choices(multiSeed);
    CheckMulti(plan, choices);
    // The same seed, scrambled, makes the choices of the many messages.
    Choices laneChoices(multiSeed ^ 0xA5C3F00DA5C3F00Du);
    CheckLanes(plan, laneChoices);
    return 0;
}
