// Waits for the window manager, then makes the coordinate pattern the root's
// background: painted after the window manager is up, since a window manager may
// set the root's background when it starts.
#include "support/Pattern.h"
#include "support/Xcb.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

void waitForWindowManager(const bench::Connection& c) {
    const xcb_atom_t check = c.atom("_NET_SUPPORTING_WM_CHECK");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (bench::cardinals(c, c.root(), check).empty()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("no window manager came up");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Only 32-bit TrueColor 0xRRGGBB roots are measured: that is what the pattern spells.
void requireRgb32(const bench::Connection& c) {
    const xcb_screen_t& s = c.screen();
    bool bpp32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c.get())); f.rem;
         xcb_format_next(&f))
        if (f.data->depth == s.root_depth) bpp32 = f.data->bits_per_pixel == 32;
    bool rgb = false;
    for (auto d = xcb_screen_allowed_depths_iterator(&s); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == s.root_visual)
                rgb = v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 &&
                      v.data->blue_mask == 0xFF;
    if (!bpp32 || !rgb || s.root_depth != 24) throw std::runtime_error("the root is not RGB24");
}

void paint(const bench::Connection& c) {
    const xcb_screen_t& s = c.screen();
    const int width = s.width_in_pixels;
    const int height = s.height_in_pixels;
    const xcb_pixmap_t pixmap = xcb_generate_id(c.get());
    xcb_create_pixmap(c.get(), s.root_depth, pixmap, s.root, std::uint16_t(width),
                      std::uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(c.get());
    xcb_create_gc(c.get(), gc, pixmap, 0, nullptr);
    // Rows per PutImage so that no request exceeds what the server takes.
    const std::size_t maxBytes = std::size_t(xcb_get_maximum_request_length(c.get())) * 4 - 64;
    const int rows = int(std::clamp<std::size_t>(maxBytes / (std::size_t(width) * 4), 1, 256));
    std::vector<std::uint32_t> band(std::size_t(width) * std::size_t(rows));
    for (int y0 = 0; y0 < height; y0 += rows) {
        const int n = std::min(rows, height - y0);
        for (int j = 0; j < n; ++j)
            for (int x = 0; x < width; ++x)
                band[std::size_t(j) * std::size_t(width) + std::size_t(x)] =
                    bench::patternAt(x, y0 + j);
        xcb_put_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(width),
                      std::uint16_t(n), 0, std::int16_t(y0), 0, s.root_depth,
                      std::uint32_t(std::size_t(n) * std::size_t(width) * 4),
                      reinterpret_cast<const std::uint8_t*>(band.data()));
    }
    xcb_free_gc(c.get(), gc);
    // The root keeps its own hold on the background, so ours can go at once.
    xcb_change_window_attributes(c.get(), s.root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_pixmap(c.get(), pixmap);
    xcb_clear_area(c.get(), 0, s.root, 0, 0, 0, 0);
    c.sync();
}

} // namespace

int main() {
    try {
        const bench::Connection c;
        requireRgb32(c);
        waitForWindowManager(c);
        paint(c);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "paint_root: %s\n", e.what());
        return 1;
    }
}
