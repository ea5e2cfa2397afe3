/*
 * Does the arithmetic around a region copy, with no state and no Wayland calls. regionsOf comes
 * before the request and decides what to ask of which output. layoutOfShm and frameOf come after
 * the compositor's answer and say how the bytes in the buffer are to be read.
 */
#include "platform/qt/wayland/ScreencopyRegions.h"

#include <algorithm>

namespace platform::qt::wayland {

std::vector<OutputRegion> regionsOf(std::span<const Rect> outputs, Rect area) {
    std::vector<OutputRegion> out;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Rect& o = outputs[i];
        const Rect part = intersect(area, o);
        if (part.empty()) continue;
        // Only an identical rectangle counts as a mirror; outputs that overlap in part each get a
        // region.
        const bool mirror = std::any_of(outputs.begin(), outputs.begin() + std::ptrdiff_t(i),
                                        [&](const Rect& earlier) { return earlier == o; });
        if (mirror) continue;
        // A block from x 1900, 100 wide, meets an output starting at 1920 in 80 columns: root x
        // 1920, local x 0.
        out.push_back({i, {part.x - o.x, part.y - o.y, part.width, part.height}, part});
    }
    return out;
}

namespace {

// The first letter lands in the lowest byte: 'X', 'B', '2', '4' gives 0x34324258.
constexpr std::uint32_t fourcc(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

} // namespace

std::optional<ByteLayout> layoutOfShm(std::uint32_t format) {
    // Formats name a little-endian word from its high end: XRGB8888 has blue in
    // its first byte. The two oldest have small numbers of their own.
    struct Named {
        std::uint32_t code;
        const char* memoryOrder;
    };
    static constexpr Named kFormats[] = {
        {0, "BGRA"},                       // ARGB8888
        {1, "BGRx"},                       // XRGB8888
        {fourcc('X', 'B', '2', '4'), "RGBx"}, {fourcc('A', 'B', '2', '4'), "RGBA"},
        {fourcc('B', 'X', '2', '4'), "xRGB"}, {fourcc('B', 'A', '2', '4'), "ARGB"},
        {fourcc('R', 'X', '2', '4'), "xBGR"}, {fourcc('R', 'A', '2', '4'), "ABGR"},
        {fourcc('R', 'G', '2', '4'), "BGR"},  {fourcc('B', 'G', '2', '4'), "RGB"},
    };
    for (const Named& n : kFormats)
        if (n.code == format) return layoutOf(n.memoryOrder);
    return std::nullopt;
}

FrameView frameOf(const std::byte* data, int width, int height, std::ptrdiff_t stride,
                  ByteLayout layout, bool bottomUp) {
    // With 3 rows of 400 bytes the view starts at byte 800 and steps by -400. Without rows there
    // is no last one to start from.
    if (bottomUp && height > 0) return {data + stride * (height - 1), width, height, -stride, layout};
    return {data, width, height, stride, layout};
}

} // namespace platform::qt::wayland
