/*
 * Builds a set's plan from each request's catalogue steps and the state key those steps give it.
 */
#include "digest/set_steps.h"

namespace digest::steps {

plan::Plan PlanOf(const std::vector<TMultiRequest>& requests) {
    std::vector<plan::Need> needs;
    needs.reserve(requests.size());
    for (const TMultiRequest& request : requests) needs.push_back({request.Digest->Steps, Of(request).Key(request)});
    return plan::Plan(needs);
}

}  // namespace digest::steps
