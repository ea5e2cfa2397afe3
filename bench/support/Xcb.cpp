/*
 * Wraps the X requests the benchmarks need as blocking calls: each sends its request and waits for
 * the reply. Connection holds the link and its first screen, and the free functions read
 * properties, map state, geometry and the window tree through it. Lookups on a window that has
 * vanished give an empty value, false or nullopt rather than throw, so callers can poll while
 * windows come and go.
 */
#include "support/Xcb.h"

#include <cstring>
#include <stdexcept>

namespace bench {

Connection::Connection() : c_(xcb_connect(nullptr, nullptr)) {
    // xcb_connect returns an object even on failure, and that one too must be disconnected.
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        throw std::runtime_error("cannot connect to the X display");
    }
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
}

Connection::~Connection() {
    xcb_disconnect(c_);
}

xcb_atom_t Connection::atom(const char* name) const {
    // The 0 asks the server to create the atom if no client has named it yet.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    if (!reply) throw std::runtime_error(std::string("cannot intern ") + name);
    return reply->atom;
}

void Connection::sync() const {
    // The server handles a connection's requests in order, so once this reply is here all earlier
    // ones have been processed. The focus itself is of no interest.
    const Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

namespace {

Reply<xcb_get_property_reply_t> property(const Connection& c, xcb_window_t window,
                                         xcb_atom_t name) {
    // The length counts 32-bit units, so at most 16384 bytes come back and a longer value is cut
    // there.
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
        c.get(), xcb_get_property(c.get(), 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr));
}

} // namespace

std::vector<std::uint32_t> cardinals(const Connection& c, xcb_window_t window, xcb_atom_t name) {
    const auto reply = property(c, window, name);
    // A property that is not set has format 0 and ends up here as well.
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make 3 values.
    const auto count = std::size_t(xcb_get_property_value_length(reply.get())) / 4;
    return {data, data + count};
}

std::string text(const Connection& c, xcb_window_t window, xcb_atom_t name) {
    const auto reply = property(c, window, name);
    if (!reply || reply->format != 8) return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {data, std::size_t(xcb_get_property_value_length(reply.get()))};
}

bool viewable(const Connection& c, xcb_window_t window) {
    const Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        c.get(), xcb_get_window_attributes(c.get(), window), nullptr));
    // Viewable means that the window and all its ancestors are mapped, not that nothing covers it.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

Box outerBoxOf(const xcb_get_geometry_reply_t& g) {
    // X gives the size without the border: 100 wide with a border of 2 takes up 104.
    return Box{g.x, g.y, g.width + 2 * g.border_width, g.height + 2 * g.border_width};
}

std::optional<Box> outerBox(const Connection& c, xcb_window_t window) {
    const Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), window), nullptr));
    if (!g) return std::nullopt;
    return outerBoxOf(*g);
}

std::optional<Box> rootBox(const Connection& c, xcb_window_t window) {
    // asked together: one round trip, as short a look as the server allows
    const auto geometryAsked = xcb_get_geometry(c.get(), window);
    const auto originAsked = xcb_translate_coordinates(c.get(), window, c.root(), 0, 0);
    const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c.get(), geometryAsked, nullptr));
    const Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c.get(), originAsked, nullptr));
    if (!g || !t) return std::nullopt;
    return rootBoxOf(*g, *t);
}

Box rootBoxOf(const xcb_get_geometry_reply_t& geometry,
              const xcb_translate_coordinates_reply_t& origin) {
    // The origin is the window's inner corner, so this box leaves the border out, unlike
    // outerBoxOf.
    return Box{origin.dst_x, origin.dst_y, geometry.width, geometry.height};
}

std::optional<xcb_window_t> frameOf(const Connection& c, xcb_window_t window) {
    // Climbs from parent to parent up to the root's direct child, which is the window itself if
    // nothing has reparented it. The bound ends the climb should the tree change meanwhile.
    for (int depth = 0; depth < 16; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), window), nullptr));
        if (!tree) return std::nullopt;
        if (tree->parent == c.root()) return window;
        window = tree->parent;
    }
    return std::nullopt;
}

} // namespace bench
