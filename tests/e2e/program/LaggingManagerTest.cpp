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
    XSessionOptions options;
    options.windowManager = false;
    XSession session(options);
    Process manager = session.launch({QUORVEL_LAGGING_MANAGER});
    ASSERT_TRUE(waitUntil(
        [&] {
            return manager.stdoutText().find("ready") != std::string::npos || !manager.running();
        },
        kPatience));
    ASSERT_TRUE(manager.running()) << manager.stderrText();
    Process app = session.launch({QUORVEL_BINARY});
    xcb_connection_t* c = session.connection();
    const auto lens = waitForClient(c, " Quorvel");
    const auto main = waitForClient(c, "Quorvel");
    ASSERT_TRUE(lens && main) << app.stderrText();
    ASSERT_TRUE(waitUntil([&] { return isViewable(c, *main) && isViewable(c, *lens); }, kPatience));

    const Rect client = clientRect(c, *main);
    click(session, {client.x + client.width / 2, client.bottom() - 20});
    const auto told = [&](const char* what) {
        return waitUntil(
            [&] { return manager.stdoutText().find(line(what, *main)) != std::string::npos; },
            kPatience);
    };
    ASSERT_TRUE(told("looking")) << "no new user-time window named after a click:\n"
                                 << manager.stdoutText();
    askToClose(session, *main);
    EXPECT_EQ(app.waitExit(kPatience), 0) << app.stderrText();
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string out = manager.stdoutText();
            return out.find(line("selected", *main)) != std::string::npos ||
                   out.find(line("BadWindow", *main)) != std::string::npos;
        },
        kPatience))
        << manager.stdoutText();
    EXPECT_EQ(manager.stdoutText().find("BadWindow"), std::string::npos)
        << "the program destroyed a window the manager was still taking in:\n"
        << manager.stdoutText();
}
