#pragma once

#include "harness/Wait.h"

namespace quorvel::e2e {

class XSession;

// Returns once the window manager has handled every event and request that reached the server
// before the call (input from xdotool included), by asking it something it answers in order.
// Throws if it does not answer within `bound`; returns at once when the session has none.
// The window manager compresses pointer motion, so a burst of input it reads all at once is not
// what a person produces: a drag it only sees after the button is up never moves a window.
void syncWindowManager(const XSession& session, std::chrono::milliseconds bound = kPatience);

} // namespace quorvel::e2e
