// Waits for the window manager, then makes the coordinate pattern the root's
// background: painted after the window manager is up, since a window manager may
// set the root's background when it starts.
#include "support/Pattern.h"
#include "support/Xcb.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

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
    const xcb_pixmap_t pixmap = bench::patternPixmap(c);
    bench::showOnRoot(c, pixmap);
    // The root keeps its own hold on the background, so ours can go at once.
    xcb_free_pixmap(c.get(), pixmap);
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
