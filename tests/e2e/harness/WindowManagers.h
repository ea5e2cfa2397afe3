#pragma once

#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel::e2e {

// A test that is known to see something else under one manager, and why.
struct ExpectedDifference {
    std::string test; // "Suite.Name" as GoogleTest names it
    std::string reason;
};

// One of the X11 window managers of the desktops people run, as the e2e suite starts it.
struct WindowManager {
    std::string name;                 // what QUORVEL_E2E_WM names it by
    std::vector<std::string> command; // started on the session's display with its environment
    // It paints its own background over the root, so the pattern must be a desktop window.
    bool paintsOverTheRoot = false;
    // It answers _NET_REQUEST_FRAME_EXTENTS, in order with everything else it reads, which is
    // how the harness knows it has caught up (WmSync.h); otherwise the harness waits for it to
    // fall idle.
    bool answersFrameRequests = true;
    std::vector<ExpectedDifference> expected;
    // Files written into the session's private HOME before it starts (path below HOME, text):
    // its settings where its defaults would disturb the tests.
    std::vector<std::pair<std::string, std::string>> homeFiles{};
    // How the session stops it: SIGTERM, unless its handler of that cannot be trusted.
    int stopSignal = SIGTERM;
};

// Every manager the suite runs under, openbox first.
const std::vector<WindowManager>& windowManagers();
// Throws for a name that is not in the table.
const WindowManager& windowManagerNamed(std::string_view name);
// The manager QUORVEL_E2E_WM names, openbox when it is unset.
const WindowManager& managerUnderTest();
// Why `test` is expected to differ under the manager under test, if it is; never when
// QUORVEL_E2E_EXPECT_NOTHING is set, to see whether a difference still shows.
std::optional<std::string> expectedDifference(std::string_view test);

} // namespace quorvel::e2e
