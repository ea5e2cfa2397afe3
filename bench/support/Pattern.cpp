/*
 * Paints the coordinate pattern on the root and checks magnified pixels against it. patternPixmap
 * uploads the pattern in bands, showOnRoot makes the pixmap visible, and showsDoubled compares a
 * block read back from the screen with rootPixel, which knows only the unshifted pattern.
 */
#include "support/Pattern.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

bool showsDoubled(const xcb_screen_t& s, const std::uint32_t* pixels, int width, int originX,
                  int originY, int shownWidth, int shownHeight) {
    for (int j = 0; j < shownHeight; ++j) {
        const std::uint32_t* row = pixels + std::ptrdiff_t(j) * width;
        // Halving gives each root pixel two columns and two rows: i = 0 and 1 want originX, i = 2
        // and 3 want originX + 1. The mask drops the top byte, which carries no colour.
        for (int i = 0; i < shownWidth; ++i)
            if ((row[i] & kRgbMask) != rootPixel(s, originX + i / 2, originY + j / 2)) return false;
    }
    return true;
}

xcb_pixmap_t patternPixmap(const Connection& c, int shift) {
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
    // At width 1920 a row is 7680 bytes, so a limit of 262140 bytes, less the 64 kept for the
    // request header, gives 34 rows.
    const int rows = int(std::clamp<std::size_t>(maxBytes / (std::size_t(width) * 4), 1, 256));
    std::vector<std::uint32_t> band(std::size_t(width) * std::size_t(rows));
    for (int y0 = 0; y0 < height; y0 += rows) {
        const int n = std::min(rows, height - y0);
        for (int j = 0; j < n; ++j)
            for (int x = 0; x < width; ++x)
                band[std::size_t(j) * std::size_t(width) + std::size_t(x)] =
                    patternAt(x + shift, y0 + j + shift);
        xcb_put_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(width),
                      std::uint16_t(n), 0, std::int16_t(y0), 0, s.root_depth,
                      std::uint32_t(std::size_t(n) * std::size_t(width) * 4),
                      reinterpret_cast<const std::uint8_t*>(band.data()));
    }
    xcb_free_gc(c.get(), gc);
    return pixmap;
}

void showOnRoot(const Connection& c, xcb_pixmap_t pixmap) {
    xcb_change_window_attributes(c.get(), c.root(), XCB_CW_BACK_PIXMAP, &pixmap);
    // A new background is not painted by itself; clearing does it, and zero width and height reach
    // to the window's far edges.
    xcb_clear_area(c.get(), 0, c.root(), 0, 0, 0, 0);
    c.sync();
}

} // namespace bench
