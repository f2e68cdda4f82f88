/*
 * Builds the plan by a linear search per need. Each need joins the state of its function that has
 * an equal key, and a function or state seen for the first time is appended. where_ then records
 * both indices in request order.
 */
#include "digest/core/set_plan.h"

#include <algorithm>

namespace digest::plan {

Plan::Plan(std::span<const Need> needs) {
    where_.reserve(needs.size());
    for (std::size_t i = 0; i < needs.size(); ++i) {
        const Need& need = needs[i];
        auto function = std::find_if(functions_.begin(), functions_.end(),
                                     [&](const Function& f) { return f.function == need.function; });
        if (function == functions_.end()) {
            functions_.push_back({need.function, {}});
            function = functions_.end() - 1;
        }
        auto state = std::find_if(function->states.begin(), function->states.end(),
                                  [&](const State& s) { return s.key == need.key; });
        if (state == function->states.end()) {
            function->states.push_back({need.key, {}});
            state = function->states.end() - 1;
        }
        state->requests.push_back(i);
        // Both iterators are taken again after their push_back, so the indices are valid:
        // functions A, B, A with key 0 give (0,0), (1,0), (0,0).
        where_.push_back({static_cast<std::size_t>(function - functions_.begin()),
                          static_cast<std::size_t>(state - function->states.begin())});
    }
}

}  // namespace digest::plan
