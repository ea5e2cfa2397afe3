#include "StandInManager.h"
#include "harness/Harness.h"

#include <gtest/gtest.h>

using namespace quorvel::e2e;

// kwin, on a busy machine, now and then takes no notice of a window's map request: the window
// stays unmapped for good, while a second request is carried out at once. The program asks
// again for a window that no manager has taken in, so both windows still come on screen.
TEST(AManagerThatForgetsAMapRequest, StillGetsBothWindowsOnScreen) {
    UnderStandIn run(QUORVEL_FORGETFUL_MANAGER, QUORVEL_BINARY);
    xcb_connection_t* c = run.session.connection();
    EXPECT_TRUE(waitUntil([&] { return isViewable(c, run.lens); }, kPatience))
        << "the lens never came on screen";
    EXPECT_TRUE(waitUntil([&] { return isViewable(c, run.main); }, kPatience))
        << "the main window never came on screen";
}
