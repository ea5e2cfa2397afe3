#include "platform/qt/wayland/FrameMapping.h"

#include <cstdint>
#include <cstring>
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

inline Pixel pixelAt(const std::byte* p, const ByteLayout& l) {
    return 0xFF000000u | (Pixel(std::to_integer<std::uint8_t>(p[l.red])) << 16) |
           (Pixel(std::to_integer<std::uint8_t>(p[l.green])) << 8) |
           Pixel(std::to_integer<std::uint8_t>(p[l.blue]));
}

// A row of little-endian xRGB words made opaque; the frame and the target never
// overlap, which lets the compiler copy many pixels at a time.
void copyOpaque(const std::byte* __restrict from, Pixel* __restrict to, int count) {
    for (int i = 0; i < count; ++i) {
        Pixel p;
        std::memcpy(&p, from + std::size_t(i) * sizeof(Pixel), sizeof p);
        to[i] = p | 0xFF000000u;
    }
}

bool unscaled(const MonitorFrame& m) {
    return m.frame.width == m.logical.width && m.frame.height == m.logical.height;
}

// Copies the part `part` (root coordinates) of monitor `m` into `target`, whose
// top-left pixel is root pixel (`origin`).
void copyPart(const MonitorFrame& m, Rect part, Point origin, PixelView target) {
    const FrameView& f = m.frame;
    std::vector<int> columns(std::size_t(part.width));
    for (int i = 0; i < part.width; ++i)
        columns[std::size_t(i)] =
            framePixelOf(part.x + i - m.logical.x, m.logical.width, f.width) * f.layout.bytes;
    const bool straight = unscaled(m) && f.layout == ByteLayout{};
    for (int j = 0; j < part.height; ++j) {
        const int row = framePixelOf(part.y + j - m.logical.y, m.logical.height, f.height);
        const std::byte* src = f.data + std::ptrdiff_t(row) * f.stride;
        Pixel* out = target.row(part.y + j - origin.y) + (part.x - origin.x);
        if (straight) {
            // the common case, a plain little-endian xRGB word per pixel: one pass
            copyOpaque(src + columns[0], out, part.width);
            continue;
        }
        for (int i = 0; i < part.width; ++i)
            out[i] = pixelAt(src + columns[std::size_t(i)], f.layout);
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
