// The BLAKE tracks of the lanes (digest/core/blake_lanes.h) in the forms the
// sets do not reach through the API: keyed states (BLAKE2 with keys of every
// length, BLAKE3's keyed hash), several states per message, and messages
// that come in windows of any size, so that a held last block waits across
// windows, in the scheduler of core/lanes.h. The values are the units' own.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "digest/bits.h"
#include "digest/blake2.h"
#include "digest/blake3.h"
#include "digest/core/blake_lanes.h"
#include "digest/engines/blake3_constants.h"
#include "digest/engines/registry.h"
#include "support/engine_cases.h"
#include "support/oracle.h"

using namespace digest;
using namespace testing_support;

namespace {

// Messages in memory, each given in windows of 1 to `most` new bytes (or
// whole), the bytes a track has not consumed first again; on each close,
// `closed(slot, message)`.
class WindowSource final : public lanes::Source {
public:
    using Closed = std::function<void(std::size_t slot, std::size_t message)>;
    WindowSource(const std::vector<std::string>& messages, std::size_t slots, std::size_t most, Closed closed)
        : messages_(messages), most_(most), closed_(std::move(closed)), index_(slots), read_(slots) {}

    bool Open(std::size_t slot, bool, lanes::Window& window) override {
        if (next_ == messages_.size()) return false;
        index_[slot] = next_++;
        read_[slot] = 0;
        return Next(slot, 0, window);
    }

    bool Next(std::size_t slot, std::size_t keep, lanes::Window& window) override {
        const std::string& message = messages_[index_[slot]];
        const std::size_t left = message.size() - read_[slot];
        const std::size_t size = most_ == 0 ? left : std::min(left, 1 + RandomBelow(most_));
        const auto* data = reinterpret_cast<const std::uint8_t*>(message.data());
        window = {data + read_[slot] - keep, keep + size, read_[slot] - keep, size == left};
        read_[slot] += size;
        return true;
    }

    void Close(std::size_t slot) override { closed_(slot, index_[slot]); }

private:
    const std::vector<std::string>& messages_;
    std::size_t most_;
    Closed closed_;
    std::size_t next_ = 0;
    std::vector<std::size_t> index_, read_;
};

// Lengths at the blocks (64, 128) and chunks (1024) and about the chunks
// with which a BLAKE3 message leaves the lanes (16), each twice, mixed.
std::vector<std::string> EdgeMessages() {
    const std::size_t lengths[] = {0,    1,    63,   64,   65,   127,  128,  129,  200,  1023,  1024,
                                   1025, 2048, 3000, 4096, 8192, 9000, 16383, 16384, 20000, 70000};
    std::vector<std::string> messages;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t length : lengths) messages.push_back(RandomBytes(length));
    }
    for (std::size_t i = messages.size(); i > 1; --i) std::swap(messages[i - 1], messages[RandomBelow(i)]);
    return messages;
}

template <class W>
std::string BLAKE2Bytes(const std::array<W, 8>& h, std::size_t bytes) {
    std::string out(8 * sizeof(W), '\0');
    for (std::size_t i = 0; i < 8; ++i) {
        StoreWord<W, ByteOrder::Little>(reinterpret_cast<std::uint8_t*>(out.data()) + i * sizeof(W), h[i]);
    }
    return out.substr(0, bytes);
}

std::string Bytes(const std::vector<std::uint8_t>& data) { return std::string(data.begin(), data.end()); }

// Keyed BLAKE2 states, one per key length (none among them), and lengths,
// against the unit's keyed digests.
template <class W>
void ExpectBLAKE2Keyed(TBLAKE2HashSize size, engines::Family<engines::BLAKE2Lanes<W>>& family,
                       const engines::BLAKE2Lanes<W>& separate, std::size_t most) {
    using Track = lanes::BLAKE2Track<W>;
    const std::size_t block = Track::kBlock, longest = block / 2;
    const std::size_t keyLengths[] = {0, 1, longest / 2, longest - 1, longest};
    std::vector<std::string> keys;
    std::vector<std::uint32_t> bits;
    std::vector<typename Track::Start> starts;
    for (std::size_t length : keyLengths) {
        keys.push_back(RandomBytes(length));
        bits.push_back(static_cast<std::uint32_t>(8 * (1 + RandomBelow(longest))));
        const TBLAKE2State state = InitialBLAKE2State(size, bits.back(), keys.back());
        typename Track::Start start;
        if constexpr (sizeof(W) == 8) {
            start.h = state.Words64.H;
        } else {
            start.h = state.Words32.H;
        }
        start.keyed = !keys.back().empty();
        std::memcpy(start.key.data(), keys.back().data(), keys.back().size());
        starts.push_back(start);
    }
    const std::vector<std::string> messages = EdgeMessages();
    const std::size_t slots = family.Run().width;
    Track track(family, separate, slots, starts);
    std::size_t closed = 0;
    const auto close = [&](std::size_t slot, std::size_t index) {
        ++closed;
        const std::string& message = messages[index];
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const TBLAKE2Hash unit = MemoryBLAKE2(size, message.data(), message.size(), bits[i], keys[i]);
            EXPECT_EQ(BLAKE2Bytes(track.State(slot, i), bits[i] / 8), Bytes(unit.Data))
                << message.size() << " bytes, key of " << keys[i].size() << ", " << bits[i] << " bits, windows "
                << most;
        }
    };
    WindowSource source(messages, slots, most, close);
    lanes::Track* tracks[] = {&track};
    lanes::Schedule(source, tracks, slots);
    EXPECT_EQ(closed, messages.size());
}

// BLAKE3's plain and keyed hash side by side for each message, against the
// unit's.
void ExpectBLAKE3Keyed(std::size_t most) {
    using Track = lanes::BLAKE3Track;
    const std::string key = RandomBytes(32);
    std::vector<Track::Start> starts(2);
    std::copy(std::begin(engines::kBLAKE3IV), std::end(engines::kBLAKE3IV), starts[0].key.begin());
    for (std::size_t i = 0; i < 8; ++i) {
        starts[1].key[i] = LoadWord<std::uint32_t, ByteOrder::Little>(key.data() + 4 * i);
    }
    starts[1].flags = engines::kBLAKE3KeyedHash;
    const TBLAKE3Mode modes[] = {TBLAKE3Mode::Hash, TBLAKE3Mode::KeyedHash};
    const std::string keysOf[] = {"", key};
    const auto ways = []() noexcept -> blake3::Ways {
        return {engines::blake3.Run(), engines::blake3Chunks.Run(), engines::blake3Parents.Run()};
    };
    const std::vector<std::string> messages = EdgeMessages();
    const std::size_t slots = engines::blake3Lanes.Run().width;
    Track track(engines::blake3Lanes, engines::blake3LanesSeparate, ways, slots, starts);
    std::size_t closed = 0;
    const auto close = [&](std::size_t slot, std::size_t index) {
        ++closed;
        const std::string& message = messages[index];
        for (std::size_t i = 0; i < 2; ++i) {
            for (std::size_t bytes : {32, 1, 100}) {
                const TBLAKE3Hash unit =
                    MemoryBLAKE3(modes[i], message.data(), message.size(), static_cast<std::uint32_t>(8 * bytes), keysOf[i]);
                std::string got(bytes, '\0');
                track.Root(slot, i).Squeeze(engines::blake3.Run(), reinterpret_cast<std::uint8_t*>(got.data()), bytes);
                EXPECT_EQ(got, Bytes(unit.Data)) << message.size() << " bytes, mode " << i << ", windows " << most;
                if (const std::uint32_t* words = track.RootWords(slot, i); words != nullptr && bytes == 32) {
                    std::string first(32, '\0');
                    for (std::size_t w = 0; w < 8; ++w) {
                        StoreWord<std::uint32_t, ByteOrder::Little>(reinterpret_cast<std::uint8_t*>(first.data()) + 4 * w,
                                                                    words[w]);
                    }
                    EXPECT_EQ(first, Bytes(unit.Data)) << message.size() << " bytes, the root's words";
                }
            }
        }
    };
    WindowSource source(messages, slots, most, close);
    lanes::Track* tracks[] = {&track};
    lanes::Schedule(source, tracks, slots);
    EXPECT_EQ(closed, messages.size());
}

class BLAKETrack : public EngineTest {};

TEST_P(BLAKETrack, KeyedStatesInWindowsOfAnySizeGiveTheUnitsValues) {
    // Whole messages, windows of at most a few bytes, of up to a few blocks,
    // of up to a few chunks, and of up to more chunks than BLAKE3 keeps in
    // the lanes (a message that begins in the lanes and goes on alone).
    for (std::size_t most : {0, 3, 300, 5000, 40000}) {
        ExpectBLAKE2Keyed(TBLAKE2HashSize::BLAKE2b, engines::blake2bLanes, engines::blake2bLanesSeparate, most);
        ExpectBLAKE2Keyed(TBLAKE2HashSize::BLAKE2s, engines::blake2sLanes, engines::blake2sLanesSeparate, most);
        ExpectBLAKE3Keyed(most);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BLAKETrack,
                         ::testing::ValuesIn(UsableEngines({&engines::blake2bLanes, &engines::blake2sLanes,
                                                            &engines::blake3Lanes})),
                         EngineCaseName);

}  // namespace
