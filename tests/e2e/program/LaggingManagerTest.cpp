#include "StandInManager.h"
#include "harness/Harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

using namespace quorvel::e2e;

namespace {

std::string line(const char* what, xcb_window_t client) {
    char text[64];
    std::snprintf(text, sizeof text, "%s 0x%x\n", what, client);
    return text;
}

// Both windows on the screen, then a person's first click in the main window, which has the
// toolkit name the window's user-time window.
void clickTheMainWindowOnceShown(UnderStandIn& run) {
    xcb_connection_t* c = run.session.connection();
    ASSERT_TRUE(
        waitUntil([&] { return isViewable(c, run.main) && isViewable(c, run.lens); }, kPatience));
    const Rect client = clientRect(c, run.main);
    click(run.session, {client.x + client.width / 2, client.bottom() - 20});
}

void expectNoWindowGoneUnderTheManager(UnderStandIn& run) {
    EXPECT_EQ(run.manager.stdoutText().find("BadWindow"), std::string::npos)
        << "the program destroyed a window the manager was still taking in:\n"
        << run.manager.stdoutText();
}

} // namespace

// A manager running behind (mutter on a loaded machine) may still be working on what the program
// changed just before it closed: the toolkit names a new user-time window for the main window
// once a person first clicks it, and mutter, reading that name late, selects the window's events
// after the program has destroyed it, and ends on the X error. The program lets its windows go
// only once the manager has withdrawn them, so whatever the manager asks about is still there.
TEST(AManagerRunningBehind, FindsTheWindowsItAsksAboutStillThereAsTheProgramCloses) {
    UnderStandIn run(QUORVEL_LAGGING_MANAGER, QUORVEL_BINARY);
    ASSERT_NO_FATAL_FAILURE(clickTheMainWindowOnceShown(run));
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
    expectNoWindowGoneUnderTheManager(run);
}

namespace {

// The root's viewable children: with this manager, which frames nothing, the windows themselves.
std::vector<xcb_window_t> viewableTopLevels(xcb_connection_t* c) {
    std::vector<xcb_window_t> viewable;
    const Reply<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr)};
    if (!tree) return viewable;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (isViewable(c, children[i])) viewable.push_back(children[i]);
    return viewable;
}

bool menuShown(xcb_connection_t* c) {
    for (const xcb_window_t w : viewableTopLevels(c))
        for (const std::string& type : atomProperty(c, w, "_NET_WM_WINDOW_TYPE"))
            if (type == "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU") return true;
    return false;
}

std::optional<xcb_window_t> shownTitled(xcb_connection_t* c, const std::string& title,
                                        xcb_window_t besides) {
    for (const xcb_window_t w : viewableTopLevels(c))
        if (w != besides && windowTitle(c, w) == title) return w;
    return std::nullopt;
}

// What ヘルプ > トピックの検索 opens: the help viewer, or, with no help file beside the program,
// the message box that says so.
struct Opened {
    const char* name;
    bool withHelpFile;
    const char* title;
};

void PrintTo(const Opened& opened, std::ostream* os) {
    *os << opened.name;
}

class ClosingUnderAManagerRunningBehind : public ::testing::TestWithParam<Opened> {};

} // namespace

// The help viewer and the message boxes are destroyed by the toolkit as they close, unlike the
// forms: a manager running behind must find nothing gone that it is still taking in. A window
// shown after a person's input is named its user-time window before it is mapped, so the manager
// takes both in together; a click in it names no new one.
TEST_P(ClosingUnderAManagerRunningBehind, LeavesTheManagerNoWindowGoneUnderIt) {
    std::string program = QUORVEL_BINARY;
    std::optional<TempDir> copy;
    if (!GetParam().withHelpFile) {
        copy.emplace();
        std::filesystem::copy_file(QUORVEL_BINARY, copy->path() / "quorvel");
        program = (copy->path() / "quorvel").string();
    }
    UnderStandIn run(QUORVEL_LAGGING_MANAGER, program);
    xcb_connection_t* c = run.session.connection();
    ASSERT_NO_FATAL_FAILURE(clickTheMainWindowOnceShown(run));
    // This manager gives no window the focus: it goes where a manager's click would send it.
    ASSERT_TRUE(
        run.session.run({"xdotool", "windowfocus", "--sync", std::to_string(run.main)}).ok());
    key(run.session, "alt+h");
    ASSERT_TRUE(waitUntil([&] { return menuShown(c); }, kPatience));
    key(run.session, "h");
    std::optional<xcb_window_t> opened;
    ASSERT_TRUE(waitUntil(
        [&] { return (opened = shownTitled(c, GetParam().title, run.main)).has_value(); },
        kPatience))
        << run.app.stderrText();
    const Rect inside = clientRect(c, *opened);
    click(run.session, {inside.x + inside.width / 2, inside.y + inside.height / 2});
    askToClose(run.session, *opened);
    ASSERT_TRUE(waitUntil([&] { return !isViewable(c, *opened); }, kPatience));
    // The manager handles its events in order and the program ends only once the manager has
    // withdrawn the main window: whatever it was told of the closed window, it has acted on.
    askToClose(run.session, run.main);
    EXPECT_EQ(run.app.waitExit(kPatience), 0) << run.app.stderrText();
    expectNoWindowGoneUnderTheManager(run);
}

INSTANTIATE_TEST_SUITE_P(Windows, ClosingUnderAManagerRunningBehind,
                         ::testing::Values(Opened{"TheHelpViewer", true, "Quorvel ヘルプ"},
                                           Opened{"AMessageBox", false, "Quorvel"}),
                         [](const auto& param) { return std::string(param.param.name); });
