#pragma once

#include "harness/Xcb.h"

#include <string>

namespace quorvel::e2e {

// Counts the changes of the clipboard's owner on a display, from a connection of its
// own (XFIXES selection events).
class SelectionWatch {
public:
    explicit SelectionWatch(const std::string& display);

    struct Changes {
        int claims = 0;   // a client took the clipboard
        int toNobody = 0; // it was left without an owner
    };
    // Every change the server made before this call; the count starts at construction.
    [[nodiscard]] Changes changes();

private:
    Connection c_;
    std::uint8_t firstEvent_ = 0;
    Changes seen_;
};

} // namespace quorvel::e2e
