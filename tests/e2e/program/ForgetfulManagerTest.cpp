#include "harness/Harness.h"

#include <gtest/gtest.h>

using namespace quorvel::e2e;

// kwin, on a busy machine, now and then takes no notice of a window's map request: the window
// stays unmapped for good, while a second request is carried out at once. The program asks
// again for a window that no manager has taken in, so both windows still come on screen.
TEST(AManagerThatForgetsAMapRequest, StillGetsBothWindowsOnScreen) {
    XSessionOptions options;
    options.windowManager = false;
    XSession session(options);
    Process manager = session.launch({QUORVEL_FORGETFUL_MANAGER});
    ASSERT_TRUE(waitUntil(
        [&] { return manager.stdoutText().find("ready") != std::string::npos || !manager.running(); },
        kPatience));
    ASSERT_TRUE(manager.running()) << manager.stderrText();
    Process app = session.launch({QUORVEL_BINARY});
    xcb_connection_t* c = session.connection();
    const auto lens = waitForClient(c, " Quorvel");
    const auto main = waitForClient(c, "Quorvel");
    ASSERT_TRUE(lens && main) << app.stderrText();
    EXPECT_TRUE(waitUntil([&] { return isViewable(c, *lens); }, kPatience))
        << "the lens never came on screen";
    EXPECT_TRUE(waitUntil([&] { return isViewable(c, *main); }, kPatience))
        << "the main window never came on screen";
}
