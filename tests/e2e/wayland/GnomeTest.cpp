// The real program on a headless GNOME Wayland desktop (mutter with its Xwayland,
// the ScreenCast portal, PipeWire), started by gnome-session.sh around this test.
// The magnifier runs under Xwayland, whose root cannot be read: every pixel it
// shows came through the portal's streams.

#include "WaylandDesktop.h"

#include "harness/Process.h"
#include "harness/RootPattern.h"
#include "harness/Wait.h"
#include "harness/Windows.h"

#include <gtest/gtest.h>

#include <QImage>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

using namespace quorvel::e2e;
using namespace quorvel::e2e::wayland;

namespace {

constexpr int kViewClientHeight = 299; // the main window's client area below its menus
constexpr int kShadow = 24;            // how far mutter's window shadows reach past a frame

Rect grown(Rect r, int by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The monitors gnome-session.sh asked mutter for, which places them left to right.
std::vector<Rect> monitorsOfSession() {
    std::vector<Rect> out;
    std::istringstream list(env("QUORVEL_WL_MONITORS"));
    int left = 0;
    for (std::string size; std::getline(list, size, ',');) {
        const auto cross = size.find('x');
        const int w = std::stoi(size.substr(0, cross));
        const int h = std::stoi(size.substr(cross + 1));
        out.push_back({left, 0, w, h});
        left += w;
    }
    return out;
}

std::string newUuid() {
    std::ifstream in("/proc/sys/kernel/random/uuid");
    std::string s;
    std::getline(in, s);
    return s;
}

void tool(std::vector<std::string> args) {
    const CommandResult r = run(args, kPatience);
    if (!r.ok()) throw std::runtime_error(args[0] + " failed: " + r.err);
}

class Gnome : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(env("QUORVEL_WL_SEED").empty()) << "run through gnome-session.sh";
        x = connectTo(env("DISPLAY"));
        monitors = monitorsOfSession();
        for (const Rect& m : monitors)
            patterns.push_back(std::make_unique<PatternWindow>(x.get(), m));
    }

    // Starts the program the way a returning user's start goes: the portal already
    // holds the answer to its question under the token the program has stored.
    void startWithStoredChoice() {
        const std::string token = newUuid();
        tool({env("QUORVEL_WL_SEED"), token, std::to_string(monitors.size())});
        const auto dir = std::filesystem::path(env("XDG_CONFIG_HOME")) / "quorvel";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "restore-token") << token << "\n";
        start({});
    }

    void start(const Environment& extra) {
        Environment all{{"QT_QPA_PLATFORM", "xcb"}};
        all.insert(extra.begin(), extra.end());
        program.emplace(std::vector<std::string>{QUORVEL_BINARY}, all);
        const auto mainWindow = waitForClient(x.get(), "Quorvel", 30s);
        const auto lensWindow = waitForClient(x.get(), " Quorvel", 5s);
        ASSERT_TRUE(mainWindow && lensWindow) << program->stderrText();
        main = *mainWindow;
        lens = *lensWindow;
        ASSERT_TRUE(waitUntil([&] { return isViewable(x.get(), main) && isViewable(x.get(), lens); },
                              kPatience));
        menuHeight = clientRect(x.get(), main).height - kViewClientHeight;
    }

    void TearDown() override {
        if (program && program->running()) program->terminate(5s);
    }

    Rect view() const {
        const Rect c = clientRect(x.get(), main);
        const Rect outer = outerOf(main);
        const int menu = menuHeight;
        return {c.x, c.y + menu, std::min(outer.width - 8, c.width),
                std::min(outer.height - 47, c.height - menu)};
    }

    // One pixel beyond the lens's outer lower-right corner, the outer rectangle
    // being the client and the frame the compositor reports around it (mutter's
    // frame window is larger: it holds invisible resize borders too).
    Rect outerOf(xcb_window_t w) const {
        const Rect c = clientRect(x.get(), w);
        const auto e = cardinalProperty(x.get(), w, "_NET_FRAME_EXTENTS");
        if (e.size() != 4) return frameRect(x.get(), w);
        return {c.x - int(e[0]), c.y - int(e[2]), c.width + int(e[0] + e[1]),
                c.height + int(e[2] + e[3])};
    }

    Point blockOrigin() const {
        const Rect f = outerOf(lens);
        return {f.right(), f.bottom()};
    }

    // The view against the pattern, each pixel doubled from the block beyond the
    // lens; black where the block is on no monitor. mutter draws soft shadows past the program's own windows: what the
    // view shows there is the screen as a person sees it, but not the pattern, so
    // those few pixels are left out.
    Comparison compareView() const {
        const Rect v = view();
        const Point o = blockOrigin();
        const auto source = [&](int rx, int ry) {
            return Point{o.x + (rx - v.x) / 2, o.y + (ry - v.y) / 2};
        };
        const auto expected = [&](int rx, int ry) {
            const Point p = source(rx, ry);
            return onAMonitor(p) ? patternPixel(p.x, p.y) : 0u;
        };
        Image shown = readWindow(x.get(), main, v);
        const Rect shadows[] = {grown(outerOf(lens), kShadow), grown(outerOf(main), kShadow)};
        for (int ry = v.y; ry < v.bottom(); ++ry)
            for (int rx = v.x; rx < v.right(); ++rx) {
                const Point p = source(rx, ry);
                for (const Rect& r : shadows)
                    if (r.contains(p))
                        shown.pixels[std::size_t((ry - v.y) * v.width + (rx - v.x))] =
                            expected(rx, ry);
            }
        return compare(shown, expected);
    }

    // Waits, with a bound, for the view to show the block as it stands now.
    Comparison waitForExactView() const {
        Comparison last;
        waitUntil(
            [&] {
                last = compareView();
                return last.matches();
            },
            kPatience);
        return last;
    }

    bool onAMonitor(Point p) const {
        for (const Rect& m : monitors)
            if (m.contains(p)) return true;
        return false;
    }

    Connection x;
    std::vector<Rect> monitors;
    std::vector<std::unique_ptr<PatternWindow>> patterns;
    std::optional<Process> program;
    xcb_window_t main = 0;
    xcb_window_t lens = 0;
    int menuHeight = 0;
};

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
    ASSERT_TRUE(waitForExactView().matches());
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
    ASSERT_TRUE(waitForExactView().matches());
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
    ASSERT_TRUE(waitForExactView().matches());
    tool({"xdotool", "windowactivate", "--sync", std::to_string(main)});
    tool({"xdotool", "key", "--window", std::to_string(main), "alt+e"});
    tool({"xdotool", "key", "c"});
    QImage pasted;
    ASSERT_TRUE(waitUntil(
        [&] {
            const CommandResult r =
                run({"xclip", "-selection", "clipboard", "-o", "-t", "image/png"}, kPatience);
            pasted = QImage::fromData(reinterpret_cast<const uchar*>(r.out.data()),
                                      int(r.out.size()), "PNG");
            return !pasted.isNull();
        },
        kPatience))
        << "no picture on the clipboard";
    // the picture is the whole view, also the part below the client area's edge
    const Rect v = view();
    ASSERT_EQ(pasted.width(), outerOf(main).width - 8);
    ASSERT_EQ(pasted.height(), outerOf(main).height - 47);
    const Comparison c = compare(readWindow(x.get(), main, v), [&](int rx, int ry) {
        return std::uint32_t(pasted.pixel(rx - v.x, ry - v.y)) & 0xFFFFFFu;
    });
    EXPECT_TRUE(c.matches()) << c.describe();
}

// The desktop's screen-sharing service going away ends the program's stream, as a
// restart of the desktop does; the program asks for a new session once, with the
// choice it kept, and magnifies on.
TEST_F(Gnome, WhenTheDesktopEndsTheStreamANewSessionIsAskedForAndTheViewGoesOn) {
    const std::string backend = env("QUORVEL_WL_PORTAL_BACKEND_PID");
    if (backend.empty()) GTEST_SKIP() << "the session tells no portal backend";
    startWithStoredChoice();
    ASSERT_TRUE(waitForExactView().matches());
    ASSERT_EQ(::kill(std::stoi(backend), SIGTERM), 0);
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

TEST_F(Gnome, WithoutAPortalOneMessageSaysSoAndTheProgramEndsWithCode1) {
    // a session bus with nobody on it: no portal answers
    const auto config = std::filesystem::path(env("XDG_RUNTIME_DIR")) / "config-without-portal";
    std::filesystem::create_directories(config);
    program.emplace(std::vector<std::string>{QUORVEL_BINARY},
                    Environment{{"QT_QPA_PLATFORM", "xcb"},
                                {"XDG_CONFIG_HOME", config.string()},
                                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
    const auto box = waitForClient(x.get(), "Quorvel", 30s);
    ASSERT_TRUE(box) << program->stderrText();
    EXPECT_FALSE(findClient(x.get(), " Quorvel")) << "the lens must not appear";
    ASSERT_TRUE(waitUntil([&] { return isViewable(x.get(), *box); }, kPatience));
    tool({"xdotool", "windowactivate", "--sync", std::to_string(*box)});
    tool({"xdotool", "key", "Return"});
    EXPECT_EQ(program->waitExit(kPatience), 1);
    EXPECT_NE(program->stderrText().find("ScreenCast"), std::string::npos) << program->stderrText();
    EXPECT_TRUE(std::filesystem::is_empty(config)) << "nothing is written";
}
