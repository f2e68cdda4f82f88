// Differential target: one message through every entry point of one
// algorithm (one-shot, block-wise, stream, incremental), with split points,
// stream positions, counts and, for the Keccak family, output lengths taken
// from the input. All of them must agree with each other and, where OpenSSL's
// libcrypto has the algorithm, with OpenSSL.
//
// Input layout (FuzzedDataProvider): control values first, the message last.
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "digest/errors.h"
#include "digest/core/hex.h"
#include "digest/md5.h"
#include "digest/sha1.h"
#include "digest/sha2.h"
#include "digest/sha3.h"
#include "support/memory_stream.h"

namespace {

using digest::TKeccakHashSize;
using digest::TSHA2HashSize;

// Everything that varies between the entry-point calls of one run.
struct Plan {
    std::string message;
    std::vector<std::size_t> updateCuts;  // sorted cut points for Update
    std::size_t blockCut = 0;             // Buffer gets whole blocks in two calls split here
    std::size_t streamStart = 0;          // position before the Count 0 and Count > 0 reads
    std::size_t streamCount = 0;          // positive count from streamStart
    std::uint32_t hashBits = 256;         // output length for the Keccak family
    bool longMessage = false;             // built around a stream piece boundary
};

[[noreturn]] void Mismatch(const char* algorithm, const char* entryPoint, const std::string& got,
                           const std::string& expected, const Plan& plan) {
    std::fprintf(stderr, "%s: %s gave\n  %s\nexpected\n  %s\n(message of %zu bytes, hashBits %u)\n", algorithm,
                 entryPoint, got.c_str(), expected.c_str(), plan.message.size(), plan.hashBits);
    std::abort();
}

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
    return digest::BytesToHex(out.data(), length);
}

// ---- One adapter per unit: the entry points as text-returning calls ---------

struct MD5Unit {
    static constexpr std::size_t kBlock = 64;
    static std::string Hex(const digest::TMD5Hash& h) { return digest::MD5ToStr(h); }
    auto Memory(const void* p, std::size_t n) const { return digest::MemoryMD5(p, n); }
    auto Hash(const void* p, std::size_t n) const { return digest::MD5_Hash(p, n); }
    auto String(const std::string& s) const { return digest::StringMD5(s); }
    auto AnsiString(const std::string& s) const { return digest::AnsiStringMD5(s); }
    auto WideString(const std::u16string& s) const { return digest::WideStringMD5(s); }
    auto Stream(digest::TStream* s, std::int64_t count) const { return digest::StreamMD5(s, count); }
    std::size_t BlockSize() const { return kBlock; }
    auto Start() const { return digest::InitialMD5State; }
    void Buffer(digest::TMD5Hash& h, const void* p, std::size_t n) const { digest::BufferMD5(h, p, n); }
    auto Last(const digest::TMD5Hash& h, const void* p, std::size_t n, std::size_t total) const {
        return digest::LastBufferMD5(h, p, n, std::uint64_t{total} * 8);
    }
    auto Init() const { return digest::InitMD5(); }
    void Update(digest::TMD5Context& c, const void* p, std::size_t n) const { digest::UpdateMD5(c, p, n); }
    auto Final(digest::TMD5Context& c, const void* p, std::size_t n) const { return digest::FinalMD5(c, p, n); }
};

struct SHA1Unit {
    static std::string Hex(const digest::TSHA1Hash& h) { return digest::SHA1ToStr(h); }
    auto Memory(const void* p, std::size_t n) const { return digest::MemorySHA1(p, n); }
    auto Hash(const void* p, std::size_t n) const { return digest::SHA1_Hash(p, n); }
    auto String(const std::string& s) const { return digest::StringSHA1(s); }
    auto AnsiString(const std::string& s) const { return digest::AnsiStringSHA1(s); }
    auto WideString(const std::u16string& s) const { return digest::WideStringSHA1(s); }
    auto Stream(digest::TStream* s, std::int64_t count) const { return digest::StreamSHA1(s, count); }
    std::size_t BlockSize() const { return 64; }
    auto Start() const { return digest::InitialSHA1State; }
    void Buffer(digest::TSHA1Hash& h, const void* p, std::size_t n) const { digest::BufferSHA1(h, p, n); }
    auto Last(const digest::TSHA1Hash& h, const void* p, std::size_t n, std::size_t total) const {
        return digest::LastBufferSHA1(h, p, n, std::uint64_t{total} * 8);
    }
    auto Init() const { return digest::InitSHA1(); }
    void Update(digest::TSHA1Context& c, const void* p, std::size_t n) const { digest::UpdateSHA1(c, p, n); }
    auto Final(digest::TSHA1Context& c, const void* p, std::size_t n) const { return digest::FinalSHA1(c, p, n); }
};

struct SHA2Unit {
    TSHA2HashSize size;
    static std::string Hex(const digest::TSHA2Hash& h) { return digest::SHA2ToStr(h); }
    auto Memory(const void* p, std::size_t n) const { return digest::MemorySHA2(size, p, n); }
    auto Hash(const void* p, std::size_t n) const { return digest::SHA2_Hash(size, p, n); }
    auto String(const std::string& s) const { return digest::StringSHA2(size, s); }
    auto AnsiString(const std::string& s) const { return digest::AnsiStringSHA2(size, s); }
    auto WideString(const std::u16string& s) const { return digest::WideStringSHA2(size, s); }
    auto Stream(digest::TStream* s, std::int64_t count) const { return digest::StreamSHA2(size, s, count); }
    std::size_t BlockSize() const {
        return size == TSHA2HashSize::sha224 || size == TSHA2HashSize::sha256 ? 64 : 128;
    }
    digest::TSHA2Hash Start() const {
        using namespace digest;
        switch (size) {
            case TSHA2HashSize::sha224: return TaggedSHA2(InitialSHA2State<TSHA2Hash_224>());
            case TSHA2HashSize::sha256: return TaggedSHA2(InitialSHA2State<TSHA2Hash_256>());
            case TSHA2HashSize::sha384: return TaggedSHA2(InitialSHA2State<TSHA2Hash_384>());
            case TSHA2HashSize::sha512: return TaggedSHA2(InitialSHA2State<TSHA2Hash_512>());
            case TSHA2HashSize::sha512_224: return TaggedSHA2(InitialSHA2State<TSHA2Hash_512_224>());
            case TSHA2HashSize::sha512_256: return TaggedSHA2(InitialSHA2State<TSHA2Hash_512_256>());
        }
        std::abort();
    }
    void Buffer(digest::TSHA2Hash& h, const void* p, std::size_t n) const { digest::BufferSHA2(h, p, n); }
    auto Last(const digest::TSHA2Hash& h, const void* p, std::size_t n, std::size_t total) const {
        // The length as two halves: the high half is 0 for these lengths.
        return digest::LastBufferSHA2(h, p, n, std::uint64_t{total} * 8, std::uint64_t{0});
    }
    auto Init() const { return digest::InitSHA2(size); }
    void Update(digest::TSHA2Context& c, const void* p, std::size_t n) const { digest::UpdateSHA2(c, p, n); }
    auto Final(digest::TSHA2Context& c, const void* p, std::size_t n) const { return digest::FinalSHA2(c, p, n); }

};

struct SHA3Unit {
    TKeccakHashSize size;
    std::uint32_t bits;
    static std::string Hex(const digest::TKeccakHash& h) { return digest::SHA3ToStr(h); }
    auto Memory(const void* p, std::size_t n) const { return digest::MemorySHA3(size, p, n, bits); }
    auto Hash(const void* p, std::size_t n) const { return digest::SHA3_Hash(size, p, n, bits); }
    auto String(const std::string& s) const { return digest::StringSHA3(size, s, bits); }
    auto AnsiString(const std::string& s) const { return digest::AnsiStringSHA3(size, s, bits); }
    auto WideString(const std::u16string& s) const { return digest::WideStringSHA3(size, s, bits); }
    auto Stream(digest::TStream* s, std::int64_t count) const { return digest::StreamSHA3(size, s, bits, count); }
    std::size_t BlockSize() const { return digest::GetBlockSize(size); }
    auto Start() const { return digest::InitialSHA3State(size, bits); }
    void Buffer(digest::TKeccakState& h, const void* p, std::size_t n) const { digest::BufferSHA3(h, p, n); }
    auto Last(const digest::TKeccakState& h, const void* p, std::size_t n, std::size_t) const {
        return digest::LastBufferSHA3(h, p, n);
    }
    auto Init() const { return digest::InitSHA3(size, bits); }
    void Update(digest::TSHA3Context& c, const void* p, std::size_t n) const { digest::UpdateSHA3(c, p, n); }
    auto Final(digest::TSHA3Context& c, const void* p, std::size_t n) const { return digest::FinalSHA3(c, p, n); }
};

template <class U>
std::string CheckStreams(const char* name, const U& unit, const Plan& plan, const std::string& expected);

// Runs every entry point of `unit` over the plan and returns the agreed
// outcome (digest text or error); aborts on the first disagreement.
template <class U>
std::string CheckUnit(const char* name, const U& unit, const Plan& plan) {
    const std::string& m = plan.message;
    const std::string expected = Outcome([&] { return U::Hex(unit.Memory(m.data(), m.size())); });
    const auto expect = [&](const char* entryPoint, const std::string& got) {
        if (got != expected) Mismatch(name, entryPoint, got, expected, plan);
    };

    // The one-shot twins and the string forms share Memory's path; a
    // message long enough for several stream pieces skips them to stay fast.
    if (plan.longMessage) return CheckStreams(name, unit, plan, expected);
    expect("_Hash", Outcome([&] { return U::Hex(unit.Hash(m.data(), m.size())); }));
    expect("String", Outcome([&] { return U::Hex(unit.String(m)); }));
    expect("AnsiString", Outcome([&] { return U::Hex(unit.AnsiString(m)); }));
    if (m.size() % 2 == 0) {
        std::u16string wide;
        for (std::size_t i = 0; i < m.size(); i += 2) {
            wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(m[i]) |
                                                 static_cast<unsigned char>(m[i + 1]) << 8));
        }
        expect("WideString", Outcome([&] { return U::Hex(unit.WideString(wide)); }));
    }

    // Whole blocks in two Buffer calls, the rest through LastBuffer.
    expect("Buffer + LastBuffer", Outcome([&] {
               auto state = unit.Start();
               const std::size_t block = unit.BlockSize();
               const std::size_t whole = m.size() / block * block;
               const std::size_t cut = std::min(plan.blockCut, m.size()) / block * block;
               unit.Buffer(state, m.data(), cut);
               unit.Buffer(state, m.data() + cut, whole - cut);
               return U::Hex(unit.Last(state, m.data() + whole, m.size() - whole, m.size()));
           }));

    // Incremental, in the planned pieces, the last piece given to Final.
    expect("Init + Update + Final", Outcome([&] {
               auto context = unit.Init();
               std::size_t from = 0;
               for (std::size_t cut : plan.updateCuts) {
                   unit.Update(context, m.data() + from, cut - from);
                   from = cut;
               }
               auto hash = unit.Final(context, m.data() + from, m.size() - from);
               if (context != nullptr) Mismatch(name, "Final", "a live context", "a null handle", plan);
               return U::Hex(hash);
           }));

    return CheckStreams(name, unit, plan, expected);
}

// The stream entry point over the plan, with each of its count rules.
template <class U>
std::string CheckStreams(const char* name, const U& unit, const Plan& plan, const std::string& expected) {
    const std::string& m = plan.message;
    const auto expect = [&](const char* entryPoint, const std::string& got) {
        if (got != expected) Mismatch(name, entryPoint, got, expected, plan);
    };
    // The whole stream, from wherever the stream stands.
    expect("Stream(-1)", Outcome([&] {
               testing_support::MemoryStream stream(m);
               stream.SetPosition(static_cast<std::int64_t>(plan.streamStart));
               return U::Hex(unit.Stream(&stream, -1));
           }));

    // Count 0 and a positive count from the middle give the digests of the
    // rest and of the slice, and leave the position behind what they read.
    const std::string rest = m.substr(plan.streamStart);
    const std::string slice = rest.substr(0, plan.streamCount);
    const std::string restExpected = Outcome([&] { return U::Hex(unit.Memory(rest.data(), rest.size())); });
    const std::string sliceExpected = Outcome([&] { return U::Hex(unit.Memory(slice.data(), slice.size())); });
    for (const std::int64_t count : {std::int64_t{0}, static_cast<std::int64_t>(plan.streamCount)}) {
        testing_support::MemoryStream stream(m);
        stream.SetPosition(static_cast<std::int64_t>(plan.streamStart));
        const std::string got = Outcome([&] { return U::Hex(unit.Stream(&stream, count)); });
        const std::string& want = count == 0 ? restExpected : sliceExpected;
        if (got != want) Mismatch(name, count == 0 ? "Stream(0)" : "Stream(count)", got, want, plan);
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

struct SHA2Case {
    TSHA2HashSize size;
    const char* name;
    const char* evp;
};
constexpr SHA2Case kSHA2Cases[] = {
    {TSHA2HashSize::sha224, "sha224", "SHA224"},          {TSHA2HashSize::sha256, "sha256", "SHA256"},
    {TSHA2HashSize::sha384, "sha384", "SHA384"},          {TSHA2HashSize::sha512, "sha512", "SHA512"},
    {TSHA2HashSize::sha512_224, "sha512_224", "SHA512-224"}, {TSHA2HashSize::sha512_256, "sha512_256", "SHA512-256"},
};

struct SHA3Case {
    TKeccakHashSize size;
    const char* name;
    const char* evp;  // null: OpenSSL has no such function
    bool variable;    // output length chosen by the caller
};
constexpr SHA3Case kSHA3Cases[] = {
    {TKeccakHashSize::Keccak224, "Keccak224", nullptr, false},
    {TKeccakHashSize::Keccak256, "Keccak256", nullptr, false},
    {TKeccakHashSize::Keccak384, "Keccak384", nullptr, false},
    {TKeccakHashSize::Keccak512, "Keccak512", nullptr, false},
    {TKeccakHashSize::Keccak_b, "Keccak_b", nullptr, true},
    {TKeccakHashSize::SHA3_224, "SHA3_224", "SHA3-224", false},
    {TKeccakHashSize::SHA3_256, "SHA3_256", "SHA3-256", false},
    {TKeccakHashSize::SHA3_384, "SHA3_384", "SHA3-384", false},
    {TKeccakHashSize::SHA3_512, "SHA3_512", "SHA3-512", false},
    {TKeccakHashSize::SHAKE128, "SHAKE128", "SHAKE128", true},
    {TKeccakHashSize::SHAKE256, "SHAKE256", "SHAKE256", true},
};

// Piece sizes of the stream entry points; long messages are built around
// them so that the multi-piece loops run too.
std::size_t PieceSize(unsigned algorithm, std::size_t rate) {
    if (algorithm == 0) return 1048576;                // MD5
    if (algorithm <= 7) return 4096;                   // SHA-1, SHA-2
    return 1048576 / rate * rate;                      // Keccak family
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // 0 MD5, 1 SHA-1, 2..7 SHA-2, 8..18 the Keccak family.
    const unsigned algorithm = input.ConsumeIntegralInRange<unsigned>(0, 18);
    Plan plan;
    const std::uint16_t bitsChoice = input.ConsumeIntegral<std::uint16_t>();
    // Mostly whole bytes, up to several squeezes of the smallest rate; now
    // and then a length that is not a whole number of bytes.
    plan.hashBits = (bitsChoice & 0x8000) != 0 ? bitsChoice & 0x0FFF : (bitsChoice & 0x01FF) * 8;
    // Rarely: the stream loops over several pieces cost a mebibyte a run.
    const bool longMessage = input.ConsumeIntegralInRange<int>(0, 255) == 0;
    const int lengthDelta = input.ConsumeIntegralInRange<int>(-300, 300);
    const std::size_t cutCount = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    std::vector<std::size_t> cutChoices;
    for (std::size_t i = 0; i < cutCount; ++i) cutChoices.push_back(input.ConsumeIntegral<std::uint32_t>());
    const std::uint32_t blockCut = input.ConsumeIntegral<std::uint32_t>();
    const std::uint32_t streamStart = input.ConsumeIntegral<std::uint32_t>();
    const std::uint32_t streamCount = input.ConsumeIntegral<std::uint32_t>();
    plan.message = input.ConsumeRemainingBytesAsString();

    const std::size_t rate = algorithm >= 8 ? digest::GetBlockSize(kSHA3Cases[algorithm - 8].size) : 64;
    plan.longMessage = longMessage;
    if (longMessage) {
        // The message repeated up to just around a piece boundary.
        const std::size_t target = static_cast<std::size_t>(
            static_cast<long>(PieceSize(algorithm, rate)) + lengthDelta);
        std::string pattern = plan.message.empty() ? std::string(1, '\x5a') : plan.message;
        plan.message.clear();
        while (plan.message.size() < target) plan.message += pattern;
        plan.message.resize(target);
    }

    const std::size_t length = plan.message.size();
    for (std::size_t choice : cutChoices) plan.updateCuts.push_back(choice % (length + 1));
    std::sort(plan.updateCuts.begin(), plan.updateCuts.end());
    plan.blockCut = blockCut % (length + 1);
    plan.streamStart = streamStart % (length + 1);
    plan.streamCount = 1 + streamCount % (length - plan.streamStart + 1);

    if (algorithm == 0) {
        ExpectOracle("MD5", "MD5", 0, CheckUnit("MD5", MD5Unit{}, plan), plan);
    } else if (algorithm == 1) {
        ExpectOracle("SHA1", "SHA1", 0, CheckUnit("SHA1", SHA1Unit{}, plan), plan);
    } else if (algorithm <= 7) {
        const SHA2Case& c = kSHA2Cases[algorithm - 2];
        ExpectOracle(c.name, c.evp, 0, CheckUnit(c.name, SHA2Unit{c.size}, plan), plan);
    } else {
        const SHA3Case& c = kSHA3Cases[algorithm - 8];
        const std::string ours = CheckUnit(c.name, SHA3Unit{c.size, plan.hashBits}, plan);
        const bool badBits = c.variable && plan.hashBits % 8 != 0;
        if (badBits != (ours[0] == '!')) Mismatch(c.name, "HashBits check", ours, "its verdict on HashBits", plan);
        if (badBits) {
            if (ours != "!Exception: InitialSHA3State: HashBits must be divisible by 8.") {
                Mismatch(c.name, "HashBits error", ours, "the divisibility message", plan);
            }
        } else if (c.evp != nullptr && !(c.variable && plan.hashBits == 0)) {
            ExpectOracle(c.name, c.evp, c.variable ? plan.hashBits / 8 : 0, ours, plan);
        } else if (c.variable && ours.size() != plan.hashBits / 4) {
            Mismatch(c.name, "output length", ours, std::to_string(plan.hashBits / 4) + " digits", plan);
        }
    }
    return 0;
}
