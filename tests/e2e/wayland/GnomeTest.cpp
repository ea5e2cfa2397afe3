// The real program on a headless GNOME Wayland desktop (mutter with its Xwayland,
// the ScreenCast portal, PipeWire), started by gnome-session.sh around this test;
// the Kde tests on kwin_wayland's, started by kde-session.sh.
// The magnifier runs under Xwayland, whose root cannot be read: every pixel it
// shows came through the portal's streams.

#include "WaylandDesktop.h"

#include "harness/Process.h"
#include "harness/RootPattern.h"
#include "harness/Wait.h"
#include "harness/Windows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

using namespace quorvel::e2e;
using namespace quorvel::e2e::wayland;

namespace {

// The desktop session the test runs in (gnome-session.sh or kde-session.sh).
class WaylandSession : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(env("QUORVEL_WL_SEED").empty()) << "run through gnome-session.sh";
        x = connectTo(env("DISPLAY"));
        monitors = monitorsOfSession();
        // one window over every monitor: a window per monitor would cast its shadow
        // across the seam onto its neighbour (mutter shades even desktop windows'
        // edges), where the view rightly shows it
        Rect all = monitors.at(0);
        for (const Rect& m : monitors) {
            const int right = std::max(all.right(), m.right());
            const int bottom = std::max(all.bottom(), m.bottom());
            all = {std::min(all.x, m.x), std::min(all.y, m.y), 0, 0};
            all.width = right - all.x;
            all.height = bottom - all.y;
        }
        pattern = std::make_unique<PatternWindow>(x.get(), all);
    }

    // Starts the program the way a returning user's start goes: the portal already
    // holds the answer to its question under the token the program has stored.
    void startWithStoredChoice() {
        storeChoice(env("XDG_CONFIG_HOME"), monitors.size());
        program.emplace(std::vector<std::string>{QUORVEL_BINARY},
                        Environment{{"QT_QPA_PLATFORM", "xcb"}});
        const auto found = waitForMagnifier(x.get(), 30s);
        ASSERT_TRUE(found) << program->stderrText();
        magnifier = *found;
        main = found->main;
        lens = found->lens;
    }

    void TearDown() override {
        if (program && program->running()) program->terminate(5s);
    }

    Rect view() const { return viewOf(x.get(), magnifier); }
    Rect outerOf(xcb_window_t w) const { return wayland::outerOf(x.get(), w); }
    Point blockOrigin() const { return blockOriginOf(x.get(), magnifier); }

    // Waits, with a bound, for the view to show the block as it stands now.
    Comparison waitForExactView() const {
        return waitForMatch([&] { return compareView(x.get(), magnifier, monitors); }, kPatience);
    }

    Connection x;
    std::vector<Rect> monitors;
    std::unique_ptr<PatternWindow> pattern;
    std::optional<Process> program;
    Magnifier magnifier;
    xcb_window_t main = 0;
    xcb_window_t lens = 0;
};

using Gnome = WaylandSession;

} // namespace

TEST_F(Gnome, TheFirstViewIsTheBlockBeyondTheLensDoubledExactly) {
    startWithStoredChoice();
    const Comparison c = waitForExactView();
    EXPECT_TRUE(c.matches()) << c.describe() << "\n" << program->stderrText();
}

// mutter takes pointer input from its own seat only: XTest presses inside Xwayland
// never reach its frames, so the lens is moved, and the main window sized, by the
// requests a window manager honours, and the compositor makes the new frames.
TEST_F(Gnome, AMovedLensShowsTheNewBlockExactly) {
    startWithStoredChoice();
    const Comparison first = waitForExactView();
    ASSERT_TRUE(first.matches()) << first.describe() << "\n" << program->stderrText();
    for (const Point to : {Point{700, 300}, Point{1000, 500}, Point{640, 120}}) {
        const Point before = blockOrigin();
        tool({"xdotool", "windowmove", std::to_string(lens), std::to_string(to.x),
              std::to_string(to.y)});
        ASSERT_TRUE(waitUntil([&] { return blockOrigin() != before; }, kPatience))
            << "the compositor did not move the lens";
        const Comparison c = waitForExactView();
        EXPECT_TRUE(c.matches()) << "lens at " << to.x << "," << to.y << ": " << c.describe();
    }
}

TEST_F(Gnome, AResizedMainWindowShowsTheLargerBlockExactly) {
    startWithStoredChoice();
    ASSERT_TRUE(matched(waitForExactView(), *program));
    const Rect was = clientRect(x.get(), main);
    tool({"xdotool", "windowsize", std::to_string(main), "520", "420"});
    ASSERT_TRUE(waitUntil([&] { return clientRect(x.get(), main).width > was.width; }, kPatience));
    const Comparison c = waitForExactView();
    EXPECT_TRUE(c.matches()) << c.describe();
    EXPECT_GT(view().width, 400);
}

TEST_F(Gnome, ABlockAcrossTwoMonitorsIsExactOnBothAndBlackOnNeither) {
    if (monitors.size() < 2) GTEST_SKIP() << "a session with one monitor";
    startWithStoredChoice();
    ASSERT_TRUE(matched(waitForExactView(), *program));
    // the block starts on the first monitor and runs past the seam and below the
    // second, shorter one
    const Rect seam{monitors[1].x, 0, 0, 0};
    const Rect lensNow = outerOf(lens);
    tool({"xdotool", "windowmove", std::to_string(lens),
          std::to_string(seam.x - 80 - lensNow.width), std::to_string(monitors[1].bottom() - 60 - lensNow.height)});
    ASSERT_TRUE(waitUntil([&] { return blockOrigin().x > seam.x - 200; }, kPatience));
    const Point o = blockOrigin();
    ASSERT_LT(o.x, seam.x);
    ASSERT_GT(o.x + view().width / 2, seam.x) << "the block must cross the seam";
    ASSERT_GT(o.y + view().height / 2, monitors[1].bottom()) << "and leave the second monitor";
    const Comparison c = waitForExactView();
    EXPECT_TRUE(c.matches()) << c.describe();
}

TEST_F(Gnome, CopyPutsTheViewOnTheClipboardPixelForPixel) {
    startWithStoredChoice();
    ASSERT_TRUE(matched(waitForExactView(), *program));
    tool({"xdotool", "windowactivate", "--sync", std::to_string(main)});
    tool({"xdotool", "key", "--window", std::to_string(main), "alt+e"});
    tool({"xdotool", "key", "c"});
    const QImage pasted = waitForClipboardPng(kPatience);
    ASSERT_FALSE(pasted.isNull()) << "no picture on the clipboard";
    // the picture is the whole view, also the part below the client area's edge
    const Rect v = view();
    ASSERT_EQ(pasted.width(), outerOf(main).width - 8);
    ASSERT_EQ(pasted.height(), outerOf(main).height - 47);
    const Comparison c = compareViewWith(x.get(), main, v, pasted);
    EXPECT_TRUE(c.matches()) << c.describe();
}

// The desktop's screen-sharing service going away ends the program's stream, as a
// restart of the desktop does; once the service is back the program asks for a new
// session once, with the choice it kept, and magnifies on.
TEST_F(Gnome, WhenTheDesktopEndsTheStreamANewSessionIsAskedForAndTheViewGoesOn) {
    const std::string backend = env("QUORVEL_WL_PORTAL_BACKEND_PID");
    if (backend.empty()) GTEST_SKIP() << "the session tells no portal backend";
    startWithStoredChoice();
    ASSERT_TRUE(matched(waitForExactView(), *program));
    ASSERT_TRUE(restartPortalBackend(std::stoi(backend), kPatience))
        << "the portal's backend did not come back";
    for (const Point to : {Point{700, 300}, Point{900, 420}}) {
        const Point before = blockOrigin();
        tool({"xdotool", "windowmove", std::to_string(lens), std::to_string(to.x),
              std::to_string(to.y)});
        ASSERT_TRUE(waitUntil([&] { return blockOrigin() != before; }, kPatience));
        const Comparison c = waitForExactView();
        EXPECT_TRUE(c.matches()) << "lens at " << to.x << "," << to.y << ": " << c.describe()
                                 << program->stderrText();
    }
    EXPECT_TRUE(program->running()) << program->stderrText();
}

// Starts that cannot magnify, each in a session of its own where the test breaks
// the desktop first (run by their own ctest entries: the session is not usable
// afterwards). The user is told once, the program ends with code 1 and leaves
// nothing behind but the restore token it was given.
class FailedStart : public WaylandSession {
protected:
    // The program with its own empty config and data folders, so what it writes
    // shows; with the stored choice when `withToken`.
    void startBroken(bool withToken, Environment extra = {}) {
        const auto base = std::filesystem::path(env("XDG_RUNTIME_DIR")) /
                          testing::UnitTest::GetInstance()->current_test_info()->name();
        config = base / "config";
        data = base / "data";
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(data);
        if (withToken) storeChoice(config.string(), monitors.size());
        extra.insert({{"QT_QPA_PLATFORM", "xcb"},
                      {"XDG_CONFIG_HOME", config.string()},
                      {"XDG_DATA_HOME", data.string()}});
        program.emplace(std::vector<std::string>{QUORVEL_BINARY}, extra);
    }

    // One message box (the main window never appears, so it is the one window
    // titled "Quorvel", and a dialog), no lens; stderr names the cause as the box
    // does; the box's button ends the program with code 1.
    void expectOneMessageThenExit1(const std::string& cause) {
        const auto box = waitForClient(x.get(), "Quorvel", 30s);
        ASSERT_TRUE(box) << program->stderrText();
        ASSERT_TRUE(waitUntil([&] { return isViewable(x.get(), *box); }, kPatience));
        const auto type = atomProperty(x.get(), *box, "_NET_WM_WINDOW_TYPE");
        EXPECT_NE(std::find(type.begin(), type.end(), "_NET_WM_WINDOW_TYPE_DIALOG"), type.end())
            << "the one window is the message box";
        EXPECT_FALSE(findClient(x.get(), " Quorvel")) << "the lens must not appear";
        EXPECT_NE(program->stderrText().find(cause), std::string::npos) << program->stderrText();
        tool({"xdotool", "windowactivate", "--sync", std::to_string(*box)});
        tool({"xdotool", "key", "Return"});
        EXPECT_EQ(program->waitExit(kPatience), 1) << program->stderrText();
    }

    // What the program left in its folders, as paths below them.
    std::vector<std::string> written() const {
        std::vector<std::string> out;
        for (const auto& root : {config, data})
            for (const auto& e : std::filesystem::recursive_directory_iterator(root))
                if (!e.is_directory())
                    out.push_back(std::filesystem::relative(e.path(), root.parent_path()).string());
        return out;
    }

    std::filesystem::path config;
    std::filesystem::path data;
};

using GnomeFailure = FailedStart;
using Kde = FailedStart;

void endProcess(const char* variable) {
    const std::string pid = env(variable);
    ASSERT_FALSE(pid.empty()) << variable << " is not set by the session";
    ASSERT_EQ(::kill(std::stoi(pid), SIGTERM), 0);
    ASSERT_TRUE(waitUntil([&] { return ::kill(std::stoi(pid), 0) != 0; }, kPatience));
}

TEST_F(GnomeFailure, WithoutAPortalOneMessageSaysSoAndTheProgramEndsWithCode1) {
    // a session bus with nobody on it: no portal answers
    startBroken(false, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
    expectOneMessageThenExit1("No screen-sharing portal was found");
    EXPECT_NE(program->stderrText().find("ScreenCast"), std::string::npos) << program->stderrText();
    EXPECT_TRUE(written().empty()) << "nothing is written";
}

// With the daemon gone the desktop would never answer the portal's Start; the
// program finds out first and says what to install.
TEST_F(GnomeFailure, WithoutPipeWireOneMessageSaysSoAndTheProgramEndsWithCode1) {
    endProcess("QUORVEL_WL_PIPEWIRE_PID");
    startBroken(true);
    expectOneMessageThenExit1("Cannot connect to PipeWire");
    EXPECT_EQ(written(), std::vector<std::string>{"config/quorvel/restore-token"});
}

// Without the session manager nothing links the program's streams to the
// compositor's: the portal shares the screen, but no picture ever comes.
TEST_F(GnomeFailure, WhenNoPictureComesOneMessageSaysSoAndTheProgramEndsWithCode1) {
    endProcess("QUORVEL_WL_WIREPLUMBER_PID");
    startBroken(true);
    expectOneMessageThenExit1("No picture of the screen arrives");
    const auto files = written();
    ASSERT_EQ(files, std::vector<std::string>{"config/quorvel/restore-token"});
    const auto mode = std::filesystem::status(config / "quorvel" / "restore-token").permissions();
    EXPECT_EQ(mode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the desktop's new token, this user's only";
}

// A first start: no token, so the desktop asks which screen to share. The program
// waits for the answer without a window of its own; the user's Escape in the
// desktop's dialog is a refusal, told as such.
TEST_F(GnomeFailure, WhenTheUserRefusesInTheDesktopsDialogOneMessageSaysSo) {
    startBroken(false);
    const auto asking = [] {
        const CommandResult r =
            run({"gdbus", "introspect", "--session", "--dest", "org.freedesktop.portal.Desktop",
                 "--object-path", "/org/freedesktop/portal/desktop/request", "--recurse"},
                kPatience);
        return r.out.find("quorvel3") != std::string::npos; // the Start request, pending
    };
    ASSERT_TRUE(waitUntil(asking, 30s)) << program->stderrText();
    EXPECT_TRUE(program->running());
    EXPECT_FALSE(findClient(x.get(), "Quorvel")) << "nothing shows before the answer";
    EXPECT_FALSE(findClient(x.get(), " Quorvel"));
    RemoteKeyboard keyboard;
    constexpr unsigned kEscape = 0xff1b;
    // the dialog takes the focus when it has mapped; until then the key goes nowhere
    ASSERT_TRUE(waitUntil(
        [&] {
            keyboard.tap(kEscape);
            return waitUntil([&] { return findClient(x.get(), "Quorvel").has_value(); }, 300ms);
        },
        30s))
        << "the dialog did not take the Escape\n"
        << program->stderrText();
    expectOneMessageThenExit1("Sharing the screen was refused");
    EXPECT_TRUE(written().empty()) << "a refusal keeps no token";
}

// kwin_wayland runs headless here, and the portal shares its virtual output with
// the choice stored, but the output never signals a change: the stream reaches
// "streaming" and no frame comes. The program says so within its bound.
TEST_F(Kde, WithTheStoredChoiceSharingStartsButNoPictureComesAndOneMessageSaysSo) {
    startBroken(true);
    expectOneMessageThenExit1("No picture of the screen arrives");
    EXPECT_EQ(program->stderrText().find("refused"), std::string::npos)
        << "the portal took the stored choice: " << program->stderrText();
    EXPECT_EQ(written(), std::vector<std::string>{"config/quorvel/restore-token"});
}

// Without a stored choice KDE's portal asks in a dialog of its own; where that
// cannot be shown (no Plasma workspace here) the portal answers no, and the
// program tells it as the refusal it is.
TEST_F(Kde, WithoutAStoredChoiceTheDesktopsNoIsToldAsARefusal) {
    startBroken(false);
    expectOneMessageThenExit1("Sharing the screen was refused");
    EXPECT_TRUE(written().empty()) << "a refusal keeps no token";
}

int main(int argc, char** argv) {
    // the remote keyboard's bus connection wants an application object
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
