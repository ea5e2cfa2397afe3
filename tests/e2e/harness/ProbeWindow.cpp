/*
 * Puts a solid-colour top-level window on the session's display, over a connection opened just for
 * it. The constructor gets the background pixel from the server, creates the window, sets its
 * title, class and size hints, and only then maps it, so that a window manager finds the
 * properties in place when it handles the map request.
 */
#include "harness/ProbeWindow.h"

#include "harness/XSession.h"

#include <array>

namespace quorvel::e2e {
namespace {

// The server's own idea of the pixel for an RGB colour, independent of PixelFormat.
uint32_t allocatePixel(xcb_connection_t* c, uint32_t rgb) {
    const auto channel = [rgb](int shift) {
        // AllocColor takes 16-bit channels; multiplying by 0x101 repeats the byte, so 0x80 becomes
        // 0x8080 and 0xFF the full 0xFFFF.
        return static_cast<uint16_t>(((rgb >> shift) & 0xFF) * 0x101);
    };
    Reply<xcb_alloc_color_reply_t> reply(xcb_alloc_color_reply(
        c,
        xcb_alloc_color(c, firstScreen(c)->default_colormap, channel(16), channel(8), channel(0)),
        nullptr));
    return reply ? reply->pixel : 0;
}

void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
             const std::string& text) {
    // Format 8 makes the length a byte count. It comes from size(), so the NULs inside WM_CLASS
    // are sent too, 12 bytes in all.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, name, type, 8,
                        static_cast<uint32_t>(text.size()), text.data());
}

} // namespace

// connection_ is declared before window_, so it is open by the time the window's id is generated
// from it.
ProbeWindow::ProbeWindow(const XSession& session, const std::string& title, const Rect& geometry,
                         uint32_t rgb)
    : connection_(connectTo(session.display())), window_(xcb_generate_id(connection_.get())) {
    xcb_connection_t* c = connection_.get();
    const xcb_screen_t* screen = firstScreen(c);
    const uint32_t background = allocatePixel(c, rgb);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root,
                      static_cast<int16_t>(geometry.x), static_cast<int16_t>(geometry.y),
                      static_cast<uint16_t>(geometry.width), static_cast<uint16_t>(geometry.height),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &background);
    setProperties(title, geometry);
    xcb_map_window(c, window_);
    // xcb buffers requests and nothing after this waits for a reply, so without the flush the map
    // request could stay unsent.
    xcb_flush(c);
}

void ProbeWindow::setProperties(const std::string& title, const Rect& geometry) {
    xcb_connection_t* c = connection_.get();
    setText(c, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    setText(c, window_, internAtom(c, "_NET_WM_NAME"), internAtom(c, "UTF8_STRING"), title);
    // WM_CLASS is two NUL-terminated strings: instance, class.
    setText(c, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, std::string("probe\0Probe\0", 12));
    // WM_SIZE_HINTS with USPosition | USSize, so the window manager keeps the asked placement
    // instead of choosing its own.
    std::array<uint32_t, 18> hints{};
    hints[0] = 1 | 2;
    hints[1] = static_cast<uint32_t>(geometry.x);
    hints[2] = static_cast<uint32_t>(geometry.y);
    hints[3] = static_cast<uint32_t>(geometry.width);
    hints[4] = static_cast<uint32_t>(geometry.height);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, static_cast<uint32_t>(hints.size()),
                        hints.data());
}

} // namespace quorvel::e2e
