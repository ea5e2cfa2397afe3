#include "platform/qt/X11ScreenShows.h"

#include "platform/RectDifference.h"

#include <xcb/xcb.h>

#include <optional>

namespace platform::qt {

namespace {

XcbPtr<xcb_get_image_reply_t> image(xcb_connection_t* c, xcb_drawable_t d, const Rect& r) {
    return XcbPtr<xcb_get_image_reply_t>(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, std::int16_t(r.x), std::int16_t(r.y),
                      std::uint16_t(r.width), std::uint16_t(r.height), ~0u),
        nullptr));
}

// 32 bits a pixel, the colour in the low 24: the root at depth 24 and a window of depth 24 or
// 32 (the alpha byte of an opaque pixel is not compared).
bool sameColours(const xcb_get_image_reply_t& a, const xcb_get_image_reply_t& b, int pixels) {
    const auto length = [](const xcb_get_image_reply_t& r) {
        return xcb_get_image_data_length(&r) / 4;
    };
    if (length(a) < pixels || length(b) < pixels) return false;
    const auto* pa = reinterpret_cast<const std::uint32_t*>(
        xcb_get_image_data(const_cast<xcb_get_image_reply_t*>(&a)));
    const auto* pb = reinterpret_cast<const std::uint32_t*>(
        xcb_get_image_data(const_cast<xcb_get_image_reply_t*>(&b)));
    for (int i = 0; i < pixels; ++i)
        if ((pa[i] ^ pb[i]) & 0xFFFFFFu) return false;
    return true;
}

struct Root {
    xcb_window_t window = 0;
    Rect screen;
};

// The root of the default screen, as big as the screen: the server reads only pixels on it.
std::optional<Root> rootOf(xcb_connection_t* c, xcb_window_t root) {
    const XcbPtr<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    if (!g || g->depth != 24) return std::nullopt;
    return Root{root, {0, 0, g->width, g->height}};
}

struct Placed {
    xcb_window_t root = 0;
    Rect screen;
    Rect window; // root coordinates
};

// Where the server has the window; nothing for one whose pixels cannot be compared with the
// root's (a depth other than 24 or 32 bits, a root of another depth).
std::optional<Placed> placed(xcb_connection_t* c, std::uint32_t window) {
    const XcbPtr<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!g || (g->depth != 24 && g->depth != 32)) return std::nullopt;
    const XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, g->root, 0, 0), nullptr));
    const std::optional<Root> root = rootOf(c, g->root);
    if (!origin || !root) return std::nullopt;
    return Placed{root->window, root->screen, {origin->dst_x, origin->dst_y, g->width, g->height}};
}

// Whether the root shows the window's own pixels over each of `parts` (on the screen).
bool showsOver(xcb_connection_t* c, std::uint32_t window, const Placed& p,
               const std::vector<Rect>& parts) {
    for (const Rect& r : parts) {
        const auto own = image(c, window, {r.x - p.window.x, r.y - p.window.y, r.width, r.height});
        const auto shown = image(c, p.root, r);
        if (!own || !shown || !sameColours(*own, *shown, r.width * r.height)) return false;
    }
    return true;
}

} // namespace

bool screenShowsWindow(xcb_connection_t* c, std::uint32_t window) {
    const std::optional<Placed> p = placed(c, window);
    if (!p || intersect(p->window, p->screen) != p->window) return true;
    return showsOver(c, window, *p, {p->window});
}

bool screenShowsWindowAt(xcb_connection_t* c, std::uint32_t window, const Rect& at,
                         std::span<const Rect> leftOut) {
    const std::optional<Placed> p = placed(c, window);
    if (!p) return true;
    if (p->window != at) return false;
    return showsOver(c, window, *p, without(intersect(at, p->screen), leftOut));
}

ScreenPixels::ScreenPixels(xcb_connection_t* c, std::span<const Rect> rects) : connection_(c) {
    const std::optional<Root> root =
        rootOf(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root);
    if (!root) return;
    root_ = root->window;
    for (const Rect& r : rects)
        if (const Rect on = intersect(r, root->screen); !on.empty()) {
            rects_.push_back(on);
            read_.push_back(image(c, root->window, on));
        }
}

bool ScreenPixels::changed() const {
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        const auto now = image(connection_, root_, rects_[i]);
        if (!now || !read_[i]) return true;
        if (!sameColours(*read_[i], *now, rects_[i].width * rects_[i].height)) return true;
    }
    return false;
}

} // namespace platform::qt
