// The plan of a set of digests over one message: which running states the
// set needs and which of them each request reads, the one plan that the
// one-pass digests (multi.cpp, over core/fused.h) and the lanes (lanes.cpp,
// over core/lanes.h) both lay their states out by.
//
// Each request names its function, the steps of its unit that compute it
// (opaque here: the units define them, see digest/set_steps.h), and a key:
// requests of one function with equal keys share one state (SHA3-256 and
// SHAKE256 the sponge of rate 136, two requests of MD5 one MD5 state). The
// functions, and the states of each, come in the order the set first needs
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace digest::plan {

// The error text of a set without digests.
inline constexpr const char* kEmptySet = "Digest set is empty.";

// What one request needs.
struct Need {
    const void* function = nullptr;
    std::uint32_t key = 0;
};

// One running state and the requests that read it, in the set's order.
struct State {
    std::uint32_t key = 0;
    std::vector<std::size_t> requests;
};

// The states of one function.
struct Function {
    const void* function = nullptr;
    std::vector<State> states;
};

// Where a request reads its value: its function's place in the plan and its
// state's among the function's.
struct Where {
    std::size_t function = 0;
    std::size_t state = 0;
};

class Plan {
public:
    explicit Plan(std::span<const Need> needs);

    std::span<const Function> Functions() const noexcept { return functions_; }
    const Where& Of(std::size_t request) const { return where_[request]; }
    std::size_t Requests() const noexcept { return where_.size(); }

private:
    std::vector<Function> functions_;
    std::vector<Where> where_;
};

}  // namespace digest::plan
