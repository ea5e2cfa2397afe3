/*
 * Turns XPM text into a Bitmap in two passes over one array of strings: the colour lines fill a
 * table indexed by pixel character, then the rows are looked up in it. Position alone tells the
 * parts apart, with the header at 0, colours from 1 and rows straight after. Stretching works on a
 * decoded Bitmap and recognises see-through pixels by their exact value.
 */
#include "platform/win32/Xpm.h"

#include "platform/Failure.h"
#include "platform/Stretch.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::win32 {

namespace {

Pixel colourOf(const char* text) {
    if (std::strcmp(text, "None") == 0) return kTransparent;
    if (text[0] != '#' || std::strlen(text) != 7) throw Failure("XPM colour not #RRGGBB");
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(text + 1, &end, 16);
    if (*end != '\0') throw Failure("XPM colour not hexadecimal");
    // The alpha byte keeps black apart from kTransparent: #000000 becomes 0xFF000000, not 0.
    return 0xFF000000u | Pixel(rgb);
}

} // namespace

Bitmap decodeXpm(const char* const* lines) {
    int width = 0, height = 0, colours = 0, perPixel = 0;
    if (std::sscanf(lines[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 ||
        perPixel != 1 || width <= 0 || height <= 0 || colours <= 0)
        throw Failure("XPM header not understood");
    // A None entry holds the same zero as an unset one, so known records which characters were
    // declared.
    std::array<Pixel, 256> table{};
    std::array<bool, 256> known{};
    for (int i = 1; i <= colours; ++i) {
        const char* line = lines[i];
        // Unsigned, so a character above 127 indexes the upper half of the table instead of going
        // negative.
        const auto key = static_cast<unsigned char>(line[0]);
        const char* c = std::strstr(line + 1, " c ");
        if (!c) throw Failure("XPM colour line not understood");
        // The colour must end its line, since colourOf checks the length of all that follows " c
        // ".
        table[key] = colourOf(c + 3);
        known[key] = true;
    }
    Bitmap picture(width, height, kTransparent);
    const PixelView view = picture.view();
    for (int y = 0; y < height; ++y) {
        const char* row = lines[1 + colours + y];
        if (std::strlen(row) != std::size_t(width)) throw Failure("XPM row of the wrong length");
        for (int x = 0; x < width; ++x) {
            const auto key = static_cast<unsigned char>(row[x]);
            if (!known[key]) throw Failure("XPM pixel of no colour");
            view.row(y)[x] = table[key];
        }
    }
    return picture;
}

Bitmap stretchedOver(const Bitmap& picture, int width, int height, Pixel under) {
    Bitmap stretched(width, height, under);
    stretchNearest(picture.view(), stretched.view(), {0, 0, width, height});
    const PixelView view = stretched.view();
    // Nearest neighbour copies values unmixed, so a transparent pixel still equals kTransparent
    // here.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (view.row(y)[x] == kTransparent) view.row(y)[x] = under;
    return stretched;
}

} // namespace platform::win32
