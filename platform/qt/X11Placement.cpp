#include "platform/qt/X11Placement.h"

#include "platform/qt/XcbPtr.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <thread>

namespace platform::qt {

namespace {

// How long a manager may take to take in a mapped window before it is asked again; on a
// loaded machine they answer within a few tens of milliseconds.
constexpr std::chrono::milliseconds kMapAnswer{200};

bool viewable(xcb_connection_t* c, xcb_window_t w) {
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// A manager marks every window it takes in with WM_STATE, also one it keeps off the screen.
bool takenIn(xcb_connection_t* c, xcb_window_t w) {
    const char name[] = "WM_STATE";
    XcbPtr<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    XcbPtr<xcb_get_property_reply_t> state(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 2), nullptr));
    return state && state->type != XCB_ATOM_NONE;
}

// The toolkit's reader takes every event of the connection, so the server is asked.
template <typename Condition>
bool pollUntil(Condition condition, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The manager's window that holds `w`, a child of the root; `w` itself where nothing holds it.
std::optional<xcb_window_t> topLevelOf(xcb_connection_t* c, xcb_window_t w) {
    for (;;) {
        XcbPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree) return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_NONE) return w;
        w = tree->parent;
    }
}

struct RootRect {
    RootPoint origin;
    int width = 0;
    int height = 0;
};

std::optional<RootRect> rootRect(xcb_connection_t* c, xcb_window_t w) {
    XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    const auto origin = rootOrigin(c, w);
    if (!geometry || !origin) return std::nullopt;
    const int border = geometry->border_width;
    return RootRect{{origin->x - border, origin->y - border},
                    geometry->width + 2 * border,
                    geometry->height + 2 * border};
}

// kwin, on a busy machine, now and then takes no notice of a map request: the window would
// stay unmapped for good, and a second request is carried out at once. A window no manager
// has taken in is therefore asked for again; one it keeps unmapped on purpose it has marked.
bool awaitMapped(xcb_connection_t* c, xcb_window_t w,
                 std::chrono::steady_clock::time_point deadline) {
    auto asked = std::chrono::steady_clock::now();
    return pollUntil(
        [&] {
            if (viewable(c, w)) return true;
            if (std::chrono::steady_clock::now() - asked >= kMapAnswer && !takenIn(c, w)) {
                xcb_map_window(c, w);
                xcb_flush(c);
                asked = std::chrono::steady_clock::now();
            }
            return false;
        },
        deadline);
}

} // namespace

void placeAgainOnceMapped(xcb_connection_t* connection, std::uint32_t window, int x, int y,
                          std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    if (!awaitMapped(connection, window, deadline)) return;
    // The toolkit gives its windows static gravity, so the manager reads this as the
    // client area's place whatever the frame.
    const std::uint32_t place[2] = {std::uint32_t(x), std::uint32_t(y)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(connection);
    pollUntil([&] { return rootOrigin(connection, window) == RootPoint{x, y}; }, deadline);
}

std::optional<RootPoint> rootOrigin(xcb_connection_t* connection, std::uint32_t window) {
    XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) return std::nullopt;
    XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
    if (!origin) return std::nullopt;
    return RootPoint{origin->dst_x, origin->dst_y};
}

FrameExtents drawnFrame(xcb_connection_t* connection, std::uint32_t window) {
    const auto top = topLevelOf(connection, window);
    if (!top || *top == window) return {};
    const auto inner = rootRect(connection, window);
    const auto outer = rootRect(connection, *top);
    if (!inner || !outer) return {};
    const auto atLeastNone = [](int width) { return std::max(width, 0); };
    return {atLeastNone(inner->origin.x - outer->origin.x),
            atLeastNone(outer->origin.x + outer->width - inner->origin.x - inner->width),
            atLeastNone(inner->origin.y - outer->origin.y),
            atLeastNone(outer->origin.y + outer->height - inner->origin.y - inner->height)};
}

} // namespace platform::qt
