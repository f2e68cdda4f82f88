// One pass for several digests: the set's plan (core/set_plan.h) gives each
// state the set needs its place in the fused groups (core/fused.h) through
// its unit's steps (set_steps.h), started from the unit's initial value; at
// the end each digest is finished by its unit's steps, from its state and
// the bytes left in its group's buffer, so it is exactly what the unit
// gives.
#include "digest/multi.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

#include "digest/core/buffers.h"
#include "digest/core/fused.h"
#include "digest/core/set_plan.h"
#include "digest/core/stream_loop.h"
#include "digest/engines/registry.h"
#include "digest/errors.h"
#include "digest/set_steps.h"

namespace digest {

namespace {

// Read requests of the stream and file forms on one thread.
constexpr std::size_t kOneThreadRead = 1048576;
// Read requests with threads: large, so that starting the threads for each
// one costs next to nothing.
constexpr std::size_t kThreadsRead = 4 * 1048576;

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
    if (set.Requests().empty()) throw Exception(std::string(entryPoint) + ": " + plan::kEmptySet);
}

}  // namespace

// ---- The running states --------------------------------------------------

namespace {

// The fused groups' way down (see engines/registry.h).
const fused::Families kFusedFamilies{engines::sha256Shared, engines::sha512Shared, engines::keccakSponges,
                                     engines::keccak, engines::mixed, engines::md5WithSHA512};

}  // namespace

struct TMultiContextRecord {
    std::vector<TMultiRequest> requests;
    plan::Plan plan;
    // Where each state of the plan sits in its group, by function.
    std::vector<std::vector<std::size_t>> places;
    fused::State state{kFusedFamilies};

    explicit TMultiContextRecord(const TMultiSet& set);
    TMultiHash Finish() const;
};

void TMultiContextDeleter::operator()(TMultiContextRecord* record) const noexcept { delete record; }

TMultiContextRecord::TMultiContextRecord(const TMultiSet& set)
    : requests(set.Requests()), plan(steps::PlanOf(requests)) {
    for (const plan::Function& function : plan.Functions()) {
        const auto& unit = *static_cast<const TDigestSteps*>(function.function);
        std::vector<std::size_t>& placed = places.emplace_back();
        for (const plan::State& s : function.states) placed.push_back(unit.Place(state, s.key));
    }
    state.Settle();
}

TMultiHash TMultiContextRecord::Finish() const {
    TMultiHash values;
    values.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const plan::Where& where = plan.Of(i);
        values.push_back(steps::Of(requests[i]).Finish(state, places[where.function][where.state], requests[i]));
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

// The stream forms' reading: in pieces of kOneThreadRead on the calling
// thread, or with several threads in pieces of kThreadsRead, the digests
// shared out by their cost measured on the first piece.
TMultiHash ReadStream(TMultiContextRecord& context, TStream& stream, std::int64_t count, unsigned threads) {
    // A lone digest whose own tree spreads one message over the threads.
    if (threads > 1 && context.requests.size() == 1) {
        const TMultiRequest& request = context.requests.front();
        if (const auto spread = steps::Of(request).ReadSpread) return {spread(stream, count, threads, request)};
    }
    fused::State& state = context.state;
    if (threads <= 1) {
        return core::ReadPieces(
            stream, count, kOneThreadRead, [&](const std::uint8_t* piece) { state.Feed(piece, kOneThreadRead); },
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
        stream, count, kThreadsRead, [&](const std::uint8_t* piece) { feed(piece, kThreadsRead); },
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
