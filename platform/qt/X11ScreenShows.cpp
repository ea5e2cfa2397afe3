#include "platform/qt/X11ScreenShows.h"

#include "platform/qt/XcbPtr.h"

#include <xcb/xcb.h>

namespace platform::qt {

namespace {

XcbPtr<xcb_get_image_reply_t> image(xcb_connection_t* c, xcb_drawable_t d, int x, int y, int w,
                                    int h) {
    return XcbPtr<xcb_get_image_reply_t>(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, std::int16_t(x),
                                          std::int16_t(y), std::uint16_t(w), std::uint16_t(h), ~0u),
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

} // namespace

bool screenShowsWindow(xcb_connection_t* c, std::uint32_t window) {
    const XcbPtr<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!g || (g->depth != 24 && g->depth != 32)) return true;
    const XcbPtr<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, g->root, 0, 0), nullptr));
    const XcbPtr<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, g->root), nullptr));
    if (!at || !root || root->depth != 24) return true;
    const int x = at->dst_x, y = at->dst_y, w = g->width, h = g->height;
    if (x < 0 || y < 0 || x + w > root->width || y + h > root->height) return true;
    const auto own = image(c, window, 0, 0, w, h);
    const auto shown = image(c, g->root, x, y, w, h);
    return own && shown && sameColours(*own, *shown, w * h);
}

} // namespace platform::qt
