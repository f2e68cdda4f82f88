/*
 * Feeds the bytes of one message to every group of digest states. A plain pass hands each
 * cache-sized chunk to all groups in turn. A threaded pass first times each group on a probe of
 * the bytes, spreads the groups over bins by those times (Balance), and then feeds each bin on a
 * thread. Block64 and Block128 buffer incomplete blocks and pass whole ones to the engine family
 * that their states select. Sponges absorbs the blocks of several rates at once. Settle decides
 * which block group carries MD5, and MD5() finds it there; State keeps the total length on every
 * path.
 */
#include "digest/core/fused.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <utility>

#include "digest/core/buffers.h"
#include "digest/core/threads.h"

namespace digest::fused {

namespace {

// Bytes fed to every group in turn: small enough to stay in the first-level
// cache while each group passes over them.
constexpr std::size_t kChunk = 16 * 1024;

// The outer loop steps through the bytes one chunk at a time, and every group takes the same chunk
// before the next one is read. The last chunk is whatever remains: 40000 bytes go as 16384, 16384
// and 7232. Zero bytes feed nothing.
void FeedEach(std::span<Group* const> groups, const std::uint8_t* data, std::size_t size) {
    for (std::size_t done = 0; done < size; done += kChunk) {
        const std::size_t piece = std::min(kChunk, size - done);
        for (Group* group : groups) group->Feed(data + done, piece);
    }
}


}  // namespace

// Whole 64-byte blocks reach Compress through the lambda, and the incomplete rest waits in buffer,
// with buffered counting it.
void Block64::Feed(const std::uint8_t* data, std::size_t size) {
    core::FeedBlocks(buffer.data(), buffered, kBlock, data, size,
                     [&](const std::uint8_t* blocks, std::size_t count) { Compress(blocks, count); });
}

namespace {

// The functions of a Block64 group through their fused engines: SHA-256
// states alone through the shared family, anything with MD5 or SHA-1
// through the mixed one.
void CompressBlock64(Block64& group, bool withMD5, const std::uint8_t* blocks, std::size_t count) {
    // The group holds up to two SHA-256 states, so two pointers are enough; the count passed with
    // them tells the engine how many are live.
    std::uint32_t* sha256States[2] = {};
    for (std::size_t i = 0; i < group.sha256.size(); ++i) sha256States[i] = group.sha256[i].data();
    // With neither MD5 nor SHA-1 present, only SHA-256 states remain, so the family that
    // compresses them alone runs. Otherwise the mixed family gets null for each absent MD5 or
    // SHA-1 state.
    if (!withMD5 && !group.withSHA1) {
        group.families.sha256Shared.Run()(sha256States, group.sha256.size(), blocks, count);
    } else {
        group.families.mixed.Run()(withMD5 ? group.md5.data() : nullptr, group.withSHA1 ? group.sha1.data() : nullptr,
                                   sha256States, group.sha256.size(), blocks, count);
    }
}

}  // namespace

// After Settle has moved MD5 to Block128, withMD5 is false here, so a group left with only SHA-256
// states takes the shared family.
void Block64::Compress(const std::uint8_t* blocks, std::size_t count) {
    CompressBlock64(*this, withMD5, blocks, count);
}

void Block128::Feed(const std::uint8_t* data, std::size_t size) {
    // Up to four SHA-512 state pointers, one per size, are gathered once before the blocks are
    // fed.
    std::uint64_t* states[4] = {};
    for (std::size_t i = 0; i < sha512.size(); ++i) states[i] = sha512[i].data();
    core::FeedBlocks(buffer.data(), buffered, kBlock, data, size, [&](const std::uint8_t* blocks, std::size_t count) {
        // MD5, when Settle has placed it here, goes through the paired family beside the SHA-512
        // states, two of its 64-byte blocks per 128-byte block; otherwise only the SHA-512 family
        // runs.
        if (withMD5) {
            families.md5WithSHA512.Run()(md5.data(), states, sha512.size(), blocks, count);
        } else {
            families.sha512Shared.Run()(states, sha512.size(), blocks, count);
        }
    });
}

// Every scratch vector is reserved for one more sponge before the sponge is added, so a failing
// reserve leaves the group as it was. segments_ gets room for 2n entries and times_ for 4n + 1, so
// Feed need not allocate.
void Sponges::Add(std::size_t rate) {
    const std::size_t n = sponges.size() + 1;
    lanes_.reserve(n);
    blocks_.reserve(n);
    rates_.reserve(n);
    next_.reserve(n);
    counts_.reserve(n);
    segments_.reserve(2 * n);
    times_.reserve(4 * n + 1);
    sponges.emplace_back().rate = rate;
    // Cannot fail now that the capacity is there.
    lanes_.resize(n);
    blocks_.resize(n);
    rates_.resize(n);
    next_.resize(n);
    counts_.resize(n);
}

// Works in three passes. First each sponge's buffered block is completed, and those blocks are
// absorbed in one call. Then the whole blocks in the bytes are absorbed interval by interval, and
// finally the remainder is buffered. Example: rate 136, 100 bytes buffered and 500 fed give 36
// bytes to complete the buffer, 464 / 136 = 3 whole blocks, and 56 bytes left buffered.
void Sponges::Feed(const std::uint8_t* data, std::size_t size) {
    const std::size_t n = sponges.size();
    const engines::Sponges engine = families.keccakSponges.Run();
    // A sponge that steps alone (the one of the smallest rate, once the
    // others have no whole block left in the bytes) goes through the single
    // sponge's engine: a several-sponge engine costs about as much for one
    // live sponge as for all its lanes, on any processor.
    const auto absorb = [&](std::size_t active, std::size_t steps) {
        // Both passes fill the scratch entries from 0, so a lone active sponge's arguments are
        // always in entry 0.
        if (active == 1) {
            families.keccak.Run()(lanes_[0], blocks_[0], steps, rates_[0]);
        } else {
            engine.run(lanes_.data(), blocks_.data(), rates_.data(), active, steps);
        }
    };

    // A block that the bytes complete in a sponge's buffer comes first; all
    // such blocks are absorbed together.
    std::size_t completed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Sponge& s = sponges[i];
        std::size_t taken = 0;
        // Only a sponge with bytes waiting takes input first. If the input still cannot complete
        // its block, it has no whole blocks here, and its nonzero buffered makes the last pass
        // skip it.
        if (s.buffered != 0) {
            taken = std::min(s.rate - s.buffered, size);
            std::memcpy(s.buffer.data() + s.buffered, data, taken);
            s.buffered += static_cast<std::uint32_t>(taken);
            if (s.buffered < s.rate) {
                next_[i] = data + size;
                counts_[i] = 0;
                continue;
            }
            // Completed blocks are packed at the front of the scratch in the order found. buffered
            // goes back to 0 so that the last pass refills this buffer.
            lanes_[completed] = s.lanes.data();
            blocks_[completed] = s.buffer.data();
            rates_[completed] = s.rate;
            ++completed;
            s.buffered = 0;
        }
        // A sponge's whole blocks begin after the bytes it took; counts_ holds how many fit, and
        // what is left is under one rate.
        next_[i] = data + taken;
        counts_[i] = (size - taken) / s.rate;
    }
    if (completed != 0) absorb(completed, 1);

    // Then the whole blocks in the bytes, laid out over the engine's lanes:
    // between two boundaries of the layout, the same sponges step.
    sponge::LayOut(counts_, sponge::Width(counts_, engine.width, engine.narrow), segments_);
    sponge::Boundaries(segments_, times_);
    // For each interval [from, to) between consecutive boundaries, the loop gathers the segments
    // that cover it entirely and steps those sponges to - from blocks together.
    for (std::size_t t = 0; t + 1 < times_.size(); ++t) {
        const std::size_t from = times_[t], to = times_[t + 1];
        std::size_t active = 0;
        for (const sponge::Segment& segment : segments_) {
            // A segment that starts after from or ends before to does not span the whole interval,
            // so its sponge sits this interval out.
            if (segment.start > from || segment.end < to) continue;
            const std::size_t i = segment.sponge;
            const std::size_t rate = sponges[i].rate;
            lanes_[active] = sponges[i].lanes.data();
            // The block is the segment's first block plus the steps since the segment began. For
            // example, a segment starting at time 2 with block 5 reads block 7 when from is 4, at
            // next_[i] + 7 * rate.
            blocks_[active] = next_[i] + (segment.block + from - segment.start) * rate;
            rates_[active] = rate;
            ++active;
        }
        if (active != 0) absorb(active, to - from);
    }
    // next_ moves past the absorbed blocks only now, because the layout loop counts blocks from
    // the unmoved start.
    for (std::size_t i = 0; i < n; ++i) next_[i] += counts_[i] * sponges[i].rate;

    // What is left of the bytes waits in the buffers.
    for (std::size_t i = 0; i < n; ++i) {
        Sponge& s = sponges[i];
        // rest is below the rate because counts_ took every whole block.
        if (s.buffered != 0) continue;
        const std::size_t rest = static_cast<std::size_t>(data + size - next_[i]);
        if (rest != 0) std::memcpy(s.buffer.data(), next_[i], rest);
        s.buffered = static_cast<std::uint32_t>(rest);
    }
}

// Jobs are placed costliest first. Example: costs {3, 1, 2} with 2 threads sort to 0, 2, 1. Job 0
// goes to bin 0 (load 3), job 2 to bin 1 (load 2), and job 1 to bin 1 as the lighter, giving {{0},
// {2, 1}}. Zero threads still give one bin, and no jobs give a single empty bin.
std::vector<std::vector<std::size_t>> Balance(std::span<const double> costs, unsigned threads) {
    std::vector<std::size_t> order(costs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
    const std::size_t binCount = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(costs.size(), 1));
    std::vector<std::vector<std::size_t>> bins(binCount);
    std::vector<double> load(binCount, 0.0);
    for (std::size_t job : order) {
        const std::size_t least = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        bins[least].push_back(job);
        load[least] += costs[job];
    }
    return bins;
}

// The built-in groups are copied member by member and keep the same Families reference. Each own
// group is cloned through its virtual Clone, so the copy owns states of its own.
State::State(const State& other)
    : block64(other.block64), block128(other.block128), sponges(other.sponges), length(other.length) {
    others.reserve(other.others.size());
    for (const std::unique_ptr<OwnGroup>& group : other.others) others.push_back(group->Clone());
}

// The order is fixed: Block64, Block128, Sponges, then own groups in the order made. Measure
// relies on it to map its timing indices back to groups. Empty built-in groups are left out.
GroupList State::Groups() noexcept {
    GroupList groups;
    const auto add = [&](Group& group, bool holds) {
        if (holds && groups.count < GroupList::kMost) groups.items[groups.count++] = &group;
    };
    add(block64, !block64.Empty());
    add(block128, !block128.Empty());
    add(sponges, !sponges.Empty());
    for (const std::unique_ptr<OwnGroup>& group : others) add(*group, true);
    return groups;
}

// MD5 moves only when Block64 runs it, SHA-512 states exist and the paired family has chosen its
// own engine. The words are copied across and Block64 stops running MD5, so one group carries it.
void State::Settle() {
    if (block64.withMD5 && !block128.Empty() &&
        block128.families.md5WithSHA512.ChosenKind() == engines::EngineKind::Own) {
        block128.withMD5 = true;
        block128.md5 = block64.md5;
        block64.withMD5 = false;
    }
}

// The tail comes from the buffer of whichever group runs MD5, so its bytes follow that group's
// last whole 128- or 64-byte block.
State::WordsAndTail State::MD5() const noexcept {
    if (block128.withMD5) return {block128.md5.data(), block128.buffer.data(), block128.buffered};
    return {block64.md5.data(), block64.buffer.data(), block64.buffered};
}

// The length counts the message bytes once, not once per group.
void State::Feed(const void* data, std::size_t size) {
    FeedEach(Groups().Span(), static_cast<const std::uint8_t*>(data), size);
    length += size;
}

// Each group is timed alone over the same probe, so every group has taken the probe's bytes and
// length grows by them. The caller continues from bytes plus the returned count. When fewer than
// kProbe bytes are given, all of them form the probe.
std::size_t State::Measure(const void* data, std::size_t size, unsigned threads, Assignment& assignment) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const std::size_t probe = std::min(size, kProbe);
    const GroupList groups = Groups();
    // There is one slot per possible group, and only the first groups.count slots go to Balance.
    std::array<double, std::tuple_size_v<decltype(groups.items)>> seconds{};
    for (std::size_t g = 0; g < groups.count; ++g) {
        const auto start = std::chrono::steady_clock::now();
        FeedEach(groups.Span().subspan(g, 1), bytes, probe);
        seconds[g] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    length += probe;

    std::vector<std::vector<Group*>> bins;
    // Balance returns positions in the GroupList, which are mapped back to the groups' addresses
    // here.
    for (const std::vector<std::size_t>& jobs : Balance(std::span(seconds).first(groups.count), threads)) {
        std::vector<Group*>& bin = bins.emplace_back();
        for (std::size_t g : jobs) bin.push_back(groups.items[g]);
    }
    assignment.bins = std::move(bins);
    return probe;
}

void State::Feed(const void* data, std::size_t size, const Assignment& assignment) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Bin 0 belongs to the calling thread, so each further bin gets one helper; an empty
    // assignment starts none.
    const std::size_t helperCount = assignment.bins.empty() ? 0 : assignment.bins.size() - 1;
    std::vector<const std::vector<Group*>*> left;  // bins that no thread of their own feeds
    // The vector is reserved up front, so recording a bin whose thread did not start never
    // allocates while helpers run.
    left.reserve(helperCount);
    {
        core::Crew helpers(helperCount);
        for (std::size_t b = 1; b < assignment.bins.size(); ++b) {
            // b is captured by value because the loop moves on. The bytes and the assignment are
            // captured by reference, which holds because the helpers are joined before this scope
            // ends.
            if (!helpers.Start([&, b] { FeedEach(assignment.bins[b], bytes, size); })) {
                left.push_back(&assignment.bins[b]);
            }
        }
        // The calling thread feeds bin 0, then any leftover bins, while the helpers work. Measure
        // puts each group in one bin, so with its assignment no two threads feed the same group.
        if (!assignment.bins.empty()) FeedEach(assignment.bins[0], bytes, size);
        for (const auto* bin : left) FeedEach(*bin, bytes, size);
    }  // the helpers are joined here
    // Length grows only after the join, when every group has taken the bytes.
    length += size;
}

}  // namespace digest::fused
