#include "platform/qt/wayland/FrameMapping.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::qt::wayland {

std::optional<ByteLayout> layoutOf(std::string_view format) {
    struct Named {
        std::string_view name;
        ByteLayout layout;
    };
    static constexpr Named kLayouts[] = {
        {"BGRx", {4, 2, 1, 0}}, {"BGRA", {4, 2, 1, 0}}, {"RGBx", {4, 0, 1, 2}},
        {"RGBA", {4, 0, 1, 2}}, {"xRGB", {4, 1, 2, 3}}, {"ARGB", {4, 1, 2, 3}},
        {"xBGR", {4, 3, 2, 1}}, {"ABGR", {4, 3, 2, 1}}, {"RGB", {3, 0, 1, 2}},
        {"BGR", {3, 2, 1, 0}},
    };
    for (const Named& n : kLayouts)
        if (n.name == format) return n.layout;
    return std::nullopt;
}

int framePixelOf(int logical, int logicalSize, int frameSize) {
    if (logicalSize <= 0) return 0;
    const std::int64_t p = (2 * std::int64_t(logical) + 1) * frameSize / (2 * std::int64_t(logicalSize));
    return int(p < frameSize ? p : frameSize - 1);
}

namespace {

// One row of frame pixels made screen pixels, for a layout known when compiled so
// that each channel is a fixed shift (four bytes a pixel) or byte (three): the
// compiler then converts many pixels at a time. `columns` gives each pixel's byte
// offset in the row when the monitor is scaled; without it the pixels lie packed.
template <int Bytes, int Red, int Green, int Blue>
inline Pixel screenPixel(const std::byte* p) {
    if constexpr (Bytes == 4) {
        std::uint32_t w; // the pixel's bytes as a little-endian word
        std::memcpy(&w, p, sizeof w);
        if constexpr (Red == 2 && Green == 1 && Blue == 0)
            return w | 0xFF000000u; // already the screen's word
        else
            return 0xFF000000u | ((w >> (8 * Red)) & 0xFFu) << 16 |
                   ((w >> (8 * Green)) & 0xFFu) << 8 | ((w >> (8 * Blue)) & 0xFFu);
    } else {
        return 0xFF000000u | Pixel(std::to_integer<std::uint8_t>(p[Red])) << 16 |
               Pixel(std::to_integer<std::uint8_t>(p[Green])) << 8 |
               Pixel(std::to_integer<std::uint8_t>(p[Blue]));
    }
}

template <int Bytes, int Red, int Green, int Blue>
void convertRow(const std::byte* __restrict src, const int* __restrict columns,
                Pixel* __restrict out, int count) {
    if (!columns) {
        for (int i = 0; i < count; ++i)
            out[i] = screenPixel<Bytes, Red, Green, Blue>(src + std::ptrdiff_t(i) * Bytes);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = screenPixel<Bytes, Red, Green, Blue>(src + columns[i]);
}

// A row of little-endian xRGB words made opaque, the common frame: one pass the
// compiler turns into a plain copy of many pixels at a time.
void copyOpaque(const std::byte* __restrict from, Pixel* __restrict to, int count) {
    for (int i = 0; i < count; ++i) {
        Pixel p;
        std::memcpy(&p, from + std::size_t(i) * sizeof(Pixel), sizeof p);
        to[i] = p | 0xFF000000u;
    }
}

using RowConverter = void (*)(const std::byte*, const int*, Pixel*, int);

template <int Bytes, int Red, int Green, int Blue>
constexpr std::pair<ByteLayout, RowConverter> converter() {
    return {ByteLayout{Bytes, Red, Green, Blue}, &convertRow<Bytes, Red, Green, Blue>};
}

// Every layout layoutOf() gives, alpha anywhere (it is ignored).
constexpr std::pair<ByteLayout, RowConverter> kConverters[] = {
    converter<4, 2, 1, 0>(), converter<4, 0, 1, 2>(), converter<4, 1, 2, 3>(),
    converter<4, 3, 2, 1>(), converter<3, 0, 1, 2>(), converter<3, 2, 1, 0>(),
};

// Any other layout a caller may make, a channel at a time.
void convertAnyRow(const std::byte* src, const int* columns, Pixel* out, int count,
                   const ByteLayout& l) {
    for (int i = 0; i < count; ++i) {
        const std::byte* p = src + (columns ? columns[i] : i * l.bytes);
        out[i] = 0xFF000000u | Pixel(std::to_integer<std::uint8_t>(p[l.red])) << 16 |
                 Pixel(std::to_integer<std::uint8_t>(p[l.green])) << 8 |
                 Pixel(std::to_integer<std::uint8_t>(p[l.blue]));
    }
}

RowConverter converterFor(const ByteLayout& l) {
    for (const auto& [layout, convert] : kConverters)
        if (layout == l) return convert;
    return nullptr;
}

bool unscaled(const MonitorFrame& m) {
    return m.frame.width == m.logical.width && m.frame.height == m.logical.height;
}

// Copies the part `part` (root coordinates) of monitor `m` into `target`, whose
// top-left pixel is root pixel (`origin`).
void copyPart(const MonitorFrame& m, Rect part, Point origin, PixelView target) {
    const FrameView& f = m.frame;
    const bool packed = unscaled(m);
    // a scaled monitor's columns, found once for every row
    std::vector<int> columns(packed ? 0 : std::size_t(part.width));
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] = framePixelOf(part.x + int(i) - m.logical.x, m.logical.width, f.width) *
                     f.layout.bytes;
    const RowConverter convert = converterFor(f.layout);
    const std::ptrdiff_t first = packed ? std::ptrdiff_t(part.x - m.logical.x) * f.layout.bytes : 0;
    for (int j = 0; j < part.height; ++j) {
        const int row = framePixelOf(part.y + j - m.logical.y, m.logical.height, f.height);
        const std::byte* src = f.data + std::ptrdiff_t(row) * f.stride + first;
        Pixel* out = target.row(part.y + j - origin.y) + (part.x - origin.x);
        const int* at = packed ? nullptr : columns.data();
        if (packed && f.layout == ByteLayout{})
            copyOpaque(src, out, part.width);
        else if (convert)
            convert(src, at, out, part.width);
        else
            convertAnyRow(src, at, out, part.width, f.layout);
    }
}

} // namespace

void readBlock(std::span<const MonitorFrame> monitors, Rect area, PixelView target) {
    const Rect block{area.x, area.y, target.width, target.height};
    // a block wholly on one monitor is overwritten wholly: no black first
    bool covered = false;
    for (const MonitorFrame& m : monitors)
        covered = covered || (m.frame.data && intersect(block, m.logical) == block);
    if (!covered) fillRect(target, {0, 0, target.width, target.height}, kBlack);
    for (const MonitorFrame& m : monitors) {
        if (!m.frame.data || m.frame.width <= 0 || m.frame.height <= 0) continue;
        const Rect part = intersect(block, m.logical);
        if (!part.empty()) copyPart(m, part, {area.x, area.y}, target);
    }
}

} // namespace platform::qt::wayland
