#include "RunningQuorvel.h"

#include "harness/Xcb.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace quorvel::e2e {

namespace {

std::vector<std::string> argsOf(const std::filesystem::path& binary) {
    return {binary.string()};
}

} // namespace

std::optional<std::string> expectedDifferenceHere() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return std::nullopt;
    return expectedDifference(std::string(test->test_suite_name()) + "." + test->name());
}

Expectation doubledBlock(const Rect& view, Point origin, const Rect& screen,
                         const PixelFormat& format) {
    return [=](int rx, int ry) {
        const Point source{origin.x + (rx - view.x) / 2, origin.y + (ry - view.y) / 2};
        return screen.contains(source) ? format.quantised(patternPixel(source.x, source.y)) : 0u;
    };
}

Rect unframedView(xcb_connection_t* c, xcb_window_t main) {
    const Rect client = clientRect(c, main);
    const int menu = client.height - kViewClientHeight;
    return {client.x, client.y + menu, client.width - 8,
            std::min(client.height - 47, kViewClientHeight)};
}

Rect currentScreen(xcb_connection_t* c) {
    return clientRect(c, rootOf(c));
}

RunningQuorvel::RunningQuorvel(RunOptions options) : session(options.session) {
    if (expectedDifferenceHere()) return;
    Environment env = options.env;
    std::vector<std::string> args = argsOf(options.binary);
    if (!options.workingDirectory.empty())
        args = {"/bin/sh", "-c", "cd \"$0\" && exec \"$1\"", options.workingDirectory.string(),
                options.binary.string()};
    args.insert(args.begin(), options.launcher.begin(), options.launcher.end());
    process.emplace(session.launch(args, env));
    const auto mainWindow = waitForClient(x(), "Quorvel");
    const auto lensWindow = waitForClient(x(), " Quorvel");
    if (!mainWindow || !lensWindow)
        throw std::runtime_error("the program's windows did not appear: " + output());
    main = *mainWindow;
    lens = *lensWindow;
    // Both framed, so outer rectangles are final: the main window by the manager, the lens by
    // the manager or, where it asks for no decoration, by itself (kwin then reports no frame).
    const auto lensFramed = [&] {
        const auto motif = cardinalProperty(x(), lens, "_MOTIF_WM_HINTS");
        const bool framesItself = motif.size() == 5 && (motif[0] & 2u) && motif[2] == 0;
        return framesItself || cardinalProperty(x(), lens, "_NET_FRAME_EXTENTS").size() == 4;
    };
    const bool framed = waitUntil(
        [&] {
            return cardinalProperty(x(), main, "_NET_FRAME_EXTENTS").size() == 4 &&
                   lensFramed() && isViewable(x(), main) && isViewable(x(), lens);
        },
        kPatience);
    if (!framed) throw std::runtime_error("the window manager did not frame both windows");
    // Then until the manager is done with them: kwin reports the main window's frame and maps
    // it a few milliseconds before the window reaches its place (its client area is at the
    // screen's corner meanwhile), so a test that looked at once saw it there 7 times in 18.
    syncWindowManager(session);
    menuHeight_ = clientRect(x(), main).height - kViewClientHeight;
}

RunningQuorvel::~RunningQuorvel() {
    if (process && process->running()) process->terminate(5s);
}

Rect RunningQuorvel::lensClientArea() const {
    const Rect window = clientRect(x(), lens);
    const int border = (window.width - kLensClientWidth) / 2;
    return {window.x + border, window.bottom() - border - kLensClientHeight, kLensClientWidth,
            kLensClientHeight};
}

Rect RunningQuorvel::centralArea() const {
    const Rect c = clientRect(x(), main);
    return {c.x, c.y + menuHeight_, c.width, c.height - menuHeight_};
}

Rect RunningQuorvel::visibleView() const {
    const Rect outer = mainFrame();
    const Rect central = centralArea();
    return {central.x, central.y, std::min(outer.width - 8, central.width),
            std::min(outer.height - 47, central.height)};
}

Point RunningQuorvel::blockOrigin() const {
    const Rect f = lensFrame();
    return {f.right(), f.bottom()};
}

Comparison RunningQuorvel::compareView(Point origin) const {
    const Rect view = visibleView();
    return compare(readRoot(x(), view),
                   doubledBlock(view, origin, currentScreen(x()), rootPixelFormat(x())));
}

Comparison RunningQuorvel::waitForViewOfBlock(std::chrono::milliseconds bound) const {
    return waitForMatch([&] { return compareView(blockOrigin()); }, bound);
}

Rect RunningQuorvel::outerRect(xcb_window_t w) const {
    const Rect client = clientRect(x(), w);
    const auto extents = cardinalProperty(x(), w, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    if (extents.size() != 4) return frameRect(x(), w);
    const auto e = [&](int i) { return int(extents[std::size_t(i)]); };
    return {client.x - e(0), client.y - e(2), client.width + e(0) + e(1),
            client.height + e(2) + e(3)};
}

std::string RunningQuorvel::focusDescription() const {
    std::string focus = session.run({"xdotool", "getwindowfocus"}).out;
    if (!focus.empty() && focus.back() == '\n') focus.pop_back();
    const auto active = cardinalProperty(x(), session.root(), "_NET_ACTIVE_WINDOW");
    return "the keys go to " + focus + " (main window " + std::to_string(main) + ", lens " +
           std::to_string(lens) + ", the manager's active window " +
           (active.empty() ? std::string("none") : std::to_string(active[0])) + ")";
}

bool RunningQuorvel::centred(xcb_window_t w) const {
    const Point centre = outerRect(w).center();
    const Point screen = currentScreen(x()).center();
    return std::abs(centre.x - screen.x) <= 1 && std::abs(centre.y - screen.y) <= 1;
}

Point RunningQuorvel::captionOf(xcb_window_t w) const {
    // the lens's own caption where it draws one, also inside a frame a manager adds anyway
    // (fvwm's, whose title at the lens's width is all buttons)
    const Rect window = clientRect(x(), w);
    const Rect frame = w == lens && lensClientArea().y > window.y ? window : outerRect(w);
    const Rect client = w == lens ? lensClientArea() : window;
    // the middle of the caption, clear of the buttons at either end
    return {frame.x + frame.width / 2, frame.y + (client.y - frame.y) / 2};
}

void RunningQuorvel::askToActivate(xcb_window_t w) const {
    const auto r = session.run({"xdotool", "windowactivate", std::to_string(w)});
    if (!r.ok()) throw std::runtime_error("xdotool windowactivate failed: " + r.err);
    syncWindowManager(session);
}

// Not xdotool's --sync: it waits to see the window active, and a restored main window can hand
// the focus on to the lens mapped again with it before xdotool looks (icewm), so that it waits
// for good. Here the manager has handled the request before the focus is looked at.
void RunningQuorvel::activate(xcb_window_t w) const {
    askToActivate(w);
    const auto active = [&] {
        const auto window = cardinalProperty(x(), session.root(), "_NET_ACTIVE_WINDOW");
        return !window.empty() && window[0] == w;
    };
    if (!waitUntil(active, kPatience))
        throw std::runtime_error("the window manager did not make window " + std::to_string(w) +
                                 " the active one");
}

std::string RunningQuorvel::xprop(xcb_window_t w) const {
    return session.run({"xprop", "-id", std::to_string(w)}).out;
}

void RunningQuorvel::askForStates(xcb_window_t w, bool add,
                                  const std::vector<std::string>& states) const {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = w;
    message.type = internAtom(x(), "_NET_WM_STATE");
    message.data.data32[0] = add ? 1 : 0;
    for (std::size_t i = 0; i < states.size() && i < 2; ++i)
        message.data.data32[1 + i] = internAtom(x(), states[i]);
    message.data.data32[3] = 2; // from a pager, as a person's command
    xcb_send_event(x(), 0, session.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(x());
}

std::string RunningQuorvel::output() const {
    return process ? process->stderrText() + process->stdoutText() : std::string();
}

} // namespace quorvel::e2e

namespace quorvel::e2e {

namespace {

void collectTitled(xcb_connection_t* c, xcb_window_t w, const std::string& title,
                   std::vector<xcb_window_t>& found) {
    if (windowTitle(c, w) == title && isViewable(c, w)) found.push_back(w);
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        collectTitled(c, children[i], title, found);
}

} // namespace

std::vector<xcb_window_t> RunningQuorvel::viewableTitled(const std::string& title) const {
    std::vector<xcb_window_t> found;
    collectTitled(x(), session.root(), title, found);
    return found;
}

bool RunningQuorvel::menuIsOpen() const {
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x(), xcb_query_tree(x(), session.root()), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (!isViewable(x(), children[i])) continue;
        for (const std::string& type : atomProperty(x(), children[i], "_NET_WM_WINDOW_TYPE"))
            if (type == "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU" ||
                type == "_NET_WM_WINDOW_TYPE_POPUP_MENU")
                return true;
    }
    return false;
}

bool wholeOnScreen(xcb_connection_t* c, xcb_window_t w) {
    return isViewable(c, w) && frameRect(c, w).contains(clientRect(c, w));
}

Seen seen(const RunningQuorvel& q, xcb_window_t w) {
    const auto state = cardinalProperty(q.x(), w, "WM_STATE");
    return {clientRect(q.x(), w), wholeOnScreen(q.x(), w) && !state.empty() && state[0] == 1};
}

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.client << (s.normal ? "" : ", not in its normal state");
}

} // namespace quorvel::e2e
