// Checks of the e2e harness itself: if these fail, no e2e result about the program means anything.

#include "harness/Harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xcb/shm.h>

#include <algorithm>
#include <fstream>

namespace quorvel::e2e {
namespace {

// Dead once reaped or a zombie: a killed grandchild may wait a while for its new parent to reap it.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto afterName = line.rfind(')');
    return afterName == std::string::npos || line.substr(afterName + 2, 1) != "Z";
}

template <class Case> std::string caseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// ---------------------------------------------------------------------------------------------
// Sessions

struct SessionCase {
    const char* name;
    XSessionOptions options;
    const char* windowManager; // "" for none
    bool shm;
};

void PrintTo(const SessionCase& c, std::ostream* os) {
    *os << c.name;
}

class SessionStart : public testing::TestWithParam<SessionCase> {};

bool hasShm(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    return shm && shm->present;
}

TEST_P(SessionStart, ComesUpAsAskedWithThePatternOnTheRoot) {
    const SessionCase& param = GetParam();
    XSession session(param.options);
    xcb_connection_t* c = session.connection();
    EXPECT_EQ(windowManagerName(c), param.windowManager);
    EXPECT_EQ(hasShm(c), param.shm);
    const Rect screen = session.screenRect();
    EXPECT_EQ(screen, frameRect(c, session.root()));

    const int w = screen.width, h = screen.height;
    // Odd sizes and far corners, so an origin, stride or high-bit mistake cannot hide.
    const std::vector<Rect> areas{
        {0, 0, 7, 5},         {w - 7, 0, 7, 5},   {0, h - 5, 7, 5},
        {w - 7, h - 5, 7, 5}, {250, 251, 13, 11}, screen,
    };
    for (const Rect& area : areas) {
        const Comparison cmp = compare(readRoot(c, area), patternPixel);
        EXPECT_TRUE(cmp.matches()) << cmp.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Harness, SessionStart,
                         testing::Values(SessionCase{"openbox", {}, "Openbox", true},
                                         SessionCase{"bareServerWithoutShm",
                                                     {.width = 1001,
                                                      .height = 703,
                                                      .windowManager = false,
                                                      .extraXvfbArgs = {"-extension", "MIT-SHM"}},
                                                     "",
                                                     false}),
                         caseName<SessionCase>);

// Identifies the display's socket file (empty if there is none): the inode alone does not, as a
// file system may hand a freed inode straight to the next server's socket.
std::string socketOf(const std::string& display) {
    struct stat st {};
    const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
    if (::stat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_ino) + "@" + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec);
}

TEST(Session, EndsItsServerAndWindowManagerAndRemovesItsFiles) {
    pid_t server = 0;
    pid_t windowManager = 0;
    std::string display;
    std::filesystem::path dir;
    std::string socket;
    {
        XSession session;
        server = session.serverPid();
        windowManager = session.windowManagerPid().value_or(0);
        display = session.display();
        dir = session.dir();
        socket = socketOf(display);
        ASSERT_TRUE(alive(server) && alive(windowManager) && !socket.empty());
    }
    EXPECT_FALSE(alive(server));
    EXPECT_FALSE(alive(windowManager));
    EXPECT_FALSE(std::filesystem::exists(dir));
    // A server stopped properly removes its socket. The display may be another test's by now,
    // so only our socket's inode counts.
    EXPECT_NE(socketOf(display), socket) << "stale socket of " << display;
}

// Wayland compositors start their Xwayland on one of the first 33 display numbers (wlroots
// looks no further), which dozens of sessions at once would otherwise fill.
TEST(Session, LeavesTheDisplayNumbersAnXwaylandLooksForFree) {
    XSessionOptions options;
    options.windowManager = false;
    const XSession first(options);
    const XSession second(options);
    for (const XSession* s : {&first, &second})
        EXPECT_GT(std::stoi(s->display().substr(1)), 32) << s->display();
    EXPECT_NE(first.display(), second.display());
}

TEST(Session, ReportsWhyTheServerDidNotStart) {
    XSessionOptions options;
    options.extraXvfbArgs = {"-no-such-option"};
    try {
        XSession session(options);
        FAIL() << "started anyway";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("-no-such-option"), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------------------------------------
// Windows and input, against a real window manager

constexpr uint32_t kProbeColour = 0x3c9a5e;

struct Framed {
    xcb_window_t window;
    Rect client;
    Rect frame;
    std::vector<uint32_t> extents; // left, right, top, bottom
};

// Waits until openbox has framed and shown the probe.
Framed waitFramed(const XSession& session, const ProbeWindow& probe) {
    xcb_connection_t* c = session.connection();
    const auto found = waitForClient(c, "harness-probe");
    EXPECT_EQ(found, probe.window());
    const xcb_window_t w = probe.window();
    EXPECT_TRUE(waitUntil(
        [&] {
            return topLevelOf(c, w) != w && isViewable(c, w) &&
                   cardinalProperty(c, w, "_NET_FRAME_EXTENTS").size() == 4;
        },
        kPatience));
    return {w, clientRect(c, w), frameRect(c, w), cardinalProperty(c, w, "_NET_FRAME_EXTENTS")};
}

std::size_t countColour(const Image& image, uint32_t rgb) {
    return static_cast<std::size_t>(std::count(image.pixels.begin(), image.pixels.end(), rgb));
}

Rect grown(const Rect& r, int by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

TEST(Windows, ProbeIsFramedAndItsGeometryMatchesTheScreen) {
    XSession session;
    xcb_connection_t* c = session.connection();
    ProbeWindow probe(session, "harness-probe", {200, 150, 300, 200}, kProbeColour);
    const Framed f = waitFramed(session, probe);
    ASSERT_EQ(f.extents.size(), 4u);

    EXPECT_EQ((Point{f.client.width, f.client.height}), (Point{300, 200}));
    EXPECT_TRUE(f.frame.contains(f.client)) << f.frame << " vs " << f.client;
    EXPECT_EQ(f.client.x - f.frame.x, static_cast<int>(f.extents[0]));
    EXPECT_EQ(f.frame.right() - f.client.right(), static_cast<int>(f.extents[1]));
    EXPECT_EQ(f.client.y - f.frame.y, static_cast<int>(f.extents[2]));
    EXPECT_EQ(f.frame.bottom() - f.client.bottom(), static_cast<int>(f.extents[3]));
    EXPECT_GT(f.extents[2], 0u) << "no caption to drag";
    const auto actions = atomProperty(c, f.window, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_NE(std::find(actions.begin(), actions.end(), "_NET_WM_ACTION_MOVE"), actions.end());

    // The probe's colour fills exactly clientRect: not a pixel of it in the ring around it.
    const Image around = readRoot(c, grown(f.client, 1));
    EXPECT_EQ(countColour(around, kProbeColour),
              static_cast<std::size_t>(f.client.width * f.client.height));
}

TEST(Windows, DraggingTheCaptionMovesTheWindowByTheDrag) {
    XSession session;
    xcb_connection_t* c = session.connection();
    ProbeWindow probe(session, "harness-probe", {200, 150, 300, 200}, kProbeColour);
    const Framed before = waitFramed(session, probe);
    ASSERT_EQ(before.extents.size(), 4u);

    const Point caption{before.frame.center().x,
                        before.frame.y + static_cast<int>(before.extents[2]) / 2};
    const Point delta{110, 70};
    drag(session, caption, caption + delta);
    const Point expected = before.frame.topLeft() + delta;
    EXPECT_TRUE(
        waitUntil([&] { return frameRect(c, probe.window()).topLeft() == expected; }, kPatience))
        << "frame went to " << frameRect(c, probe.window()) << ", expected at " << expected;
    const Rect client = clientRect(c, probe.window());
    EXPECT_EQ(client.topLeft(), before.client.topLeft() + delta);

    // What the window uncovered is the pattern again, and the window shows where it went.
    const Rect uncovered{before.client.x, before.client.y, delta.x - 2, before.client.height};
    Comparison cmp;
    EXPECT_TRUE(waitUntil(
        [&] { return (cmp = compare(readRoot(c, uncovered), patternPixel)).matches(); }, kPatience))
        << cmp.describe();
    EXPECT_EQ(countColour(readRoot(c, client), kProbeColour),
              static_cast<std::size_t>(client.width * client.height));
}

TEST(Windows, KeyComboReachesTheWindowManager) {
    XSession session;
    xcb_connection_t* c = session.connection();
    ProbeWindow probe(session, "harness-probe", {300, 300, 200, 120}, kProbeColour);
    waitFramed(session, probe);
    const auto active = [&] {
        const auto w = cardinalProperty(c, session.root(), "_NET_ACTIVE_WINDOW");
        return w.empty() ? XCB_NONE : w.front();
    };
    click(session, clientRect(c, probe.window()).center());
    ASSERT_TRUE(waitUntil([&] { return active() == probe.window(); }, kPatience));
    // openbox's stock binding: alt+F4 closes the focused window (the probe cannot be asked, so
    // it is disconnected).
    key(session, "alt+F4");
    EXPECT_TRUE(waitUntil([&] { return !findClient(c, "harness-probe"); }, kPatience));
}

// ---------------------------------------------------------------------------------------------
// Processes

struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    Environment env;
    int exitCode;
    std::string out;
    std::string err;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class Command : public testing::TestWithParam<CommandCase> {};

TEST_P(Command, ReportsExitAndOutput) {
    const CommandCase& param = GetParam();
    const CommandResult result = run(param.args, kPatience, param.env);
    EXPECT_EQ(result.exitCode, param.exitCode);
    EXPECT_EQ(result.out, param.out);
    EXPECT_EQ(result.err, param.err);
}

INSTANTIATE_TEST_SUITE_P(
    Harness, Command,
    testing::Values(
        CommandCase{"exitCode", {"sh", "-c", "exit 3"}, {}, 3, "", ""},
        CommandCase{"signal", {"sh", "-c", "kill -TERM $$"}, {}, killedBy(SIGTERM), "", ""},
        CommandCase{"bothStreams", {"sh", "-c", "echo out; echo err >&2"}, {}, 0, "out\n", "err\n"},
        // A tool that reads stdin must see end of file at once, not hang on the terminal.
        CommandCase{"stdinIsEmpty", {"cat"}, {}, 0, "", ""},
        CommandCase{"environment",
                    {"sh", "-c", "echo \"$HARNESS_VALUE\""},
                    {{"HARNESS_VALUE", "a b"}},
                    0,
                    "a b\n",
                    ""}),
    caseName<CommandCase>);

TEST(Process, ThrowsForAProgramThatDoesNotExist) {
    EXPECT_THROW(Process({"quorvel-e2e-no-such-program"}), std::runtime_error);
}

TEST(Process, DestructorKillsTheWholeGroup) {
    pid_t grandchild = 0;
    {
        Process p({"sh", "-c", "sleep 300 & echo $!; wait"});
        ASSERT_TRUE(
            waitUntil([&] { return p.stdoutText().find('\n') != std::string::npos; }, kPatience));
        grandchild = std::stoi(p.stdoutText());
        EXPECT_FALSE(p.waitExit(20ms)) << "exited early: " << p.stderrText();
        ASSERT_TRUE(alive(grandchild));
    }
    EXPECT_TRUE(waitUntil([&] { return !alive(grandchild); }, kPatience));
}

// Until it is reaped, an ended child keeps its pid: no process started meanwhile is given it.
TEST(Process, WaitEndedLeavesTheEndedChildHoldingItsPid) {
    Process p({"sh", "-c", "exit 3"});
    ASSERT_TRUE(p.waitEnded(kPatience));
    std::ifstream stat("/proc/" + std::to_string(p.pid()) + "/stat");
    std::string pid, name, state;
    ASSERT_TRUE(stat >> pid >> name >> state) << "the pid is free: the child was reaped";
    EXPECT_EQ(state, "Z");
    EXPECT_EQ(p.waitExit(kPatience), 3);
}

} // namespace
} // namespace quorvel::e2e
