/*
 * Checks readBlock, which assembles a block of the desktop from the monitors' frames, against a
 * model compositor. ModelFrame renders sceneAt() for one monitor at its scale, byte order and
 * padded stride, and wraps the bytes in the FrameView that readBlock takes. The parameterised test
 * reads a block through those views and compares each pixel with the scene, or with black where no
 * monitor lies. Two plain tests cover a monitor without a frame and format names that layoutOf
 * must refuse.
 */
#include "platform/qt/wayland/FrameMapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using platform::Pixel;
using platform::Rect;
using namespace platform::qt::wayland;

namespace {

// The desktop as the user sees it: every logical pixel (root coordinates, also
// negative ones) has its own colour.
Pixel sceneAt(int x, int y) {
    // The offset of 2048 keeps negative coordinates distinct: (-20, -16) becomes 0x7EC and 0x7F0,
    // giving 0xFF7EC7F0. Places 4096 apart share a colour, far more than these cases span.
    return 0xFF000000u | (Pixel(x + 2048) & 0xFFFu) << 12 | (Pixel(y + 2048) & 0xFFFu);
}

// A monitor of the model compositor: its logical place, its scale as num/den and
// the byte order it sends.
struct ModelMonitor {
    Rect logical;
    int num = 1;
    int den = 1;
    std::string format = "BGRx";
};

// What the compositor sends for a monitor: the scene scaled up by nearest
// neighbour (each frame pixel shows the logical pixel under its centre), each
// pixel written byte by byte in the order its format's name gives, the unused
// byte 0, and rows padded so the stride is not the width.
struct ModelFrame {
    std::vector<std::byte> bytes;
    FrameView view;

    explicit ModelFrame(const ModelMonitor& m) {
        // The cases use sizes that scale to whole pixels, such as 64 x 48 at 5/4 to 80 x 60, so
        // the division drops nothing.
        const int w = m.logical.width * m.num / m.den;
        const int h = m.logical.height * m.num / m.den;
        const int size = m.format.size() == 3 ? 3 : 4;
        // A 64-pixel row of BGRx takes 268 bytes instead of 256, and a 16-pixel row of RGB 60
        // instead of 48, so stepping by width fails.
        const std::ptrdiff_t stride = std::ptrdiff_t(w) * size + 12;
        bytes.resize(std::size_t(stride * h));
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                // The centre (px + 1/2) * den / num in whole numbers, rounded down. At 5/4 the
                // frame columns 0 to 4 show logical columns 0, 1, 2, 2, 3.
                const int lx = (2 * px + 1) * m.den / (2 * m.num);
                const int ly = (2 * py + 1) * m.den / (2 * m.num);
                const Pixel p = sceneAt(m.logical.x + lx, m.logical.y + ly);
                std::byte* at = bytes.data() + py * stride + px * size;
                for (std::size_t i = 0; i < m.format.size(); ++i) {
                    const char c = m.format[i];
                    // Anything but R, G and B, so A as well as x, is written as 0. The expected
                    // pixels have 0xFF on top, so the reader has to supply the opaque byte itself.
                    const int shift = c == 'R' ? 16 : c == 'G' ? 8 : c == 'B' ? 0 : -1;
                    at[i] = shift < 0 ? std::byte{0} : std::byte((p >> shift) & 0xFFu);
                }
            }
        // The view points into this object's bytes, so it is taken after the resize, and a copied
        // ModelFrame would still refer to the first one's memory. The format must be one that
        // layoutOf knows.
        view = {bytes.data(), w, h, stride, *layoutOf(m.format)};
    }
};

// Left and top bounds are included, right and bottom excluded, so monitors that touch do not both
// claim the seam.
bool onAnyMonitor(const std::vector<ModelMonitor>& monitors, int x, int y) {
    for (const auto& m : monitors)
        if (x >= m.logical.x && x < m.logical.right() && y >= m.logical.y && y < m.logical.bottom())
            return true;
    return false;
}

struct MappingCase {
    const char* name;
    std::vector<ModelMonitor> monitors;
    Rect block;
};

void PrintTo(const MappingCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameMapping : public testing::TestWithParam<MappingCase> {};

} // namespace

TEST_P(FrameMapping, EveryBlockPixelIsTheScenePixelUnderItOrBlackOffTheMonitors) {
    const MappingCase& c = GetParam();
    std::vector<ModelFrame> frames;
    frames.reserve(c.monitors.size());
    std::vector<MonitorFrame> monitors;
    for (const auto& m : c.monitors) {
        frames.emplace_back(m);
        monitors.push_back({m.logical, frames.back().view});
    }
    // No scene colour has 0x12 as its top byte, so a pixel that readBlock leaves unwritten cannot
    // pass for one.
    platform::Bitmap out(c.block.width, c.block.height, 0x12345678u);
    readBlock(monitors, c.block, out.view());
    int wrong = 0;
    for (int y = 0; y < c.block.height; ++y)
        for (int x = 0; x < c.block.width; ++x) {
            const int sx = c.block.x + x;
            const int sy = c.block.y + y;
            const Pixel want = onAnyMonitor(c.monitors, sx, sy) ? sceneAt(sx, sy) : platform::kBlack;
            // Every mismatch is counted but only the first three are reported, which keeps a
            // wholly wrong block readable.
            if (out.at(x, y) != want && ++wrong <= 3)
                ADD_FAILURE() << "root pixel " << sx << "," << sy << ": " << std::hex << out.at(x, y)
                              << " instead of " << want;
        }
}

// Each case lists its monitors and then the block, both in root coordinates. In
// AcrossTheSeamAtScales1And2 the block's columns 50 to 79 take 14 from the first monitor and 16
// from the second, whose height of 40 leaves rows 40 to 45 black there.
INSTANTIATE_TEST_SUITE_P(
    Monitors, FrameMapping,
    testing::Values(
        MappingCase{"Scale1", {{{0, 0, 64, 48}}}, {10, 7, 20, 15}},
        MappingCase{"Scale1_25", {{{0, 0, 64, 48}, 5, 4}}, {3, 5, 41, 30}},
        MappingCase{"Scale1_5", {{{0, 0, 64, 48}, 3, 2}}, {1, 2, 63, 45}},
        MappingCase{"Scale2", {{{0, 0, 64, 48}, 2, 1}}, {0, 0, 64, 48}},
        MappingCase{"WholeMonitorAtScale1_25", {{{0, 0, 64, 48}, 5, 4}}, {0, 0, 64, 48}},
        MappingCase{"PastTheRightAndBottomEdges", {{{0, 0, 64, 48}}}, {50, 40, 30, 20}},
        MappingCase{"OffEveryMonitor", {{{0, 0, 64, 48}}, {{100, 0, 32, 32}}}, {66, 50, 20, 10}},
        MappingCase{"AcrossTheSeamAtScales1And2",
                    {{{0, 0, 64, 48}}, {{64, 0, 40, 40}, 2, 1}},
                    {50, 30, 30, 16}},
        MappingCase{"AcrossAGapBetweenMonitors",
                    {{{0, 0, 64, 48}, 3, 2}, {{80, 8, 32, 32}, 5, 4}},
                    {56, 4, 40, 30}},
        MappingCase{"NegativePositionsLeftAndAbove",
                    {{{0, 0, 64, 48}}, {{-40, -32, 40, 32}, 2, 1}},
                    {-20, -16, 36, 28}},
        MappingCase{"EveryByteOrder",
                    {{{0, 0, 16, 16}, 1, 1, "RGBx"},
                     {{16, 0, 16, 16}, 1, 1, "xRGB"},
                     {{32, 0, 16, 16}, 1, 1, "xBGR"},
                     {{48, 0, 16, 16}, 1, 1, "RGBA"},
                     {{0, 16, 16, 16}, 1, 1, "BGRA"},
                     {{16, 16, 16, 16}, 1, 1, "ARGB"},
                     {{32, 16, 16, 16}, 1, 1, "ABGR"},
                     {{48, 16, 16, 16}, 1, 1, "RGB"},
                     {{0, 32, 16, 16}, 1, 1, "BGR"},
                     {{16, 32, 16, 16}, 2, 1, "RGBx"}},
                    {0, 0, 64, 48}}),
    [](const testing::TestParamInfo<MappingCase>& p) { return std::string(p.param.name); });

// The block lies wholly inside the monitor, so black here comes from the empty frame and not from
// being off the monitors.
TEST(FrameMappingWithoutFrames, AMonitorWhoseStreamHasSentNothingReadsBlack) {
    const MonitorFrame none{{0, 0, 8, 8}, {}};
    platform::Bitmap out(4, 4, 0x12345678u);
    readBlock({&none, 1}, {2, 2, 4, 4}, out.view());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out.at(x, y), platform::kBlack) << x << "," << y;
}

// Names must match exactly, including case: BGRx is accepted above, bgrx is not. The others hold
// YUV data, or channels that are not eight bits wide.
TEST(FrameLayouts, FormatsWithoutThreeEightBitChannelsAreRefused) {
    for (const char* format : {"NV12", "YUY2", "RGB16", "xRGB_210LE", "", "bgrx"})
        EXPECT_FALSE(layoutOf(format).has_value()) << format;
}
