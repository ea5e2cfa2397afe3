/*
 * Turns image bytes in the X server's pixel format into opaque 32-bit pixels with red, green and
 * blue in the low 24 bits. The layout is read from the connection's setup data, and the converter
 * built from it rejects formats it cannot handle by throwing, before any image is touched.
 * Conversion then goes row by row, either as a near copy or by assembling each raw pixel and
 * scaling its channels.
 */
#include "platform/qt/XcbPixelFormat.h"

#include "platform/Failure.h"

#include <xcb/xcb.h>

#include <bit>
#include <cstring>
#include <string>

namespace platform::qt {

namespace {

// The result points into the setup data, which the connection owns: it must not be freed or
// outlive the connection.
const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, std::uint32_t visual) {
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual) return v.data;
    return nullptr;
}

// Depth alone does not give the storage size: pixels of depth 24 may take 24 or 32 bits.
const xcb_format_t* findFormat(const xcb_setup_t* setup, int depth) {
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) return f.data;
    return nullptr;
}

} // namespace

PixelLayout layoutOf(xcb_connection_t* connection, int depth, std::uint32_t visual) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_visualtype_t* type = findVisual(setup, visual);
    const xcb_format_t* format = findFormat(setup, depth);
    if (!type || !format)
        throw Failure("the screen's depth " + std::to_string(depth) + " has no pixel format");
    // Only in these two classes do the visual's masks split a pixel into channels.
    if (type->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
        type->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)
        throw Failure("the screen's depth " + std::to_string(depth) +
                      " is a palette, which cannot be read");
    PixelLayout layout;
    layout.depth = depth;
    layout.bitsPerPixel = format->bits_per_pixel;
    layout.scanlinePad = format->scanline_pad;
    layout.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    layout.redMask = type->red_mask;
    layout.greenMask = type->green_mask;
    layout.blueMask = type->blue_mask;
    return layout;
}

PixelConverter::Channel::Channel(std::uint32_t m)
    : mask(m), shift(std::countr_zero(m)), bits(std::popcount(m)) {
    // Shifted down, an unbroken run has only low ones, so adding 1 shares no bit with it: 0xF800
    // gives 0x1F & 0x20 = 0, while 0x5 gives 5 & 6 = 4 and is refused. A zero mask has a shift of
    // 32, which is undefined on 32 bits, hence the guard.
    const std::uint32_t run = m >> (m ? shift : 0);
    if (m == 0 || (run & (run + 1u)) != 0)
        throw Failure("a colour channel of the screen is not one run of bits");
    if (bits > 8) return;
    const std::uint32_t top = (std::uint32_t(1) << bits) - 1u;
    // Scales to 0..255, rounding to nearest: with 5 bits, 16 becomes (4080 + 15) / 31 = 132 and 31
    // becomes 255.
    for (std::uint32_t v = 0; v <= top; ++v)
        scaled[v] = std::uint8_t((v * 255u + top / 2u) / top);
}

PixelConverter::PixelConverter(const PixelLayout& layout)
    : layout_(layout), red_(layout.redMask), green_(layout.greenMask), blue_(layout.blueMask),
      bytesPerPixel_(layout.bitsPerPixel / 8) {
    const int bpp = layout.bitsPerPixel;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        throw Failure("the screen's " + std::to_string(bpp) + " bits a pixel cannot be read");
    // Whole-byte padding keeps the division by 8 in stride() exact.
    if (layout.scanlinePad % 8 != 0 || layout.scanlinePad <= 0)
        throw Failure("the screen's rows are not padded to whole bytes");
    // Pixels can be copied as they are only if the server's byte order is also the host's.
    const bool hostOrder = layout.msbFirst == (std::endian::native == std::endian::big);
    sameAsPixel_ = bpp == 32 && hostOrder && layout.redMask == 0x00FF0000u &&
                   layout.greenMask == 0x0000FF00u && layout.blueMask == 0x000000FFu;
}

std::size_t PixelConverter::stride(int width) const {
    const std::size_t pad = std::size_t(layout_.scanlinePad);
    const std::size_t bits = std::size_t(width) * std::size_t(layout_.bitsPerPixel);
    // Rounds up to the pad: 3 pixels of 24 bits padded to 32 take 72 bits, so 96, or 12 bytes.
    return (bits + pad - 1) / pad * pad / 8;
}

std::uint32_t PixelConverter::load(const std::uint8_t* p) const {
    std::uint32_t raw = 0;
    for (int i = 0; i < bytesPerPixel_; ++i) {
        // Bytes 0x34 0x12 load as 0x1234 with the least significant first, and as 0x3412
        // otherwise.
        const int significance = layout_.msbFirst ? bytesPerPixel_ - 1 - i : i;
        raw |= std::uint32_t(p[i]) << (8 * significance);
    }
    return raw;
}

void PixelConverter::convertRow(const std::uint8_t* in, Pixel* out, int width) const {
    if (sameAsPixel_) {
        // The common screen: a straight copy, the pad byte made opaque on the way.
        for (int x = 0; x < width; ++x) {
            Pixel p;
            // Copied bytewise because the input need not be aligned for a Pixel.
            std::memcpy(&p, in + std::size_t(x) * sizeof(Pixel), sizeof p);
            out[x] = p | kOpaque;
        }
        return;
    }
    for (int x = 0; x < width; ++x, in += bytesPerPixel_) {
        const std::uint32_t raw = load(in);
        out[x] = kOpaque | red_.to8(raw) << 16 | green_.to8(raw) << 8 | blue_.to8(raw);
    }
}

void PixelConverter::convert(const std::uint8_t* data, std::size_t length, PixelView target) const {
    // Also keeps height - 1 below from wrapping when made unsigned.
    if (target.width <= 0 || target.height <= 0) return;
    const std::size_t rowBytes = stride(target.width);
    const std::size_t lastRow = std::size_t(target.width) * std::size_t(bytesPerPixel_);
    // The last row may come without its padding: two rows of 9 bytes at a stride of 12 need 21
    // bytes, not 24.
    if (length < rowBytes * std::size_t(target.height - 1) + lastRow)
        throw Failure("the X server sent a short image");
    for (int y = 0; y < target.height; ++y)
        convertRow(data + rowBytes * std::size_t(y), target.row(y), target.width);
}

} // namespace platform::qt
