#include "platform/qt/wayland/ScreencopyRegions.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using platform::Pixel;
using platform::PixelView;
using platform::Rect;
using namespace platform::qt::wayland;

namespace {

struct Layout {
    std::string name;
    std::vector<Rect> outputs;
    Rect block;
};

// The output a root pixel is shown by: the first that holds it, as the reader
// copies a place shown twice only once.
int outputAt(const std::vector<Rect>& outputs, int x, int y) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Rect& o = outputs[i];
        if (x >= o.x && x < o.right() && y >= o.y && y < o.bottom()) return int(i);
    }
    return -1;
}

class Regions : public testing::TestWithParam<Layout> {};

// Every pixel of the block is copied once, from the output that shows it, at
// that output's own coordinates; a pixel on no output is copied from none.
TEST_P(Regions, CoverEachPixelOnAnOutputOnceFromThatOutput) {
    const Layout& l = GetParam();
    const std::vector<OutputRegion> regions = regionsOf(l.outputs, l.block);
    for (int y = l.block.y; y < l.block.bottom(); ++y)
        for (int x = l.block.x; x < l.block.right(); ++x) {
            int copies = 0;
            for (const OutputRegion& r : regions) {
                if (x < r.root.x || x >= r.root.right() || y < r.root.y || y >= r.root.bottom())
                    continue;
                ++copies;
                const Rect& o = l.outputs[r.output];
                ASSERT_EQ(int(r.output), outputAt(l.outputs, x, y)) << x << "," << y;
                ASSERT_EQ(r.local.x + (x - r.root.x), x - o.x);
                ASSERT_EQ(r.local.y + (y - r.root.y), y - o.y);
                ASSERT_EQ(r.local.width, r.root.width);
                ASSERT_EQ(r.local.height, r.root.height);
            }
            ASSERT_EQ(copies, outputAt(l.outputs, x, y) < 0 ? 0 : 1) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Regions,
    testing::Values(
        Layout{"WhollyOnOne", {{0, 0, 1280, 720}}, {100, 80, 650, 550}},
        Layout{"PastTheRightAndBottomEdges", {{0, 0, 1280, 720}}, {1000, 500, 650, 550}},
        Layout{"AcrossASeam", {{0, 0, 1280, 720}, {1280, 0, 640, 480}}, {1000, 300, 650, 550}},
        Layout{"AcrossAGap", {{0, 0, 640, 480}, {700, 0, 640, 480}}, {500, 100, 400, 100}},
        Layout{"NegativePlaces", {{-1920, -200, 1920, 1080}, {0, 0, 1280, 720}},
               {-300, -250, 650, 550}},
        Layout{"OffEveryOutput", {{0, 0, 1280, 720}}, {1400, 800, 100, 100}},
        Layout{"AMirrorCopiedOnce", {{0, 0, 800, 600}, {0, 0, 800, 600}}, {700, 500, 300, 300}},
        Layout{"FourAroundACorner",
               {{0, 0, 100, 100}, {100, 0, 100, 100}, {0, 100, 100, 100}, {100, 100, 100, 100}},
               {90, 90, 20, 20}}),
    [](const auto& p) { return p.param.name; });

struct ShmCase {
    std::string name;
    std::uint32_t code;
    int bytes;
    // where the format's definition puts red, green and blue in its little-endian
    // word (bit shifts)
    int redShift, greenShift, blueShift;
};

constexpr std::uint32_t fourcc(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

class ShmFormats : public testing::TestWithParam<ShmCase> {};

// A pixel written as its format defines it, word by word in memory, is read as
// the colour it holds.
TEST_P(ShmFormats, ReadTheColourTheFormatDefines) {
    const ShmCase& c = GetParam();
    const auto layout = layoutOfShm(c.code);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->bytes, c.bytes);
    // the fourth byte, where there is one, holds whatever the colours leave: the
    // four shifts of a 32-bit word add up to 48
    const std::uint32_t word = 0x12u << c.redShift | 0x34u << c.greenShift | 0x56u << c.blueShift |
                               (c.bytes == 4 ? 0xABu << (48 - c.redShift - c.greenShift - c.blueShift) : 0u);
    std::array<std::byte, 4> bytes{};
    for (int i = 0; i < c.bytes; ++i) bytes[std::size_t(i)] = std::byte((word >> (8 * i)) & 0xFFu);
    const FrameView frame = frameOf(bytes.data(), 1, 1, 4, *layout, false);
    Pixel out = 0;
    readBlock(std::vector<MonitorFrame>{{{0, 0, 1, 1}, frame}}, {0, 0, 1, 1}, {&out, 1, 1, 1});
    EXPECT_EQ(out, 0xFF123456u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ShmFormats,
    testing::Values(ShmCase{"ARGB8888", 0, 4, 16, 8, 0}, ShmCase{"XRGB8888", 1, 4, 16, 8, 0},
                    ShmCase{"XBGR8888", fourcc("XB24"), 4, 0, 8, 16},
                    ShmCase{"ABGR8888", fourcc("AB24"), 4, 0, 8, 16},
                    ShmCase{"BGRX8888", fourcc("BX24"), 4, 8, 16, 24},
                    ShmCase{"BGRA8888", fourcc("BA24"), 4, 8, 16, 24},
                    ShmCase{"RGBX8888", fourcc("RX24"), 4, 24, 16, 8},
                    ShmCase{"RGBA8888", fourcc("RA24"), 4, 24, 16, 8},
                    ShmCase{"RGB888", fourcc("RG24"), 3, 16, 8, 0},
                    ShmCase{"BGR888", fourcc("BG24"), 3, 0, 8, 16}),
    [](const auto& p) { return p.param.name; });

TEST(ShmFormats, OnesThatCannotBeTakenApartAreRefused) {
    for (const std::uint32_t code : {fourcc("RG16"), fourcc("AR30"), fourcc("NV12"), 2u})
        EXPECT_FALSE(layoutOfShm(code)) << code;
}

// A compositor that writes the copy bottom row first (its renderer reads the
// picture upside down) still gives the block upright.
TEST(CopiedFrames, BottomRowFirstIsReadUpright) {
    const std::uint32_t rows[3] = {0x00AA0001u, 0x00AA0002u, 0x00AA0003u}; // as written
    const auto* data = reinterpret_cast<const std::byte*>(rows);
    for (const bool bottomUp : {false, true}) {
        const FrameView frame = frameOf(data, 1, 3, 4, *layoutOfShm(1), bottomUp);
        Pixel out[3] = {};
        readBlock(std::vector<MonitorFrame>{{{5, 7, 1, 3}, frame}}, {5, 7, 1, 3}, {out, 1, 3, 1});
        EXPECT_EQ(out[0], bottomUp ? 0xFFAA0003u : 0xFFAA0001u);
        EXPECT_EQ(out[2], bottomUp ? 0xFFAA0001u : 0xFFAA0003u);
    }
}

} // namespace
