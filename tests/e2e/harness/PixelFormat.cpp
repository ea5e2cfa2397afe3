#include "harness/PixelFormat.h"

#include "harness/Xcb.h"

#include <bit>
#include <stdexcept>
#include <string>

namespace quorvel::e2e {
namespace {

xcb_visualtype_t* rootVisual(xcb_connection_t* c) {
    xcb_screen_t* screen = firstScreen(c);
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) return v.data;
    throw std::runtime_error("root visual not found");
}

const xcb_format_t& zpixmapFormat(xcb_connection_t* c, uint8_t depth) {
    for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) return *f.data;
    throw std::runtime_error("no pixmap format for depth " + std::to_string(depth));
}

int channelShift(uint32_t mask) {
    if (std::popcount(mask) != 8 || (mask >> std::countr_zero(mask)) != 0xFF)
        throw std::runtime_error("only 8-bit colour channels are supported");
    return std::countr_zero(mask);
}

} // namespace

std::size_t PixelFormat::stride(int width) const {
    const auto bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel);
    const auto pad = static_cast<std::size_t>(scanlinePad);
    return (bits + pad - 1) / pad * pad / 8;
}

uint32_t PixelFormat::toRgb(uint32_t pixel) const {
    return ((pixel >> redShift) & 0xFF) << 16 | ((pixel >> greenShift) & 0xFF) << 8 |
           ((pixel >> blueShift) & 0xFF);
}

uint32_t PixelFormat::fromRgb(uint32_t rgb) const {
    return ((rgb >> 16) & 0xFF) << redShift | ((rgb >> 8) & 0xFF) << greenShift |
           (rgb & 0xFF) << blueShift;
}

uint32_t PixelFormat::load(const uint8_t* bytes) const {
    uint32_t pixel = 0;
    const std::size_t n = bytesPerPixel();
    for (std::size_t i = 0; i < n; ++i) {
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
    if (format.bits_per_pixel != 24 && format.bits_per_pixel != 32)
        throw std::runtime_error("unsupported bits per pixel " +
                                 std::to_string(format.bits_per_pixel));
    PixelFormat pf;
    pf.depth = screen->root_depth;
    pf.bitsPerPixel = format.bits_per_pixel;
    pf.scanlinePad = format.scanline_pad;
    pf.msbFirst = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    pf.redShift = channelShift(visual->red_mask);
    pf.greenShift = channelShift(visual->green_mask);
    pf.blueShift = channelShift(visual->blue_mask);
    return pf;
}

} // namespace quorvel::e2e
