/*
 * Works out how the root window's pixels are laid out in image data and converts between that
 * layout and 0xRRGGBB. The visual supplies the colour masks, while the connection's setup supplies
 * pixel size, row padding and byte order. Reading goes from bytes through load to toRgb; writing
 * goes from fromRgb through store. Layouts the conversions cannot handle are rejected when the
 * format is built, so the conversions themselves check nothing.
 */
#include "harness/PixelFormat.h"

#include "harness/Xcb.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace quorvel::e2e {
namespace {

// The result points into the connection's setup data, so it is not freed and lasts as long as the
// connection.
xcb_visualtype_t* rootVisual(xcb_connection_t* c) {
    xcb_screen_t* screen = firstScreen(c);
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) return v.data;
    throw std::runtime_error("root visual not found");
}

// Depth counts the meaningful bits, not the storage: a depth of 24 is often kept in 32 bits per
// pixel.
const xcb_format_t& zpixmapFormat(xcb_connection_t* c, uint8_t depth) {
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) return *f.data;
    throw std::runtime_error("no pixmap format for depth " + std::to_string(depth));
}

// A channel's bits, one run from `shift` up.
void channel(uint32_t mask, int& shift, int& bits) {
    shift = std::countr_zero(mask);
    bits = std::popcount(mask);
    // A single run shifted down to bit 0 has no bit in common with itself plus one: 0xF800 gives
    // 0x1F, and 0x1F & 0x20 is 0. A zero mask is tested first, as its shift of 32 would be
    // invalid.
    if (mask == 0 || ((mask >> shift) & ((mask >> shift) + 1)) != 0)
        throw std::runtime_error("a colour channel is not one run of bits");
}

// `value` of `from` bits as `to` bits: the top bits when narrowing, repeated bits when widening.
uint32_t rescale(uint32_t value, int from, int to) {
    if (from >= to) return value >> (from - to);
    uint32_t wide = 0;
    int filled = 0;
    // Widening 5 bits to 8, 22 gives 22 << 3 = 176, then 22 >> 2 = 5 fills the low bits, making
    // 181. Full scale stays full scale: 31 becomes 255. The loop needs a nonzero `from`, which
    // channel ensures.
    while (filled < to) {
        const int shift = to - filled - from;
        wide |= shift >= 0 ? value << shift : value >> -shift;
        filled += from;
    }
    return wide & ((1u << to) - 1);
}

} // namespace

std::size_t PixelFormat::stride(int width) const {
    const auto bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel);
    const auto pad = static_cast<std::size_t>(scanlinePad);
    // Rounds up to a whole pad unit: 3 pixels of 24 bits are 72 bits, padded to 96 with a pad of
    // 32, so 12 bytes.
    return (bits + pad - 1) / pad * pad / 8;
}

uint32_t PixelFormat::toRgb(uint32_t pixel) const {
    const auto to8 = [pixel](int shift, int bits) {
        return rescale((pixel >> shift) & ((1u << bits) - 1), bits, 8);
    };
    return to8(redShift, redBits) << 16 | to8(greenShift, greenBits) << 8 |
           to8(blueShift, blueBits);
}

// Bits outside the three channels come out as 0, so a pixel that had any set there does not
// survive a round trip through toRgb.
uint32_t PixelFormat::fromRgb(uint32_t rgb) const {
    const auto from8 = [rgb](int byte, int shift, int bits) {
        return rescale((rgb >> (8 * byte)) & 0xFF, 8, bits) << shift;
    };
    return from8(2, redShift, redBits) | from8(1, greenShift, greenBits) |
           from8(0, blueShift, blueBits);
}

uint32_t PixelFormat::load(const uint8_t* bytes) const {
    uint32_t pixel = 0;
    const std::size_t n = bytesPerPixel();
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes 0x12 0x34 load as 0x1234 when the most significant comes first, otherwise as
        // 0x3412.
        const std::size_t significance = msbFirst ? n - 1 - i : i;
        pixel |= static_cast<uint32_t>(bytes[i]) << (8 * significance);
    }
    return pixel;
}

void PixelFormat::store(uint8_t* bytes, uint32_t pixel) const {
    const std::size_t n = bytesPerPixel();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t significance = msbFirst ? n - 1 - i : i;
        bytes[i] = static_cast<uint8_t>(pixel >> (8 * significance));
    }
}

PixelFormat rootPixelFormat(xcb_connection_t* c) {
    const xcb_screen_t* screen = firstScreen(c);
    const xcb_visualtype_t* visual = rootVisual(c);
    if (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        throw std::runtime_error("root visual is not TrueColor");
    const xcb_format_t& format = zpixmapFormat(c, screen->root_depth);
    // load and store move whole bytes, so sizes such as 4 bits per pixel are refused.
    if (format.bits_per_pixel != 16 && format.bits_per_pixel != 24 && format.bits_per_pixel != 32)
        throw std::runtime_error("unsupported bits per pixel " +
                                 std::to_string(format.bits_per_pixel));
    PixelFormat pf;
    pf.depth = screen->root_depth;
    pf.bitsPerPixel = format.bits_per_pixel;
    pf.scanlinePad = format.scanline_pad;
    pf.msbFirst = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    channel(visual->red_mask, pf.redShift, pf.redBits);
    channel(visual->green_mask, pf.greenShift, pf.greenBits);
    channel(visual->blue_mask, pf.blueShift, pf.blueBits);
    return pf;
}

} // namespace quorvel::e2e
