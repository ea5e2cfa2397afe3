#pragma once

// End-to-end test harness: runs programs on a private X server under a real window manager and
// checks them the way a person would, by what is on the screen and what the window manager sees.
//
//   #include "harness/Harness.h"
//   using namespace quorvel::e2e;
//
//   XSession session;                    // Xvfb + a window manager, pattern on the screen
//   Process app = session.launch({QUORVEL_BINARY, "--some-flag"}); // after the session, so it
//                                                                  // is gone before the server
//   xcb_connection_t* c = session.connection();
//   auto win = waitForClient(c, "Quorvel");
//   ASSERT_TRUE(win) << app.stderrText();
//   Rect r = clientRect(c, *win);
//   key(session, "alt+e");
//   drag(session, {r.x + 10, r.y + 10}, {r.x + 60, r.y + 10});
//   Comparison cmp = compare(readRoot(c, r), patternPixel);
//   EXPECT_TRUE(cmp.matches()) << cmp.describe();
//   CommandResult clip = session.run({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"});
//   EXPECT_EQ(app.terminate(kPatience), 0);
//
// ProbeWindow puts another application's window on the screen. Every wait is
// waitUntil(condition, bound) (Wait.h), never a sleep, with generous bounds: tests run in parallel
// (ctest -j) on small machines. Input helpers return once openbox has seen the input
// (WmSync.h). Each XSession picks its own display, so tests never share a server. Link the test
// executable to quorvel_e2e_harness, register it with gtest_discover_tests and give it the "e2e"
// label, as CMakeLists.txt here does for the harness's own test.

#include "harness/Geometry.h"
#include "harness/Input.h"
#include "harness/Pixels.h"
#include "harness/ProbeWindow.h"
#include "harness/Process.h"
#include "harness/RootPattern.h"
#include "harness/Wait.h"
#include "harness/WindowManagers.h"
#include "harness/Windows.h"
#include "harness/WmSync.h"
#include "harness/XSession.h"
