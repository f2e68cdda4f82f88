// The Keccak, SHA-3 and SHAKE variants in sets of several digests
// (set_steps.h).
#include <cstring>
#include <new>

#include "digest/core/sponge.h"
#include "digest/engines/registry.h"
#include "digest/errors.h"
#include "digest/set_steps.h"
#include "digest/sha3.h"

namespace digest {

namespace {

// The variants of a rate share one sponge: the key is the rate.
std::uint32_t RateKey(const TMultiRequest& request) { return request.Digest->BlockSize; }

// The request's variant started with the lanes of its rate's sponge.
TKeccakState StateOf(const TMultiRequest& request, const std::uint64_t* lanes) {
    TKeccakState state = InitialSHA3State(request.Digest->SHA3Size, request.HashBits);
    std::memcpy(state.Sponge.data(), lanes, sizeof state.Sponge);
    return state;
}

// The output of a sponge that has absorbed its padded last block.
TKeccakHash Squeezed(TKeccakState& state) {
    TKeccakHash hash;
    hash.HashSize = state.HashSize;
    hash.HashBits = state.HashBits;
    try {
        hash.Data.resize(state.HashBits / 8);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    if (!hash.Data.empty()) {
        sponge::Squeeze(state.Sponge, state.BlockSize, hash.Data.data(), hash.Data.size(), engines::keccak.Run());
    }
    return hash;
}

// Sponges side by side in the several-sponge engines.
constexpr std::size_t kSpongeWidth = 8;

// The lanes' sponges, one per rate: a rate whose variants in the set all pad
// alike has its last block padded in the track (lanes::SpongeTrack).
std::unique_ptr<lanes::Track> SpongeTrack(const plan::Function& function, const std::vector<TMultiRequest>& requests,
                                          std::size_t slots) {
    std::vector<std::size_t> rates;
    std::vector<std::uint8_t> paddings;
    for (const plan::State& state : function.states) {
        rates.push_back(state.key);
        std::uint8_t padding = requests[state.requests.front()].Digest->Padding;
        for (std::size_t i : state.requests) {
            if (requests[i].Digest->Padding != padding) padding = 0;
        }
        paddings.push_back(padding);
    }
    return std::make_unique<lanes::SpongeTrack>(engines::keccakSponges, slots, std::move(rates), std::move(paddings));
}

}  // namespace

// A sponge per rate: in the one pass in the group of sponges, finished with
// each variant's padding and length.
constexpr TDigestSteps kSpongeSteps{
    RateKey,
    [](fused::State& state, std::uint32_t key) -> std::size_t {
        state.sponges.Add(key);
        return state.sponges.sponges.size() - 1;
    },
    [](const fused::State& state, std::size_t place, const TMultiRequest& request) -> TMultiValue {
        const fused::Sponges::Sponge& shared = state.sponges.sponges[place];
        return LastBufferSHA3(StateOf(request, shared.lanes.data()), shared.buffer.data(), shared.buffered);
    },
    [] { return kSpongeWidth; },
    SpongeTrack,
    [](const lanes::Track& track, std::size_t slot, std::size_t state, const TMultiRequest& request) -> TMultiValue {
        const auto& sponges = static_cast<const lanes::SpongeTrack&>(track);
        TKeccakState variant = StateOf(request, sponges.State(slot, state)[0].data());
        if (sponges.Padded(state)) return Squeezed(variant);
        const std::span<const std::uint8_t> tail = sponges.Tail(slot, state);
        return LastBufferSHA3(variant, tail.data(), tail.size());
    }};

}  // namespace digest
