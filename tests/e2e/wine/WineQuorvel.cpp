#include "WineQuorvel.h"

#include "harness/Xcb.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace quorvel::e2e {

namespace {

constexpr int kViewClientHeight = 299; // the main window's client area below its menu bar

// The frame Wine counts around the X client window of a sizable captioned window (its
// GetWindowRect), whatever frame openbox draws: 4 pixels at the sides and the bottom,
// 23 at the top for the border and caption.
constexpr int kWineSideFrame = 4;
constexpr int kWineTopFrame = 23;

template <typename Visit> void forEachChild(xcb_connection_t* c, xcb_window_t w, Visit visit) {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        visit(children[i]);
}

// A window of the program's, or a frame around one.
bool isOurs(xcb_connection_t* c, xcb_window_t w, int depth = 0) {
    if (stringProperty(c, w, "WM_CLASS").find("quorvel.exe") != std::string::npos) return true;
    if (depth > 0) return false;
    bool found = false;
    forEachChild(c, w, [&](xcb_window_t child) { found = found || isOurs(c, child, depth + 1); });
    return found;
}

void collectTitled(xcb_connection_t* c, xcb_window_t w, const std::string& title,
                   std::vector<xcb_window_t>& found) {
    if (windowTitle(c, w) == title && isViewable(c, w)) found.push_back(w);
    forEachChild(c, w, [&](xcb_window_t child) { collectTitled(c, child, title, found); });
}

} // namespace

Environment WineQuorvel::wineEnv() {
    const char* prefix = std::getenv("WINEPREFIX");
    if (!prefix) throw std::runtime_error("WINEPREFIX is not set: run these through ctest");
    return {{"WINEPREFIX", prefix},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml="}};
}

WineQuorvel::WineQuorvel(WineOptions options) {
    // A Wine server left from an earlier program (a test without a display) would keep its
    // desktop process, which knows no X server: start from none.
    static_cast<void>(run({"wineserver", "-k"}, kPatience, wineEnv()));
    static_cast<void>(run({"wineserver", "-w"}, kPatience, wineEnv()));
    process.emplace(session.launch({"wine", options.exe.string()}, wineEnv()));
    const auto viewable = [&](const std::string& title, xcb_window_t& into) {
        const auto w = findClient(x(), title);
        if (!w || !isViewable(x(), *w)) return false;
        into = *w;
        return true;
    };
    // Wine's first start on a display brings up its own desktop process: allow for it.
    const bool up =
        waitUntil([&] { return viewable("Quorvel", main) && viewable(" Quorvel", lens); }, 60s);
    if (!up) throw std::runtime_error("the program's windows did not appear: " + output());
    if (!waitUntil([&] { return cardinalProperty(x(), main, "_NET_FRAME_EXTENTS").size() == 4; },
                   kPatience))
        throw std::runtime_error("openbox did not frame the main window");
    syncWindowManager(session);
    menuHeight_ = clientRect(x(), main).height - kViewClientHeight;
    // Wine asks the manager to activate the main window as it shows; until that has
    // landed, a minimise can be undone by it, as no person is quick enough to see.
    if (!waitUntil(
            [&] {
                const auto active = cardinalProperty(x(), session.root(), "_NET_ACTIVE_WINDOW");
                return active.size() == 1 && active[0] == main;
            },
            kPatience))
        throw std::runtime_error("the main window never became active");
    syncWindowManager(session);
    if (!waitUntil([&] { return lensPinkArea().width > 0; }, kPatience))
        throw std::runtime_error("the lens was never painted");
}

WineQuorvel::~WineQuorvel() {
    if (process && process->running()) process->terminate(5s);
    // Wine's desktop process and services belong to this display: end them, so the
    // next test's program starts its own on its own display.
    static_cast<void>(run({"wineserver", "-k"}, kPatience, wineEnv()));
    static_cast<void>(run({"wineserver", "-w"}, kPatience, wineEnv()));
}

Rect WineQuorvel::lensPinkArea() const {
    const Rect outer = lensOuter();
    if (!session.screenRect().contains(outer)) return {}; // not (yet) where a person sees it
    const Image image = readRoot(x(), outer);
    int left = outer.right(), top = outer.bottom(), right = outer.x, bottom = outer.y;
    for (int y = outer.y; y < outer.bottom(); ++y)
        for (int xx = outer.x; xx < outer.right(); ++xx)
            if (image.atRoot(xx, y) == kLensPink) {
                left = std::min(left, xx);
                top = std::min(top, y);
                right = std::max(right, xx + 1);
                bottom = std::max(bottom, y + 1);
            }
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

Rect WineQuorvel::centralArea() const {
    const Rect c = clientRect(x(), main); // Wine draws the menu bar inside it
    return {c.x, c.y + menuHeight_, c.width, c.height - menuHeight_};
}

Rect WineQuorvel::outerOf(xcb_window_t w) const {
    const Rect c = clientRect(x(), w);
    return {c.x - kWineSideFrame, c.y - kWineTopFrame, c.width + 2 * kWineSideFrame,
            c.height + kWineTopFrame + kWineSideFrame};
}

Rect WineQuorvel::viewArea() const {
    const Rect outer = outerOf(main);
    const Rect central = centralArea();
    return {central.x, central.y, outer.width - 8, outer.height - 47};
}

Rect WineQuorvel::visibleView() const {
    const Rect view = viewArea();
    const Rect central = centralArea();
    return {view.x, view.y, std::min(view.width, central.width),
            std::min(view.height, central.height)};
}

Point WineQuorvel::blockOrigin() const {
    const Rect f = lensOuter();
    return {f.right(), f.bottom()};
}

uint32_t WineQuorvel::expectedView(Point origin, int column, int row) const {
    const int sx = origin.x + column / 2;
    const int sy = origin.y + row / 2;
    const bool onScreen = sx >= 0 && sy >= 0 && sx < session.screenRect().width &&
                          sy < session.screenRect().height;
    return onScreen ? patternPixel(sx, sy) : 0u;
}

Comparison WineQuorvel::compareView(Point origin) const {
    const Rect view = visibleView();
    // Wine maps a window it brings back from its minimised place a moment before it moves it
    // back onto the screen
    if (view.width <= 0 || view.height <= 0 || !isViewable(x(), main) ||
        !session.screenRect().contains(view)) {
        Comparison none;
        none.mismatches = 1; // no view on the screen to compare
        return none;
    }
    return compare(readRoot(x(), view), [&](int rx, int ry) {
        return expectedView(origin, rx - view.x, ry - view.y);
    });
}

Comparison WineQuorvel::waitForViewOfBlock(std::chrono::milliseconds bound) const {
    return waitForMatch([&] { return compareView(blockOrigin()); }, bound);
}

Point WineQuorvel::lensCaption() const {
    const Rect outer = lensOuter();
    const Rect pink = lensPinkArea();
    return {outer.x + outer.width / 2, outer.y + (pink.y - outer.y) / 2};
}

Point WineQuorvel::mainCaption() const {
    const Rect frame = mainFrame();
    const Rect client = clientRect(x(), main);
    return {frame.x + frame.width / 2, frame.y + (client.y - frame.y) / 2};
}

void WineQuorvel::activate(xcb_window_t w) const {
    // A window that Wine keeps disabled (behind a modal box) does not take the focus,
    // so the activation is asked for without waiting on it.
    static_cast<void>(session.run({"xdotool", "windowactivate", std::to_string(w)}));
    syncWindowManager(session);
}

int WineQuorvel::viewableTopLevels() const {
    return int(viewableTopLevelWindows().size());
}

std::vector<xcb_window_t> WineQuorvel::viewableTopLevelWindows() const {
    std::vector<xcb_window_t> found;
    forEachChild(x(), session.root(), [&](xcb_window_t w) {
        if (isViewable(x(), w) && isOurs(x(), w)) found.push_back(w);
    });
    return found;
}

std::vector<xcb_window_t> WineQuorvel::viewableTitled(const std::string& title) const {
    std::vector<xcb_window_t> found;
    collectTitled(x(), session.root(), title, found);
    return found;
}

std::string WineQuorvel::output() const {
    return process ? process->stderrText() + process->stdoutText() : std::string();
}

} // namespace quorvel::e2e
