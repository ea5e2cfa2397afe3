/*
 * Reads window titles, geometry, map state and properties from the X server over the caller's
 * connection. The property getters go through property() and values(), which turn a failed request
 * or an unexpected format into an empty result, so callers test for emptiness instead of handling
 * errors. The title search sends its requests in batches with request() and gathers the replies in
 * collect(). No window state is kept between calls, so two reads can see different moments unless
 * a ServerGrab on the same connection spans them.
 */
#include "harness/Windows.h"

#include "harness/Xcb.h"

#include <cstring>

namespace quorvel::e2e {
namespace {

using PropertyReply = Reply<xcb_get_property_reply_t>;

xcb_get_property_cookie_t requestProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name,
                                          xcb_atom_t type) {
    // The protocol counts this length in 32-bit units, so one request reads at most 4 MiB of a
    // value.
    constexpr uint32_t kMaxLongs = 1u << 20;
    return xcb_get_property(c, 0, w, name, type, 0, kMaxLongs);
}

PropertyReply property(xcb_connection_t* c, xcb_window_t w, const std::string& name,
                       xcb_atom_t type) {
    return PropertyReply(
        xcb_get_property_reply(c, requestProperty(c, w, internAtom(c, name), type), nullptr));
}

// T must be as wide as one item of `format`: 4 bytes for 32, 1 byte for 8. Three atoms arrive as
// 12 bytes, and 12 / 4 gives 3 elements. An absent property is answered with format 0, so it ends
// at the format check.
template <class T> std::vector<T> values(const PropertyReply& reply, uint8_t format) {
    if (!reply || reply->format != format) return {};
    const auto* data = static_cast<const T*>(xcb_get_property_value(reply.get()));
    const auto bytes = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    return std::vector<T>(data, data + bytes / sizeof(T));
}

std::string text(const PropertyReply& reply) {
    const auto bytes = values<char>(reply, 8);
    return {bytes.begin(), bytes.end()};
}

struct Found {
    xcb_window_t window;
    bool viewable;
};

// The cookies of one window's requests, each to be redeemed exactly once by collect().
struct Pending {
    xcb_window_t window;
    xcb_query_tree_cookie_t tree;
    xcb_get_property_cookie_t utf8Name, name;
    xcb_get_window_attributes_cookie_t attributes;
};

// Sends without waiting for a reply. Both names are asked for at once, because waiting to see
// whether the first is empty would cost another round trip.
Pending request(xcb_connection_t* c, xcb_window_t w, xcb_atom_t utf8Name) {
    return {w, xcb_query_tree(c, w), requestProperty(c, w, utf8Name, XCB_ATOM_ANY),
            requestProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY), xcb_get_window_attributes(c, w)};
}

// Adds the window to `found` if it is titled `title`, and its children to `next`.
void collect(xcb_connection_t* c, const Pending& p, const std::string& title,
             std::vector<Found>& found, std::vector<xcb_window_t>& next) {
    // Every reply is taken before any is tested, so none stays queued in the connection when the
    // window has vanished.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, p.tree, nullptr));
    PropertyReply utf8(xcb_get_property_reply(c, p.utf8Name, nullptr));
    PropertyReply latin1(xcb_get_property_reply(c, p.name, nullptr));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, p.attributes, nullptr));
    const std::string name = utf8 && utf8->value_len ? text(utf8) : text(latin1);
    if (name == title && attributes)
        found.push_back({p.window, attributes->map_state == XCB_MAP_STATE_VIEWABLE});
    // Children are added even below a window that matched, so the search covers the whole tree.
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
}

// One tree level at a time with all its requests in flight together: a handful of round trips
// instead of several per window, which matters when polling.
std::vector<Found> matchesBelow(xcb_connection_t* c, xcb_window_t root, const std::string& title) {
    const xcb_atom_t utf8Name = internAtom(c, "_NET_WM_NAME");
    std::vector<Found> found;
    for (std::vector<xcb_window_t> level{root}; !level.empty();) {
        std::vector<Pending> pending;
        for (xcb_window_t w : level)
            pending.push_back(request(c, w, utf8Name));
        // `pending` holds its own copies of the window ids, so `level` can be emptied here and
        // refilled with the next depth.
        level.clear();
        for (const Pending& p : pending)
            collect(c, p, title, found, level);
    }
    return found;
}

} // namespace

std::optional<xcb_window_t> findClient(xcb_connection_t* c, const std::string& title) {
    const auto found = matchesBelow(c, rootOf(c), title);
    // Matches come level by level, so the viewable one nearest the root wins.
    for (const Found& f : found)
        if (f.viewable) return f.window;
    if (found.empty()) return std::nullopt;
    return found.front().window;
}

std::optional<xcb_window_t> waitForClient(xcb_connection_t* c, const std::string& title,
                                          std::chrono::milliseconds bound) {
    std::optional<xcb_window_t> window;
    // Each poll overwrites `window`, so after a timeout it holds the last search's empty result.
    waitUntil([&] { return (window = findClient(c, title)).has_value(); }, bound);
    return window;
}

std::string windowTitle(xcb_connection_t* c, xcb_window_t w) {
    std::string name = stringProperty(c, w, "_NET_WM_NAME");
    return name.empty() ? stringProperty(c, w, "WM_NAME") : name;
}

Rect clientRect(xcb_connection_t* c, xcb_window_t w) {
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    // The geometry's own x and y are relative to the parent, which may be a frame, so the window's
    // inner corner is translated to the root instead.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, w, rootOf(c), 0, 0), nullptr));
    if (!geometry || !origin) return {};
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t w) {
    const xcb_window_t root = rootOf(c);
    for (;;) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        // A window that vanishes during the climb ends it, and the last id reached is returned.
        if (!tree || tree->parent == root || tree->parent == XCB_NONE) return w;
        w = tree->parent;
    }
}

Rect frameRect(xcb_connection_t* c, xcb_window_t w) {
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, topLevelOf(c, w)), nullptr));
    if (!g) return {};
    // X gives the position of the border's outer corner but a size without the border: 640 x 480
    // with a border of 1 becomes 642 x 482.
    const int border = g->border_width;
    return {g->x, g->y, g->width + 2 * border, g->height + 2 * border};
}

bool isViewable(xcb_connection_t* c, xcb_window_t w) {
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    // Viewable means that the window and all its ancestors are mapped, so a mapped client in an
    // unmapped frame does not count.
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

ServerGrab::ServerGrab(xcb_connection_t* c) : c_(c) {
    xcb_grab_server(c_);
}

ServerGrab::~ServerGrab() {
    xcb_ungrab_server(c_);
    // Without the flush the ungrab could sit in the output buffer and leave every other client
    // blocked.
    xcb_flush(c_);
}

std::vector<uint32_t> cardinalProperty(xcb_connection_t* c, xcb_window_t w,
                                       const std::string& name) {
    return values<uint32_t>(property(c, w, name, XCB_ATOM_ANY), 32);
}

std::vector<std::string> atomProperty(xcb_connection_t* c, xcb_window_t w,
                                      const std::string& name) {
    std::vector<std::string> names;
    // A property of another type comes back without a value, so it yields no names.
    for (xcb_atom_t a : values<xcb_atom_t>(property(c, w, name, XCB_ATOM_ATOM), 32))
        names.push_back(atomName(c, a));
    return names;
}

std::string stringProperty(xcb_connection_t* c, xcb_window_t w, const std::string& name) {
    return text(property(c, w, name, XCB_ATOM_ANY));
}

// Not WM_S0's owner: fluxbox never takes that selection. The check window naming itself is what
// shows a live manager (EWMH), since a stale one would be gone.
std::string windowManagerName(xcb_connection_t* c) {
    const auto check = values<xcb_window_t>(
        property(c, rootOf(c), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW), 32);
    if (check.empty()) return {};
    const auto self = values<xcb_window_t>(
        property(c, check.front(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW), 32);
    if (self.empty() || self.front() != check.front()) return {};
    return stringProperty(c, check.front(), "_NET_WM_NAME");
}

} // namespace quorvel::e2e
