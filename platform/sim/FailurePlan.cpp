/*
 * Keeps a plan and a call count for each operation name; an operation passes its name to check(),
 * which throws when a plan falls due.
 */
#include "platform/sim/FailurePlan.h"

#include "platform/Failure.h"

namespace sim {

// With nth 2 the next call passes, the second throws and the countdown rests at 0.
void FailurePlan::failAt(const std::string& operation, int nth) {
    plans_[operation].countdown = nth;
}

void FailurePlan::failAlways(const std::string& operation) {
    plans_[operation].always = true;
    if (onChange) onChange();
}

// The call counts stay.
void FailurePlan::clear() {
    plans_.clear();
    if (onChange) onChange();
}

void FailurePlan::check(const std::string& operation) {
    ++calls_[operation];
    auto it = plans_.find(operation);
    if (it == plans_.end()) return;
    Plan& plan = it->second;
    if (plan.always || (plan.countdown > 0 && --plan.countdown == 0))
        throw platform::Failure("injected failure of " + operation);
}

int FailurePlan::calls(const std::string& operation) const {
    auto it = calls_.find(operation);
    return it == calls_.end() ? 0 : it->second;
}

} // namespace sim
