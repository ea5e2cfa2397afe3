#pragma once

#include "RunningQuorvel.h"

#include <string>

namespace quorvel::e2e {

// Menu commands of the main window chosen with the keyboard, as a person does: Alt and
// the access keys.
class MenuKeyboard {
public:
    explicit MenuKeyboard(const RunningQuorvel& q) : q_(q) {}
    // `menu` and `item` are access keys ("e", "c"); an item may be any key ("Escape").
    // Fails the test if no menu opens.
    void choose(const std::string& menu, const std::string& item);

private:
    const RunningQuorvel& q_;
    std::string lastMenu_;
};

} // namespace quorvel::e2e
