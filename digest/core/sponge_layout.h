// How sponges of different rates over the same bytes share the lanes of a
// several-sponge engine. Over a run of bytes, sponge i has counts[i] whole
// blocks to absorb, the sponge of the smallest rate the most; an engine call
// permutes up to `width` sponges side by side for the cost of one, for as many
// steps as the call asks. Stepping every sponge from the first block leaves
// lanes idle once the sponges of the large rates are done (eleven sponges on
// eight lanes: two calls a step at first, then one for the last two sponges
// alone). Laid out as a scheduler lays out jobs that may be interrupted on
// `width` machines (McNaughton's wrap-around rule), the blocks fill the lanes
// one sponge after another up to the last step, and a sponge that does not
// fit in what is left of one lane starts at the beginning of the next and
// ends in the rest of the first: as few steps as the longest sponge or the
// total over the lanes allows, never the same sponge twice at once, and each
// sponge's blocks in their order.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace digest::sponge {

// Steps [start, end) of sponge `sponge`, absorbing its blocks from `block`.
struct Segment {
    std::size_t sponge = 0;
    std::size_t start = 0, end = 0;
    std::size_t block = 0;
};

// The fewest steps in which `width` lanes (0: a lane for each sponge) take
// the blocks: those of the longest sponge, or of the total shared out.
std::size_t Steps(std::span<const std::size_t> counts, std::size_t width) noexcept;

// The lanes to lay the sponges out over, for an engine of `width` lanes
// whose calls of up to `narrow` sponges cost less (0: none do): the narrow
// calls when they take no more steps (with sponges of very different
// rates, the longest one sets the steps either way), the wide ones
// otherwise.
std::size_t Width(std::span<const std::size_t> counts, std::size_t width, std::size_t narrow) noexcept;

// The segments of the sponges with blocks (counts[i] != 0) on `width` lanes
// (0: a lane for each sponge), in the order of the lanes. `segments` is
// cleared first and never holds more than twice the sponges; with its
// capacity reserved, nothing is allocated.
void LayOut(std::span<const std::size_t> counts, std::size_t width, std::vector<Segment>& segments);

// The steps at which the set of sponges stepping changes, the first (0) and
// the last included, in order, into `times` (cleared first; at most twice
// the segments and one).
void Boundaries(std::span<const Segment> segments, std::vector<std::size_t>& times);

}  // namespace digest::sponge
