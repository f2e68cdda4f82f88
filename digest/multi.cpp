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
#include <utility>

#include "digest/core/buffers.h"
#include "digest/core/fused.h"
#include "digest/core/stream_loop.h"
#include "digest/engines/registry.h"
#include "digest/errors.h"

namespace digest {

namespace {

// Read requests of the stream and file forms.
constexpr std::size_t kPiece = 1048576;
// Pieces of the file form with threads: large, so that starting the threads
// for each one costs next to nothing.
constexpr std::size_t kSharedPiece = 4 * 1048576;

// Runs the work of an entry point: memory that cannot be had inside is the
// library's EOutOfMemory, as in the units.
template <class Work>
auto OutOfMemoryAsError(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

void RequireNotEmpty(const TMultiSet& set, const char* entryPoint) {
    if (set.Requests().empty()) throw Exception(std::string(entryPoint) + ": Digest set is empty.");
}

}  // namespace

// ---- The set -----------------------------------------------------------

// Every Add comes here. A row is known by its name, so that a copy of a row
// is the catalogue's own; a size given to AddSHA2 or AddSHA3 has been checked
// by the unit's text already (RequireDigest).
TMultiSet& TMultiSet::Add(const TDigestInfo& Digest, std::uint32_t HashBits) {
    const TDigestInfo* row = FindDigest(Digest.Name);
    if (row == nullptr) throw Exception("Add: Unknown digest (" + std::string(Digest.Name) + ")");
    RequireHashBits(*row, HashBits, "AddSHA3");
    TMultiRequest request{row->Unit, row->SHA2Size, row->SHA3Size};
    // A fixed-length digest ignores HashBits; the unit of sponges keeps it.
    if (row->Unit == TDigestUnit::SHA3) request.HashBits = HashBits;
    request.Digest = row;
    OutOfMemoryAsError([&] { requests_.push_back(request); });
    return *this;
}

TMultiSet& TMultiSet::AddMD5() { return Add(kMD5Digest, 0); }

TMultiSet& TMultiSet::AddSHA1() { return Add(kSHA1Digest, 0); }

TMultiSet& TMultiSet::AddSHA2(TSHA2HashSize HashSize) { return Add(RequireDigest(HashSize, "AddSHA2"), 0); }

TMultiSet& TMultiSet::AddSHA3(TKeccakHashSize HashSize, std::uint32_t HashBits) {
    return Add(RequireDigest(HashSize, "AddSHA3"), HashBits);
}

TMultiSet TMultiSet::All(std::uint32_t HashBits) {
    TMultiSet set;
    for (const TDigestInfo& digest : kDigests) set.Add(digest, HashBits);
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

namespace {

// The fused groups' way down (see engines/registry.h).
const fused::Families kFusedFamilies{engines::sha256Shared, engines::sha512Shared, engines::keccakSponges,
                                     engines::mixed, engines::md5WithSHA512};

}  // namespace

struct TMultiContextRecord {
    std::vector<TMultiRequest> requests;
    // Where each SHA-2 size and each rate sits in its group.
    std::vector<std::pair<TSHA2HashSize, std::size_t>> sha2Slots;
    std::vector<std::pair<std::size_t, std::size_t>> rateSlots;
    fused::State state{kFusedFamilies};

    explicit TMultiContextRecord(const TMultiSet& set);
    TMultiHash Finish() const;
};

void TMultiContextDeleter::operator()(TMultiContextRecord* record) const noexcept { delete record; }

namespace {

template <class Slots, class Key>
const std::size_t* FindSlot(const Slots& slots, const Key& key) {
    const auto found = std::find_if(slots.begin(), slots.end(), [&](const auto& s) { return s.first == key; });
    return found == slots.end() ? nullptr : &found->second;
}

// What the pass does for a unit's digests: Place gives a request its state
// in a fused group, started from the unit's initial value (once for the
// requests that can share it); Finish ends the digest with the unit's
// last-block entry point.
struct UnitSteps {
    void (*Place)(TMultiContextRecord& record, const TMultiRequest& request);
    TMultiValue (*Finish)(const TMultiContextRecord& record, const TMultiRequest& request);
};

// MD5 and SHA-1: one state each in the group of 64-byte blocks, shared by
// every request of the unit.
template <auto With, auto Words, const auto& Initial, auto LastBuffer>
constexpr UnitSteps kWordSteps{
    [](TMultiContextRecord& record, const TMultiRequest&) {
        fused::Block64& group = record.state.block64;
        if (!(group.*With)) group.*Words = Initial.Words;
        group.*With = true;
    },
    [](const TMultiContextRecord& record, const TMultiRequest&) -> TMultiValue {
        const fused::Block64& group = record.state.block64;
        using Hash = std::remove_cvref_t<decltype(Initial)>;
        return LastBuffer(Hash{group.*Words}, group.buffer.data(), group.buffered, record.state.length * 8);
    }};

template <class Hash>
using LastBufferOf = Hash (*)(Hash, const void*, std::size_t, std::uint64_t);
constexpr const UnitSteps& kMD5Steps = kWordSteps<&fused::Block64::withMD5, &fused::Block64::md5, InitialMD5State,
                                                  static_cast<LastBufferOf<TMD5Hash>>(LastBufferMD5)>;
constexpr const UnitSteps& kSHA1Steps = kWordSteps<&fused::Block64::withSHA1, &fused::Block64::sha1, InitialSHA1State,
                                                   static_cast<LastBufferOf<TSHA1Hash>>(LastBufferSHA1)>;

constexpr UnitSteps kSHA2Steps{
    [](TMultiContextRecord& record, const TMultiRequest& request) {
        const TSHA2HashSize size = request.SHA2Size;
        if (FindSlot(record.sha2Slots, size) != nullptr) return;
        WithSHA2Record(size, "Add", [&]<class R>(std::type_identity<R>) {
            if constexpr (std::derived_from<R, TSHA2Hash_32>) {
                record.sha2Slots.emplace_back(size, record.state.block64.sha256.size());
                record.state.block64.sha256.push_back(InitialSHA2State<R>().Words);
            } else {
                record.sha2Slots.emplace_back(size, record.state.block128.sha512.size());
                record.state.block128.sha512.push_back(InitialSHA2State<R>().Words);
            }
        });
    },
    [](const TMultiContextRecord& record, const TMultiRequest& request) -> TMultiValue {
        const std::size_t slot = *FindSlot(record.sha2Slots, request.SHA2Size);
        return WithSHA2Record(request.SHA2Size, "Add", [&]<class R>(std::type_identity<R>) {
            R hash{};
            if constexpr (std::derived_from<R, TSHA2Hash_32>) {
                // The 32-bit sizes carry the low 64 bits of the length.
                const fused::Block64& block64 = record.state.block64;
                hash.Words = block64.sha256[slot];
                return TaggedSHA2(LastBufferSHA2(hash, block64.buffer.data(), block64.buffered,
                                                 static_cast<std::int64_t>(record.state.length * 8)));
            } else {
                const fused::Block128& block128 = record.state.block128;
                hash.Words = block128.sha512[slot];
                return TaggedSHA2(LastBufferSHA2(hash, block128.buffer.data(), block128.buffered,
                                                 TOctaWord::OfBytes(record.state.length)));
            }
        });
    }};

// One absorbing sponge per rate: the variants of a rate share their blocks.
constexpr UnitSteps kSHA3Steps{
    [](TMultiContextRecord& record, const TMultiRequest& request) {
        const std::size_t rate = request.Digest->BlockSize;
        if (FindSlot(record.rateSlots, rate) != nullptr) return;
        record.rateSlots.emplace_back(rate, record.state.sponges.sponges.size());
        record.state.sponges.Add(rate);
    },
    [](const TMultiContextRecord& record, const TMultiRequest& request) -> TMultiValue {
        TKeccakState sponge = InitialSHA3State(request.SHA3Size, request.HashBits);
        const fused::Sponges::Sponge& shared =
            record.state.sponges.sponges[*FindSlot(record.rateSlots, request.Digest->BlockSize)];
        std::memcpy(sponge.Sponge.data(), shared.lanes.data(), sizeof sponge.Sponge);
        return LastBufferSHA3(sponge, shared.buffer.data(), shared.buffered);
    }};

// Indexed by TDigestUnit.
constexpr const UnitSteps* kUnitSteps[] = {&kMD5Steps, &kSHA1Steps, &kSHA2Steps, &kSHA3Steps};
static_assert(std::size(kUnitSteps) == static_cast<std::size_t>(TDigestUnit::SHA3) + 1);

const UnitSteps& StepsOf(const TMultiRequest& request) { return *kUnitSteps[static_cast<std::size_t>(request.Unit)]; }

}  // namespace

TMultiContextRecord::TMultiContextRecord(const TMultiSet& set) : requests(set.Requests()) {
    for (const TMultiRequest& request : requests) StepsOf(request).Place(*this, request);
}

TMultiHash TMultiContextRecord::Finish() const {
    TMultiHash values;
    values.reserve(requests.size());
    for (const TMultiRequest& request : requests) values.push_back(StepsOf(request).Finish(*this, request));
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
    return OutOfMemoryAsError([&] {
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
    });
}

namespace {

// The stream forms' reading: in pieces of kPiece on the calling thread, or
// with several threads in pieces of kSharedPiece, the digests shared out by
// their cost measured on the first piece.
TMultiHash ReadStream(TMultiContextRecord& context, TStream& stream, std::int64_t count, unsigned threads) {
    fused::State& state = context.state;
    if (threads <= 1) {
        return core::ReadPieces(
            stream, count, kPiece, [&](const std::uint8_t* piece) { state.Feed(piece, kPiece); },
            [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t) {
                state.Feed(bytes, size);
                return context.Finish();
            });
    }
    std::optional<fused::Assignment> assignment;
    const auto feed = [&](const std::uint8_t* bytes, std::size_t size) {
        std::size_t measured = 0;
        if (!assignment) measured = state.Measure(bytes, size, threads, assignment.emplace());
        state.Feed(bytes + measured, size - measured, *assignment);
    };
    return core::ReadPieces(
        stream, count, kSharedPiece, [&](const std::uint8_t* piece) { feed(piece, kSharedPiece); },
        [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t) {
            feed(bytes, size);
            return context.Finish();
        });
}

}  // namespace

TMultiHash StreamMulti(const TMultiSet& Set, TStream* Stream, std::int64_t Count) {
    return StreamMulti(Set, Stream, Count, 1);
}

TMultiHash StreamMulti(const TMultiSet& Set, TStream* Stream, std::int64_t Count, unsigned Threads) {
    return OutOfMemoryAsError([&] {
        TStream& stream = RequireStream(Stream, "StreamMulti");
        const TMultiContext context = NewContext(Set, "StreamMulti");
        return ReadStream(*context, stream, Count, Threads);
    });
}

// The set is checked (and the context made) before the file is opened, so an
// empty set is refused in FileMulti's name whether the file exists or not.
TMultiHash FileMulti(const TMultiSet& Set, const std::string& FileName, unsigned Threads) {
    return OutOfMemoryAsError([&] {
        const TMultiContext context = NewContext(Set, "FileMulti");
        TFileStream stream(FileName);
        return ReadStream(*context, stream, -1, Threads);
    });
}

TMultiContext InitMulti(const TMultiSet& Set) { return NewContext(Set, "InitMulti"); }

// The context holds all the memory it needs from InitMulti on: feeding it
// allocates nothing, so it cannot fail part-way.
void UpdateMulti(TMultiContext& Context, const void* Buffer, std::size_t Size) {
    OutOfMemoryAsError([&] { Context->state.Feed(Buffer, Size); });
}

TMultiHash FinalMulti(TMultiContext& Context, const void* Buffer, std::size_t Size) {
    return OutOfMemoryAsError([&] {
        // The last bytes go to a copy, so that a failure leaves the context
        // as it was and the same call can be made again.
        TMultiContextRecord last(*Context);
        last.state.Feed(Buffer, Size);
        TMultiHash values = last.Finish();
        Context.reset();
        return values;
    });
}

TMultiHash FinalMulti(TMultiContext& Context) {
    return OutOfMemoryAsError([&] {
        TMultiHash values = Context->Finish();
        Context.reset();
        return values;
    });
}

}  // namespace digest
