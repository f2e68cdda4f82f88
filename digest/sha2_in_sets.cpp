// The SHA-2 sizes in sets of several digests (set_steps.h).
#include <concepts>
#include <type_traits>

#include "digest/engines/registry.h"
#include "digest/set_steps.h"
#include "digest/sha2.h"

namespace digest {

namespace {

// The record type of a catalogue row's size (always within the
// enumeration).
template <class F>
decltype(auto) WithRecordOf(const TMultiRequest& request, F&& f) {
    return WithSHA2Record(request.Digest->SHA2Size, f, [](TSHA2HashSize) {});
}

std::uint32_t SizeKey(const TMultiRequest& request) { return static_cast<std::uint32_t>(request.Digest->SHA2Size); }

// The initial value of the size a key names, as the state of its width.
template <class Words>
Words Initial(std::uint32_t key) {
    return WithSHA2Record(static_cast<TSHA2HashSize>(key), [&]<class R>(std::type_identity<R>) -> Words {
        if constexpr (std::derived_from<R, Words>) {
            return InitialSHA2State<R>();
        } else {
            return {};
        }
    }, [](TSHA2HashSize) {});
}

using Lanes32 = steps::MerkleDamgardLanes<SHA2_32Traits, engines::Lanes32, engines::sha256Lanes,
                                          engines::sha256LanesSeparate, Initial<TSHA2Hash_32>>;
using Lanes64 = steps::MerkleDamgardLanes<SHA2_64Traits, engines::Lanes64, engines::sha512Lanes,
                                          engines::sha512LanesSeparate, Initial<TSHA2Hash_64>>;

// A size's value from the words of its state.
template <class Words>
TMultiValue Tagged(const TMultiRequest& request, const Words& words) {
    return WithRecordOf(request, [&]<class R>(std::type_identity<R>) -> TMultiValue {
        R record{};
        if constexpr (std::derived_from<R, Words>) record.Words = words.Words;
        return TaggedSHA2(record);
    });
}

// The value of a size from the words of its state in the one pass, its
// group's bytes after the last whole block and the message length.
template <class Words, class Length>
TMultiValue Finished(const TMultiRequest& request, const Words& words, const std::uint8_t* tail, std::size_t size,
                     Length length) {
    return WithRecordOf(request, [&]<class R>(std::type_identity<R>) -> TMultiValue {
        R record{};
        if constexpr (std::derived_from<R, Words>) {
            record.Words = words.Words;
            return TaggedSHA2(LastBufferSHA2(record, tail, size, length));
        } else {
            return TaggedSHA2(record);
        }
    });
}

}  // namespace

// SHA-224 and SHA-256: a state per size, in the one pass among the 64-byte
// blocks; they carry the low 64 bits of the length.
constexpr TDigestSteps kSHA256Steps{
    SizeKey,
    [](fused::State& state, std::uint32_t key) -> std::size_t {
        state.block64.sha256.push_back(Initial<TSHA2Hash_32>(key).Words);
        return state.block64.sha256.size() - 1;
    },
    [](const fused::State& state, std::size_t place, const TMultiRequest& request) -> TMultiValue {
        const fused::Block64& group = state.block64;
        return Finished(request, TSHA2Hash_32{group.sha256[place]}, group.buffer.data(), group.buffered,
                        static_cast<std::int64_t>(state.length * 8));
    },
    Lanes32::Width,
    Lanes32::Make,
    [](const lanes::Track& track, std::size_t slot, std::size_t state, const TMultiRequest& request) {
        return Tagged(request, Lanes32::State(track, slot, state));
    }};

// The SHA-512 sizes: a state per size, in the one pass among the 128-byte
// blocks.
constexpr TDigestSteps kSHA512Steps{
    SizeKey,
    [](fused::State& state, std::uint32_t key) -> std::size_t {
        state.block128.sha512.push_back(Initial<TSHA2Hash_64>(key).Words);
        return state.block128.sha512.size() - 1;
    },
    [](const fused::State& state, std::size_t place, const TMultiRequest& request) -> TMultiValue {
        const fused::Block128& group = state.block128;
        return Finished(request, TSHA2Hash_64{group.sha512[place]}, group.buffer.data(), group.buffered,
                        TOctaWord::OfBytes(state.length));
    },
    Lanes64::Width,
    Lanes64::Make,
    [](const lanes::Track& track, std::size_t slot, std::size_t state, const TMultiRequest& request) {
        return Tagged(request, Lanes64::State(track, slot, state));
    }};

}  // namespace digest
