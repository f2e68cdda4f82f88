// One pass for several digests: the set's digests become the states of the
// fused groups (core/fused.h), started from each unit's initial value; at the
// end each digest is finished by its own unit's last-block entry point, from
// its state and the bytes left in its group's buffer, so it is exactly what
// the unit gives.
#include "digest/multi.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "digest/core/buffers.h"
#include "digest/core/fused.h"
#include "digest/core/stream_loop.h"
#include "digest/errors.h"

namespace digest {

namespace {

// Read requests of the stream and file forms.
constexpr std::size_t kPiece = 1048576;
// Pieces of the file form with threads: large, so that starting the threads
// for each one costs next to nothing.
constexpr std::size_t kSharedPiece = 4 * 1048576;

[[noreturn]] void Raise(const char* entryPoint, const std::string& what) {
    throw Exception(std::string(entryPoint) + ": " + what);
}

std::string Ordinal(std::uint32_t ordinal) { return std::to_string(static_cast<std::int32_t>(ordinal)); }

void RequireNotEmpty(const TMultiSet& set, const char* entryPoint) {
    if (set.Requests().empty()) Raise(entryPoint, "Digest set is empty.");
}

}  // namespace

// ---- The set -----------------------------------------------------------

TMultiSet& TMultiSet::AddMD5() {
    requests_.push_back({TMultiUnit::MD5});
    return *this;
}

TMultiSet& TMultiSet::AddSHA1() {
    requests_.push_back({TMultiUnit::SHA1});
    return *this;
}

TMultiSet& TMultiSet::AddSHA2(TSHA2HashSize HashSize) {
    if (SHA2DigestBits(HashSize) == 0) {
        Raise("AddSHA2", "Unknown hash size (" + Ordinal(static_cast<std::uint32_t>(HashSize)) + ")");
    }
    TMultiRequest request{TMultiUnit::SHA2};
    request.SHA2Size = HashSize;
    requests_.push_back(request);
    return *this;
}

TMultiSet& TMultiSet::AddSHA3(TKeccakHashSize HashSize, std::uint32_t HashBits) {
    if (static_cast<std::uint32_t>(HashSize) > static_cast<std::uint32_t>(TKeccakHashSize::SHAKE256)) {
        Raise("AddSHA3", "Unknown hash size (" + Ordinal(static_cast<std::uint32_t>(HashSize)) + ").");
    }
    // A variant whose output length is the caller's has none of its own.
    const bool variable = InitialSHA3State(HashSize, 0).HashBits == 0;
    if (variable && HashBits % 8 != 0) Raise("AddSHA3", "HashBits must be divisible by 8.");
    TMultiRequest request{TMultiUnit::SHA3};
    request.SHA3Size = HashSize;
    request.HashBits = HashBits;
    requests_.push_back(request);
    return *this;
}

TMultiSet TMultiSet::All(std::uint32_t HashBits) {
    TMultiSet set;
    set.AddMD5().AddSHA1();
    for (std::uint32_t size = 0; size <= static_cast<std::uint32_t>(TSHA2HashSize::sha512_256); ++size) {
        set.AddSHA2(static_cast<TSHA2HashSize>(size));
    }
    for (std::uint32_t size = 0; size <= static_cast<std::uint32_t>(TKeccakHashSize::SHAKE256); ++size) {
        set.AddSHA3(static_cast<TKeccakHashSize>(size), HashBits);
    }
    return set;
}

std::string MultiToStr(const TMultiValue& Value) {
    return std::visit(
        [](const auto& hash) -> std::string {
            using H = std::decay_t<decltype(hash)>;
            if constexpr (std::is_same_v<H, TMD5Hash>) return MD5ToStr(hash);
            else if constexpr (std::is_same_v<H, TSHA1Hash>) return SHA1ToStr(hash);
            else if constexpr (std::is_same_v<H, TSHA2Hash>) return SHA2ToStr(hash);
            else return SHA3ToStr(hash);
        },
        Value);
}

// ---- The running states --------------------------------------------------

struct TMultiContextRecord {
    std::vector<TMultiRequest> requests;
    // Where each SHA-2 size and each rate sits in its group.
    std::vector<std::pair<TSHA2HashSize, std::size_t>> sha2Slots;
    std::vector<std::pair<std::size_t, std::size_t>> rateSlots;
    fused::State state;

    explicit TMultiContextRecord(const TMultiSet& set);
    std::size_t SHA2Slot(TSHA2HashSize size) const;
    std::size_t RateSlot(std::size_t rate) const;
    TMultiHash Finish() const;
};

void TMultiContextDeleter::operator()(TMultiContextRecord* record) const noexcept { delete record; }

TMultiContextRecord::TMultiContextRecord(const TMultiSet& set) : requests(set.Requests()) {
    fused::Words64& words64 = state.words64;
    for (const TMultiRequest& request : requests) {
        switch (request.Unit) {
            case TMultiUnit::MD5:
                if (!words64.withMD5) words64.md5 = InitialMD5State.Words;
                words64.withMD5 = true;
                break;
            case TMultiUnit::SHA1:
                if (!words64.withSHA1) words64.sha1 = InitialSHA1State.Words;
                words64.withSHA1 = true;
                break;
            case TMultiUnit::SHA2: {
                const TSHA2HashSize size = request.SHA2Size;
                if (std::any_of(sha2Slots.begin(), sha2Slots.end(), [&](const auto& s) { return s.first == size; })) {
                    break;
                }
                sha2::WithRecord(size, [&]<class R>(std::type_identity<R>) {
                    if constexpr (std::derived_from<R, TSHA2Hash_32>) {
                        sha2Slots.emplace_back(size, words64.sha256.size());
                        words64.sha256.push_back(InitialSHA2State<R>().Words);
                    } else {
                        sha2Slots.emplace_back(size, state.words128.sha512.size());
                        state.words128.sha512.push_back(InitialSHA2State<R>().Words);
                    }
                });
                break;
            }
            case TMultiUnit::SHA3: {
                const std::size_t rate = GetBlockSize(request.SHA3Size);
                if (std::none_of(rateSlots.begin(), rateSlots.end(), [&](const auto& s) { return s.first == rate; })) {
                    rateSlots.emplace_back(rate, state.sponges.sponges.size());
                    state.sponges.sponges.emplace_back().rate = rate;
                }
                break;
            }
        }
    }
}

std::size_t TMultiContextRecord::SHA2Slot(TSHA2HashSize size) const {
    return std::find_if(sha2Slots.begin(), sha2Slots.end(), [&](const auto& s) { return s.first == size; })->second;
}

std::size_t TMultiContextRecord::RateSlot(std::size_t rate) const {
    return std::find_if(rateSlots.begin(), rateSlots.end(), [&](const auto& s) { return s.first == rate; })->second;
}

TMultiHash TMultiContextRecord::Finish() const {
    const std::uint64_t bits = state.length * 8;
    const TOctaWord length = TOctaWord::OfBytes(state.length);
    const fused::Words64& words64 = state.words64;
    const fused::Words128& words128 = state.words128;
    TMultiHash values;
    values.reserve(requests.size());
    for (const TMultiRequest& request : requests) {
        switch (request.Unit) {
            case TMultiUnit::MD5:
                values.emplace_back(
                    LastBufferMD5(TMD5Hash{words64.md5}, words64.buffer.data(), words64.buffered, bits));
                break;
            case TMultiUnit::SHA1:
                values.emplace_back(
                    LastBufferSHA1(TSHA1Hash{words64.sha1}, words64.buffer.data(), words64.buffered, bits));
                break;
            case TMultiUnit::SHA2: {
                const std::size_t slot = SHA2Slot(request.SHA2Size);
                sha2::WithRecord(request.SHA2Size, [&]<class R>(std::type_identity<R>) {
                    R record{};
                    if constexpr (std::derived_from<R, TSHA2Hash_32>) {
                        // The 32-bit sizes carry the low 64 bits of the length.
                        record.Words = words64.sha256[slot];
                        values.emplace_back(TaggedSHA2(LastBufferSHA2(record, words64.buffer.data(), words64.buffered,
                                                                      static_cast<std::int64_t>(bits))));
                    } else {
                        record.Words = words128.sha512[slot];
                        values.emplace_back(TaggedSHA2(
                            LastBufferSHA2(record, words128.buffer.data(), words128.buffered, length)));
                    }
                });
                break;
            }
            case TMultiUnit::SHA3: {
                TKeccakState sponge = InitialSHA3State(request.SHA3Size, request.HashBits);
                const fused::Sponges::Sponge& shared = state.sponges.sponges[RateSlot(sponge.BlockSize)];
                std::memcpy(sponge.Sponge.data(), shared.lanes.data(), sizeof sponge.Sponge);
                values.emplace_back(LastBufferSHA3(sponge, shared.buffer.data(), shared.buffered));
                break;
            }
        }
    }
    return values;
}

namespace {

TMultiContext NewContext(const TMultiSet& set, const char* entryPoint) {
    RequireNotEmpty(set, entryPoint);
    try {
        return TMultiContext(new TMultiContextRecord(set));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

}  // namespace

// ---- Entry points --------------------------------------------------------

TMultiHash MemoryMulti(const TMultiSet& Set, const void* Buffer, std::size_t Size, unsigned Threads) {
    const TMultiContext context = NewContext(Set, "MemoryMulti");
    fused::State& state = context->state;
    if (Threads <= 1) {
        state.Feed(Buffer, Size);
    } else {
        fused::Assignment assignment;
        const std::size_t measured = state.Measure(Buffer, Size, Threads, assignment);
        state.Feed(static_cast<const std::uint8_t*>(Buffer) + measured, Size - measured, assignment);
    }
    return context->Finish();
}

TMultiHash StreamMulti(const TMultiSet& Set, TStream* Stream, std::int64_t Count) {
    TStream& stream = RequireStream(Stream, "StreamMulti");
    const TMultiContext context = NewContext(Set, "StreamMulti");
    fused::State& state = context->state;
    return core::ReadPieces(
        stream, Count, kPiece, [&](const std::uint8_t* piece) { state.Feed(piece, kPiece); },
        [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t) {
            state.Feed(bytes, size);
            return context->Finish();
        });
}

TMultiHash FileMulti(const TMultiSet& Set, const std::string& FileName, unsigned Threads) {
    if (Threads <= 1) {
        RequireNotEmpty(Set, "FileMulti");
        TFileStream stream(FileName);
        return StreamMulti(Set, &stream, -1);
    }
    const TMultiContext context = NewContext(Set, "FileMulti");
    TFileStream stream(FileName);
    fused::State& state = context->state;
    std::optional<fused::Assignment> assignment;
    const auto feed = [&](const std::uint8_t* bytes, std::size_t size) {
        std::size_t measured = 0;
        if (!assignment) measured = state.Measure(bytes, size, Threads, assignment.emplace());
        state.Feed(bytes + measured, size - measured, *assignment);
    };
    return core::ReadPieces(
        stream, -1, kSharedPiece, [&](const std::uint8_t* piece) { feed(piece, kSharedPiece); },
        [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t) {
            feed(bytes, size);
            return context->Finish();
        });
}

TMultiContext InitMulti(const TMultiSet& Set) { return NewContext(Set, "InitMulti"); }

void UpdateMulti(TMultiContext& Context, const void* Buffer, std::size_t Size) {
    Context->state.Feed(Buffer, Size);
}

TMultiHash FinalMulti(TMultiContext& Context, const void* Buffer, std::size_t Size) {
    UpdateMulti(Context, Buffer, Size);
    return FinalMulti(Context);
}

TMultiHash FinalMulti(TMultiContext& Context) {
    TMultiHash values = Context->Finish();
    Context.reset();
    return values;
}

}  // namespace digest
