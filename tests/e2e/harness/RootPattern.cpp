#include "harness/RootPattern.h"

#include "harness/PixelFormat.h"
#include "harness/Pixels.h"
#include "harness/Wait.h"
#include "harness/Windows.h"
#include "harness/Xcb.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace quorvel::e2e {
namespace {

// Rows per PutImage so that no request exceeds what the server accepts (and the buffer stays
// small); the 64 bytes leave room for the request header.
int rowsPerRequest(xcb_connection_t* c, std::size_t stride) {
    constexpr std::size_t kBufferCap = 4u << 20;
    const std::size_t maxBytes = std::size_t{xcb_get_maximum_request_length(c)} * 4;
    const std::size_t usable = std::min(maxBytes, kBufferCap) - 64;
    return static_cast<int>(std::max<std::size_t>(1, usable / stride));
}

std::vector<uint8_t> patternRows(const PixelFormat& pf, int width, int firstRow, int rows) {
    const std::size_t stride = pf.stride(width);
    std::vector<uint8_t> data(stride * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        uint8_t* row = data.data() + stride * static_cast<std::size_t>(r);
        for (int x = 0; x < width; ++x)
            pf.store(row + pf.bytesPerPixel() * static_cast<std::size_t>(x),
                     pf.fromRgb(patternPixel(x, firstRow + r)));
    }
    return data;
}

void fillPixmap(xcb_connection_t* c, xcb_pixmap_t pixmap, const PixelFormat& pf, int width,
                int height) {
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const int chunk = rowsPerRequest(c, pf.stride(width));
    for (int y = 0; y < height; y += chunk) {
        const int rows = std::min(chunk, height - y);
        const auto data = patternRows(pf, width, y, rows);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, pf.depth,
                      static_cast<uint32_t>(data.size()), data.data());
    }
    xcb_free_gc(c, gc);
}

void check(xcb_connection_t* c, xcb_void_cookie_t cookie, const char* what) {
    if (Reply<xcb_generic_error_t> error{xcb_request_check(c, cookie)})
        throw std::runtime_error(std::string(what) + " failed with X error " +
                                 std::to_string(error->error_code));
}

xcb_pixmap_t patternPixmap(xcb_connection_t* c) {
    const xcb_screen_t* screen = firstScreen(c);
    const PixelFormat pf = rootPixelFormat(c);
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    check(c,
          xcb_create_pixmap_checked(c, pf.depth, pixmap, screen->root, static_cast<uint16_t>(width),
                                    static_cast<uint16_t>(height)),
          "CreatePixmap");
    fillPixmap(c, pixmap, pf, width, height);
    return pixmap;
}

} // namespace

void paintRootPattern(xcb_connection_t* c) {
    const xcb_screen_t* screen = firstScreen(c);
    const xcb_pixmap_t pixmap = patternPixmap(c);
    // The root keeps its own reference to a background pixmap, so ours can go right away.
    check(c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap),
          "setting the root background");
    xcb_free_pixmap(c, pixmap);
    check(c, xcb_clear_area_checked(c, 0, screen->root, 0, 0, 0, 0), "ClearArea");
}

PatternDesktop::PatternDesktop(const std::string& display) : connection_(connectTo(display)) {
    xcb_connection_t* c = connection_.get();
    const xcb_screen_t* screen = firstScreen(c);
    const xcb_pixmap_t pixmap = patternPixmap(c);
    const xcb_window_t w = xcb_generate_id(c);
    check(c,
          xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0,
                                    screen->width_in_pixels, screen->height_in_pixels, 0,
                                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                    XCB_CW_BACK_PIXMAP, &pixmap),
          "creating the desktop window");
    xcb_free_pixmap(c, pixmap);
    const xcb_atom_t desktop = internAtom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, internAtom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &desktop);
    check(c, xcb_map_window_checked(c, w), "mapping the desktop window");
    // As the program does: kwin on a busy machine now and then takes no notice of a map
    // request, and a window it has not taken in (no WM_STATE) a while later is mapped again.
    auto asked = std::chrono::steady_clock::now();
    const bool shown = waitUntil(
        [&] {
            Reply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) return true;
            if (std::chrono::steady_clock::now() - asked >= 200ms &&
                cardinalProperty(c, w, "WM_STATE").empty()) {
                xcb_map_window(c, w);
                xcb_flush(c);
                asked = std::chrono::steady_clock::now();
            }
            return false;
        },
        kPatience);
    if (!shown) throw std::runtime_error("the window manager did not show the desktop window");
    // A compositing manager shows a mapped window from a later frame on, later still on a
    // loaded machine: the desktop is there once the screen shows the pattern, as a person
    // would see it before starting a program.
    const PixelFormat pf = rootPixelFormat(c);
    const int right = screen->width_in_pixels - 1, bottom = screen->height_in_pixels - 1;
    const auto painted = [&] {
        for (const Point p : {Point{0, 0}, Point{std::min(408, right), std::min(80, bottom)},
                              Point{right / 2, bottom / 2}, Point{right, bottom}})
            if (readRoot(c, {p.x, p.y, 1, 1}).at(0, 0) != pf.quantised(patternPixel(p.x, p.y)))
                return false;
        return true;
    };
    if (!waitUntil(painted, kPatience))
        throw std::runtime_error("the compositor did not draw the desktop window");
}

} // namespace quorvel::e2e
