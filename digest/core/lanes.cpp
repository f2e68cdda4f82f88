/*
 * Runs many messages through vector hash engines at once. A Scheduler keeps one message per slot,
 * and each Track holds one lane per block size for each slot. Take turns a window of bytes into a
 * run of whole blocks for each lane. Step gives every ready lane the same number of blocks in one
 * engine call. When all lanes wait, the Source sends the next window, starting with the bytes not
 * yet consumed. At the message's end, End pads the lane or keeps its tail. Once every lane of a
 * slot is Done, the slot closes and takes the next message.
 */
#include "digest/core/lanes.h"

#include <limits>

namespace digest::lanes {

// ---- Track ---------------------------------------------------------------

Track::Track(std::size_t slots, std::vector<std::size_t> blockSizes)
    : Track(slots, std::move(blockSizes), Rules{}) {}

Track::Track(std::size_t slots, std::vector<std::size_t> blockSizes, Rules rules)
    : blockSizes_(std::move(blockSizes)), rules_(rules), lanes_(slots * blockSizes_.size()), windows_(slots) {
    // Reserving room for every lane keeps Step's push_back from reallocating, since ready_ never
    // holds more entries than lanes_.
    ready_.reserve(lanes_.size());
}

bool Track::Direct(std::size_t, const std::uint8_t*, std::size_t, bool) { return false; }

void Track::Start(std::size_t slot) {
    for (std::size_t i = 0; i < PerSlot(); ++i) {
        const std::size_t lane = slot * PerSlot() + i;
        // The message phase with nothing consumed and no run: the lane stays idle until Take
        // settles it on its first window.
        lanes_[lane] = Lane{Phase::Message, 0, nullptr, 0};
        Reset(lane);
    }
}

void Track::Take(std::size_t slot, const Window& window) {
    windows_[slot] = window;
    for (std::size_t i = 0; i < PerSlot(); ++i) {
        const std::size_t lane = slot * PerSlot() + i;
        // Only lanes idle in the message phase take the new window; a lane still running blocks or
        // padding keeps its run.
        if (lanes_[lane].phase == Phase::Message && lanes_[lane].blocks == 0) Settle(lane);
    }
}

void Track::Settle(std::size_t lane) {
    Lane& l = lanes_[lane];
    const std::size_t slot = lane / PerSlot();
    if (l.phase == Phase::Padding) {
        l.phase = Phase::Done;
        return;
    }
    const Window& window = windows_[slot];
    const std::size_t block = blockSizes_[lane % PerSlot()];
    // consumed counts from the message's start and the window from `offset`, so their difference
    // is the lane's position in the window.
    std::size_t at = static_cast<std::size_t>(l.consumed - window.offset);
    std::size_t left = window.size - at;
    if (left != 0 && Direct(lane, window.data + at, left, window.last)) {
        l.consumed += left;
        at += left;
        left = 0;
    }
    // The whole blocks the lane may take now.
    std::size_t ready = !rules_.holdLast ? left / block : left == 0 ? 0 : (left - 1) / block;
    // With nothing ready and a window that does not end the message, the lane keeps zero blocks
    // and so reports Waiting until the next window.
    if (ready != 0) {
        if (rules_.segment != 0) {
            // Cuts the run at the next segment boundary: segment 1024, consumed 960 and block 64
            // give (1024-960)/64 = 1 block.
            ready = std::min(ready, (rules_.segment - static_cast<std::size_t>(l.consumed % rules_.segment)) / block);
        }
        l.run = window.data + at;
        l.blocks = ready;
    } else if (window.last) {
        // The padding's or the last blocks, if any, come through SetRun.
        l.phase = Phase::Padding;
        l.blocks = 0;
        // total counts every message byte, the tail included; if End sets no run, nothing is left
        // to feed and the lane is done at once.
        End(lane, window.data + at, left, l.consumed + left);
        if (l.blocks == 0) l.phase = Phase::Done;
    }
}

void Track::SetRun(std::size_t lane, const std::uint8_t* blocks, std::size_t count) {
    lanes_[lane].run = blocks;
    lanes_[lane].blocks = count;
}

void Track::Step() {
    ready_.clear();
    // count becomes the fewest blocks of any ready lane, so one Compress feeds each the same
    // number: lanes with 3 and 5 blocks both get 3, and the second keeps 2.
    std::size_t count = std::numeric_limits<std::size_t>::max();
    for (std::size_t lane = 0; lane < lanes_.size(); ++lane) {
        if (lanes_[lane].blocks != 0) {
            ready_.push_back(lane);
            count = std::min(count, lanes_[lane].blocks);
        }
    }
    if (ready_.empty()) return;
    Compress(ready_, count);
    for (std::size_t lane : ready_) {
        Lane& l = lanes_[lane];
        const std::size_t bytes = count * blockSizes_[lane % PerSlot()];
        l.run += bytes;
        l.blocks -= count;
        // Padding blocks are not message bytes, so only the message phase advances consumed.
        if (l.phase == Phase::Message) l.consumed += bytes;
        // A drained lane settles at once: onto its next blocks, its padding, Done, or a wait for
        // the next window.
        if (l.blocks == 0) Settle(lane);
    }
}

bool Track::Finished(std::size_t slot) const {
    for (std::size_t i = 0; i < PerSlot(); ++i) {
        if (lanes_[slot * PerSlot() + i].phase != Phase::Done) return false;
    }
    return true;
}

bool Track::Waiting(std::size_t slot) const {
    for (std::size_t i = 0; i < PerSlot(); ++i) {
        // Done lanes hold no blocks, so a finished slot also counts as waiting.
        if (lanes_[slot * PerSlot() + i].blocks != 0) return false;
    }
    return true;
}

std::size_t Track::Unused(std::size_t slot) const {
    const Window& window = windows_[slot];
    std::size_t unused = 0;
    for (std::size_t i = 0; i < PerSlot(); ++i) {
        const Lane& l = lanes_[slot * PerSlot() + i];
        // Only lanes in the message phase still read the window; the one furthest behind sets how
        // many bytes the next window must repeat.
        if (l.phase == Phase::Message) {
            unused = std::max(unused, static_cast<std::size_t>(window.offset + window.size - l.consumed));
        }
    }
    return unused;
}

// ---- Sponges -------------------------------------------------------------

SpongeTrack::SpongeTrack(engines::Family<engines::Sponges>& family, std::size_t slots,
                         std::vector<std::size_t> rates, std::vector<std::uint8_t> paddings)
    : Track(slots, rates),
      family_(family),
      rates_(std::move(rates)),
      paddings_(std::move(paddings)),
      states_(slots * rates_.size()),
      tails_(states_.size()),
      last_(states_.size()) {}

void SpongeTrack::Reset(std::size_t lane) {
    states_[lane] = {};
    tails_[lane] = {};
}

void SpongeTrack::Compress(std::span<const std::size_t> lanes, std::size_t count) {
    lanePointers_.clear();
    runs_.clear();
    laneRates_.clear();
    for (std::size_t lane : lanes) {
        // The three scratch arrays line up by index with `lanes`, giving the engine each lane's
        // state, run and rate; clearing keeps their capacity between calls.
        lanePointers_.push_back(states_[lane][0].data());
        runs_.push_back(Run(lane));
        laneRates_.push_back(rates_[lane % PerSlot()]);
    }
    family_.Run().run(lanePointers_.data(), runs_.data(), laneRates_.data(), lanes.size(), count);
}

void SpongeTrack::End(std::size_t lane, const std::uint8_t* tail, std::size_t size, std::uint64_t) {
    const std::uint8_t padding = paddings_[lane % PerSlot()];
    // Without a shared padding byte the tail span is kept and no run is set, so Settle marks the
    // lane Done at once.
    if (padding == 0) {
        tails_[lane] = {tail, size};
        return;
    }
    sponge::PadLast(last_[lane].data(), tail, size, rates_[lane % PerSlot()], padding);
    // A single padded block of the lane's rate; once Step absorbs it, Settle moves the lane from
    // Padding to Done.
    SetRun(lane, last_[lane].data(), 1);
}

// ---- The scheduler -------------------------------------------------------

namespace {

class Scheduler {
public:
    Scheduler(Source& source, std::span<Track* const> tracks, std::size_t slots)
        : source_(source), tracks_(tracks), open_(slots, false) {}

    void Run() {
        // Each round moves every slot as far as it can go without the engines, then steps every
        // track once; it ends when no slot is open after filling.
        for (;;) {
            FillAndService();
            if (openCount_ == 0) return;
            for (Track* track : tracks_) track->Step();
        }
    }

private:
    // Starts messages in the free slots and moves each open message on as
    // far as it goes without an engine call: its next bytes once every track
    // waits for them, its close once every track has fed it whole. A closed
    // slot takes the next message at once.
    void FillAndService() {
        bool freed = true;
        while (freed) {
            freed = false;
            for (std::size_t slot = 0; slot < open_.size(); ++slot) {
                if (!open_[slot]) {
                    if (!Start(slot)) continue;
                }
                if (Service(slot)) freed = true;
            }
        }
    }

    bool Start(std::size_t slot) {
        Window window;
        // idle is true when no slot is open, so the Source may block for a message, and false then
        // means none are left.
        if (!source_.Open(slot, openCount_ == 0, window)) return false;
        open_[slot] = true;
        ++openCount_;
        for (Track* track : tracks_) {
            track->Start(slot);
            // Start must come before Take, since Take settles only lanes in the message phase with
            // no blocks, the state Start gives them.
            track->Take(slot, window);
        }
        return true;
    }

    // Returns whether the slot became free.
    bool Service(std::size_t slot) {
        for (;;) {
            if (All([&](const Track& t) { return t.Finished(slot); })) {
                Free(slot);
                source_.Close(slot);
                return true;
            }
            // A lane still holding blocks needs a Step before more bytes are of any use.
            if (!All([&](const Track& t) { return t.Waiting(slot); })) return false;
            std::size_t keep = 0;
            // The largest unconsumed count over all tracks, so every lane finds its bytes at the
            // start of the next window.
            for (const Track* track : tracks_) keep = std::max(keep, track->Unused(slot));
            Window window;
            if (!source_.Next(slot, keep, window)) {
                // A failed read frees the slot without Close.
                Free(slot);
                return true;
            }
            for (Track* track : tracks_) track->Take(slot, window);
        }
    }

    void Free(std::size_t slot) {
        open_[slot] = false;
        --openCount_;
    }

    template <class P>
    bool All(P&& p) const {
        return std::all_of(tracks_.begin(), tracks_.end(), [&](const Track* t) { return p(*t); });
    }

    Source& source_;
    std::span<Track* const> tracks_;
    std::vector<bool> open_;
    std::size_t openCount_ = 0;
};

}  // namespace

void Schedule(Source& source, std::span<Track* const> tracks, std::size_t slots) {
    Scheduler(source, tracks, slots).Run();
}

}  // namespace digest::lanes
