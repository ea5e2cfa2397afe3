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

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace quorvel::e2e;
using namespace quorvel::e2e::wayland;

namespace {

constexpr int kViewClientHeight = 299; // the main window's client area below its menus

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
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

// Button 1 held from `from` to `to` in steps, as from a person's hand.
void drag(Point from, Point to) {
    tool({"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1"});
    for (int i = 1; i <= 10; ++i)
        tool({"xdotool", "mousemove", std::to_string(from.x + (to.x - from.x) * i / 10),
              std::to_string(from.y + (to.y - from.y) * i / 10)});
    tool({"xdotool", "mouseup", "1"});
}

class Gnome : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(env("QUORVEL_WL_SEED").empty()) << "run through gnome-session.sh";
        x = connectTo(env("DISPLAY"));
        const xcb_screen_t* s = firstScreen(x.get());
        screen = {0, 0, s->width_in_pixels, s->height_in_pixels};
        pattern.emplace(x.get(), screen);
    }

    // Starts the program the way a returning user's start goes: the portal already
    // holds the answer to its question under the token the program has stored.
    void startWithStoredChoice() {
        const std::string token = newUuid();
        tool({env("QUORVEL_WL_SEED"), token});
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
    }

    void TearDown() override {
        if (program && program->running()) program->terminate(5s);
    }

    Rect view() const {
        const Rect c = clientRect(x.get(), main);
        const Rect outer = outerOf(main);
        const int menu = c.height - kViewClientHeight;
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
    // lens; black where the block leaves the screen.
    Comparison compareView() const {
        const Rect v = view();
        const Point o = blockOrigin();
        return compare(readWindow(x.get(), main, v), [&](int rx, int ry) {
            const int sx = o.x + (rx - v.x) / 2;
            const int sy = o.y + (ry - v.y) / 2;
            const bool on = sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height;
            return on ? patternPixel(sx, sy) : 0u;
        });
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

    Point captionOf(xcb_window_t w) const {
        const Rect frame = frameRect(x.get(), w);
        const Rect client = clientRect(x.get(), w);
        return {frame.x + frame.width / 2, frame.y + (client.y - frame.y) / 2};
    }

    Connection x;
    Rect screen;
    std::optional<PatternWindow> pattern;
    std::optional<Process> program;
    xcb_window_t main = 0;
    xcb_window_t lens = 0;
};

} // namespace

TEST_F(Gnome, TheFirstViewIsTheBlockBeyondTheLensDoubledExactly) {
    startWithStoredChoice();
    const Comparison c = waitForExactView();
    EXPECT_TRUE(c.matches()) << c.describe() << "\n" << program->stderrText();
}

TEST_F(Gnome, ADragOfTheLensByItsCaptionShowsTheNewBlockExactly) {
    startWithStoredChoice();
    ASSERT_TRUE(waitForExactView().matches());
    const Point before = blockOrigin();
    const Point grab = captionOf(lens);
    drag(grab, {grab.x + 240, grab.y + 180});
    ASSERT_TRUE(waitUntil([&] { return blockOrigin().x > before.x + 100; }, kPatience))
        << "the compositor did not move the lens";
    const Comparison c = waitForExactView();
    EXPECT_TRUE(c.matches()) << c.describe();
}

TEST_F(Gnome, AChangeOnTheScreenUnderTheLensReachesTheView) {
    startWithStoredChoice();
    ASSERT_TRUE(waitForExactView().matches());
    pattern->paint(7); // every pixel of the desktop changes colour
    const Rect v = view();
    const Point o = blockOrigin();
    const bool shown = waitUntil(
        [&] {
            return compare(readWindow(x.get(), main, v), [&](int rx, int ry) {
                       return patternPixel(o.x + (rx - v.x) / 2 + 7, o.y + (ry - v.y) / 2);
                   }).matches();
        },
        kPatience);
    EXPECT_TRUE(shown);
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
