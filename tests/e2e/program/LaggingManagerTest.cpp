#include "StandInManager.h"
#include "harness/Harness.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace quorvel::e2e;

namespace {

std::string line(const char* what, xcb_window_t client) {
    char text[64];
    std::snprintf(text, sizeof text, "%s 0x%x\n", what, client);
    return text;
}

} // namespace

// A manager running behind (mutter on a loaded machine) may still be working on what the program
// changed just before it closed: the toolkit names a new user-time window for the main window
// once a person first clicks it, and mutter, reading that name late, selects the window's events
// after the program has destroyed it, and ends on the X error. The program lets its windows go
// only once the manager has withdrawn them, so whatever the manager asks about is still there.
TEST(AManagerRunningBehind, FindsTheWindowsItAsksAboutStillThereAsTheProgramCloses) {
    UnderStandIn run(QUORVEL_LAGGING_MANAGER, QUORVEL_BINARY);
    xcb_connection_t* c = run.session.connection();
    ASSERT_TRUE(
        waitUntil([&] { return isViewable(c, run.main) && isViewable(c, run.lens); }, kPatience));

    const Rect client = clientRect(c, run.main);
    click(run.session, {client.x + client.width / 2, client.bottom() - 20});
    ASSERT_TRUE(waitUntil(
        [&] {
            return run.manager.stdoutText().find(line("looking", run.main)) != std::string::npos;
        },
        kPatience))
        << "no new user-time window named after a click:\n"
        << run.manager.stdoutText();
    askToClose(run.session, run.main);
    EXPECT_EQ(run.app.waitExit(kPatience), 0) << run.app.stderrText();
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string out = run.manager.stdoutText();
            return out.find(line("selected", run.main)) != std::string::npos ||
                   out.find(line("BadWindow", run.main)) != std::string::npos;
        },
        kPatience))
        << run.manager.stdoutText();
    EXPECT_EQ(run.manager.stdoutText().find("BadWindow"), std::string::npos)
        << "the program destroyed a window the manager was still taking in:\n"
        << run.manager.stdoutText();
}
