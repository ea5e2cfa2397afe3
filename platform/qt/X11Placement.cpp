#include "platform/qt/X11Placement.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <poll.h>
#include <thread>
#include <utility>

namespace platform::qt {

namespace {

// How long a manager may take to take in a mapped window before it is asked again; on a
// loaded machine they answer within a few tens of milliseconds.
constexpr std::chrono::milliseconds kMapAnswer{200};

// The answer to a request for a window's top-left pixel on the root.
std::optional<RootPoint> originFrom(xcb_connection_t* c, xcb_translate_coordinates_cookie_t asked) {
    XcbPtr<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, asked, nullptr));
    if (!origin) return std::nullopt;
    return RootPoint{origin->dst_x, origin->dst_y};
}

// Whether a window is on the screen and where its top-left pixel is on the root, asked in one
// round trip.
struct Seen {
    bool viewable = false;
    std::optional<RootPoint> origin;
};
Seen look(xcb_connection_t* c, xcb_window_t root, xcb_window_t w) {
    const auto attributesAsked = xcb_get_window_attributes(c, w);
    const auto originAsked = xcb_translate_coordinates(c, w, root, 0, 0);
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesAsked, nullptr));
    Seen seen;
    seen.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    seen.origin = originFrom(c, originAsked);
    return seen;
}

// A manager marks every window it takes in with WM_STATE, also one it keeps off the screen.
bool takenIn(xcb_connection_t* c, xcb_atom_t icccmState, xcb_window_t w) {
    if (icccmState == XCB_ATOM_NONE) return false;
    XcbPtr<xcb_get_property_reply_t> state(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, icccmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 2), nullptr));
    return state && state->type != XCB_ATOM_NONE;
}

// A window becomes viewable when the last of its ancestors maps, which may be a frame the
// manager made: a visibility event tells that whichever window it was. The manager tells the
// frame it gives a window in a property of the window.
void listen(xcb_connection_t* c, xcb_window_t w, bool on) {
    const std::uint32_t mask = on ? XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                        XCB_EVENT_MASK_VISIBILITY_CHANGE |
                                        XCB_EVENT_MASK_PROPERTY_CHANGE
                                  : 0;
    xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

} // namespace

std::optional<RootPoint> rootOrigin(xcb_connection_t* connection, std::uint32_t root,
                                    std::uint32_t window) {
    return originFrom(connection, xcb_translate_coordinates(connection, window, root, 0, 0));
}

namespace {

struct RootRect {
    RootPoint origin;
    int width = 0;
    int height = 0;
};

// A window's outer rectangle on the root, border included.
RootRect rectOf(const xcb_get_geometry_reply_t& g, const xcb_translate_coordinates_reply_t& at) {
    const int border = g.border_width;
    return {{at.dst_x - border, at.dst_y - border}, g.width + 2 * border, g.height + 2 * border};
}

FrameExtents between(const RootRect& inner, const RootRect& outer) {
    const auto atLeastNone = [](int width) { return std::max(width, 0); };
    return {atLeastNone(inner.origin.x - outer.origin.x),
            atLeastNone(outer.origin.x + outer.width - inner.origin.x - inner.width),
            atLeastNone(inner.origin.y - outer.origin.y),
            atLeastNone(outer.origin.y + outer.height - inner.origin.y - inner.height)};
}

} // namespace

// The frame is the manager's window that holds this one and is a child of the root. What holds
// each candidate is asked together with both rectangles, so a frame one level up, as most
// managers make it, is measured in the same round trip that finds it is the top one.
FrameExtents drawnFrame(xcb_connection_t* c, std::uint32_t window) {
    XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE) return {};
    const xcb_window_t root = tree->root;
    xcb_window_t top = tree->parent;
    for (;;) {
        const auto aboveAsked = xcb_query_tree(c, top);
        const auto innerAsked = xcb_get_geometry(c, window);
        const auto outerAsked = xcb_get_geometry(c, top);
        const auto innerAtAsked = xcb_translate_coordinates(c, window, root, 0, 0);
        const auto outerAtAsked = xcb_translate_coordinates(c, top, root, 0, 0);
        XcbPtr<xcb_query_tree_reply_t> above(xcb_query_tree_reply(c, aboveAsked, nullptr));
        XcbPtr<xcb_get_geometry_reply_t> inner(xcb_get_geometry_reply(c, innerAsked, nullptr));
        XcbPtr<xcb_get_geometry_reply_t> outer(xcb_get_geometry_reply(c, outerAsked, nullptr));
        XcbPtr<xcb_translate_coordinates_reply_t> innerAt(
            xcb_translate_coordinates_reply(c, innerAtAsked, nullptr));
        XcbPtr<xcb_translate_coordinates_reply_t> outerAt(
            xcb_translate_coordinates_reply(c, outerAtAsked, nullptr));
        if (!above || !inner || !outer || !innerAt || !outerAt) return {};
        if (above->parent == root || above->parent == XCB_NONE)
            return between(rectOf(*inner, *innerAt), rectOf(*outer, *outerAt));
        top = above->parent;
    }
}

Placement::Placement(xcb_connection_t* toolkit, XcbConnection own, std::uint32_t root,
                     std::uint32_t icccmState)
    : toolkit_(toolkit), own_(std::move(own)), root_(root), icccmState_(icccmState) {}

Placement::~Placement() = default;

xcb_connection_t* Placement::asking() const {
    return own_ ? own_.get() : toolkit_;
}

int Placement::descriptor() const {
    return own_ ? xcb_get_file_descriptor(own_.get()) : -1;
}

void Placement::follow(std::uint32_t window, std::chrono::milliseconds bound) {
    forget(window);
    // The toolkit made the window on its own connection: that must reach the server first.
    xcb_flush(toolkit_);
    if (own_) listen(own_.get(), window, true);
    const auto now = Clock::now();
    windows_.push_back({window, bound, now + bound, now, std::nullopt, false, false});
}

void Placement::placeOnceMapped(std::uint32_t window, RootPoint place) {
    for (Followed& f : windows_)
        if (f.window == window) {
            f.place = place;
            f.deadline = Clock::now() + f.bound; // the bound counts from the request
        }
}

void Placement::forget(std::uint32_t window) {
    if (following(window)) letGo(window);
}

void Placement::letGo(std::uint32_t window) {
    std::erase_if(windows_, [window](const Followed& f) { return f.window == window; });
    if (own_) listen(own_.get(), window, false);
}

bool Placement::following(std::uint32_t window) const {
    return std::any_of(windows_.begin(), windows_.end(),
                       [window](const Followed& f) { return f.window == window; });
}

bool Placement::advance(Followed& f) {
    if (Clock::now() >= f.deadline) return true;
    const Seen seen = look(asking(), root_, f.window);
    if (!f.mapped && !(f.mapped = seen.viewable)) {
        mapAgainIfIgnored(f);
        return false;
    }
    if (!f.place) return false;
    if (!f.asked) {
        // The toolkit gives its windows static gravity, so the manager reads this as the
        // client area's place whatever the frame. The manager carries it out after this
        // look: a window already there is done, one elsewhere is looked at again.
        const std::uint32_t xy[2] = {std::uint32_t(f.place->x), std::uint32_t(f.place->y)};
        xcb_configure_window(toolkit_, f.window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, xy);
        xcb_flush(toolkit_);
        f.asked = true;
    }
    return seen.origin == f.place;
}

// kwin, on a busy machine, now and then takes no notice of a map request: the window would stay
// unmapped for good, and a second request is carried out at once. A window no manager has taken
// in is therefore asked for again; one it keeps unmapped on purpose it has marked.
void Placement::mapAgainIfIgnored(Followed& f) {
    const auto now = Clock::now();
    if (now - f.mapAsked < kMapAnswer || takenIn(asking(), icccmState_, f.window)) return;
    xcb_map_window(toolkit_, f.window);
    xcb_flush(toolkit_);
    f.mapAsked = now;
}

void Placement::advanceAll() {
    std::vector<std::uint32_t> done;
    for (Followed& f : windows_)
        if (advance(f)) done.push_back(f.window);
    for (const std::uint32_t window : done)
        letGo(window);
}

// What arrives only says that something happened: the server is asked what.
bool Placement::drainEvents() {
    if (!own_) return false;
    bool any = false;
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(own_.get())})
        any = true;
    return any;
}

void Placement::waitForEvent(Clock::time_point until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    const auto wait = std::clamp(left, std::chrono::milliseconds(0), kLookAgain);
    if (!own_) {
        std::this_thread::sleep_for(wait);
        return;
    }
    pollfd readable{descriptor(), POLLIN, 0};
    (void)poll(&readable, 1, int(wait.count()));
}

template <typename Done> void Placement::waitUntil(Done done) {
    for (;;) {
        advanceAll();
        if (done()) return;
        // Events read while the server answered are older than its answers.
        if (drainEvents()) continue;
        Clock::time_point until = Clock::now() + kLookAgain;
        for (const Followed& f : windows_)
            until = std::min(until, f.deadline);
        waitForEvent(until);
        drainEvents();
    }
}

void Placement::await(std::uint32_t window) {
    waitUntil([&] { return !following(window); });
}

void Placement::awaitAll() {
    waitUntil([&] { return windows_.empty(); });
}

// Read on the connection the reports are heard on, after it listens, so a report made after a
// reading always wakes the wait. Without a connection of our own the server is asked at short
// intervals: the manager answers within a millisecond or two.
std::vector<std::optional<FrameExtents>>
Placement::awaitFrameExtents(const HintAtoms& atoms, const std::vector<std::uint32_t>& windows,
                             std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    if (own_)
        for (const std::uint32_t window : windows)
            listen(own_.get(), window, true);
    std::vector<std::optional<FrameExtents>> frames;
    for (;;) {
        frames = frameExtents(asking(), atoms, windows);
        if (frames.front() || Clock::now() >= deadline) break;
        if (own_)
            waitForEvent(deadline);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        drainEvents(); // what the followed windows did is asked for at their next look
    }
    if (own_)
        for (const std::uint32_t window : windows)
            if (!following(window)) listen(own_.get(), window, false);
    return frames;
}

void Placement::takeEvents() {
    drainEvents();
    do
        advanceAll();
    while (drainEvents() && followingAny()); // read along with the answers: maybe newer
}

} // namespace platform::qt
