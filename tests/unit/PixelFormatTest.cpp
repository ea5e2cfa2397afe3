/*
 * Feeds hand-written image bytes through PixelConverter and compares the opaque pixels that come
 * out. A PixelLayout gives the pixel size, byte order and channel masks; the converter checks it
 * on construction, and convert() then checks the byte count against the view it has to fill. Both
 * report a refusal as platform::Failure.
 */
#include "platform/Failure.h"
#include "platform/qt/XcbPixelFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using platform::Pixel;
using platform::qt::PixelConverter;
using platform::qt::PixelLayout;

namespace {

PixelLayout layout(int depth, int bitsPerPixel, std::uint32_t red, std::uint32_t green,
                   std::uint32_t blue, bool msbFirst = false) {
    PixelLayout l;
    l.depth = depth;
    l.bitsPerPixel = bitsPerPixel;
    l.msbFirst = msbFirst;
    l.redMask = red;
    l.greenMask = green;
    l.blueMask = blue;
    return l;
}

const PixelLayout kDepth24 = layout(24, 32, 0xFF0000, 0xFF00, 0xFF);
const PixelLayout kDepth24Packed = layout(24, 24, 0xFF0000, 0xFF00, 0xFF);
const PixelLayout kDepth24Msb = layout(24, 32, 0xFF0000, 0xFF00, 0xFF, true);
// Swaps the red and blue masks of kDepth24, so the same bytes must give 0xFF332211 instead of
// 0xFF112233: channels are placed by mask, not by byte position.
const PixelLayout kDepth24Bgr = layout(24, 32, 0xFF, 0xFF00, 0xFF0000);
const PixelLayout kDepth16 = layout(16, 16, 0xF800, 0x7E0, 0x1F);
const PixelLayout kDepth16Msb = layout(16, 16, 0xF800, 0x7E0, 0x1F, true);
const PixelLayout kDepth15 = layout(15, 16, 0x7C00, 0x3E0, 0x1F);
const PixelLayout kDepth30 = layout(30, 32, 0x3FF00000, 0xFFC00, 0x3FF);

// Passes just the bytes of one pixel, two or three in some formats, so the converter has to accept
// a last row without its padding to 32 bits.
Pixel convertOne(const PixelLayout& l, const std::vector<std::uint8_t>& bytes) {
    Pixel out = 0;
    PixelConverter(l).convert(bytes.data(), bytes.size(), {&out, 1, 1, 1});
    return out;
}

} // namespace

// One pixel as the server's bytes hold it, and the buffer pixel it must become.
TEST(PixelConverter, TurnsEachScreenFormatIntoOpaqueRgb) {
    // Narrow channels are stretched to 0..255. Bytes 10 84 read as 0x8410, which holds red 16,
    // green 32 and blue 16; 16 of 31 becomes 0x84 and 32 of 63 becomes 0x82. Ten-bit channels drop
    // their low two bits instead: 0x155AABFC holds 0x155, 0x2AA and 0x3FC, giving 55, AA and FF.
    const struct {
        const char* name;
        PixelLayout layout;
        std::vector<std::uint8_t> bytes;
        Pixel want;
    } cases[] = {
        {"depth 24, pad byte clear", kDepth24, {0x33, 0x22, 0x11, 0x00}, 0xFF112233},
        {"depth 24, pad byte set", kDepth24, {0x33, 0x22, 0x11, 0x5A}, 0xFF112233},
        {"depth 24, most significant byte first",
         kDepth24Msb,
         {0x00, 0x11, 0x22, 0x33},
         0xFF112233},
        {"depth 24, blue in the high bits", kDepth24Bgr, {0x33, 0x22, 0x11, 0x00}, 0xFF332211},
        {"depth 24 in three bytes", kDepth24Packed, {0x33, 0x22, 0x11}, 0xFF112233},
        {"depth 16, white", kDepth16, {0xFF, 0xFF}, 0xFFFFFFFF},
        {"depth 16, red", kDepth16, {0x00, 0xF8}, 0xFFFF0000},
        {"depth 16, green", kDepth16, {0xE0, 0x07}, 0xFF00FF00},
        {"depth 16, halves scaled to the full range", kDepth16, {0x10, 0x84}, 0xFF848284},
        {"depth 16, most significant byte first", kDepth16Msb, {0xF8, 0x00}, 0xFFFF0000},
        {"depth 15, white", kDepth15, {0xFF, 0x7F}, 0xFFFFFFFF},
        {"depth 15, blue", kDepth15, {0x1F, 0x00}, 0xFF0000FF},
        {"depth 15, one step of each", kDepth15, {0x21, 0x04}, 0xFF080808},
        {"depth 30, the top 8 bits of 10", kDepth30, {0xFC, 0xAB, 0x5A, 0x15}, 0xFF55AAFF},
        {"depth 30, white", kDepth30, {0xFF, 0xFF, 0xFF, 0x3F}, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convertOne(c.layout, c.bytes), c.want);
    }
}

// Rows are padded to 32 bits: in a 3-pixel row of 16-bit pixels the second row
// starts 8 bytes in, not 6.
TEST(PixelConverter, FollowsTheRowPadding) {
    // The 0xEE filler matches neither colour, so a second row read from byte 6 would start with a
    // wrong pixel.
    const std::vector<std::uint8_t> image{
        0x1F, 0,    0x1F, 0,    0x1F, 0,    0xEE, 0xEE,  // blue, padding
        0,    0xF8, 0,    0xF8, 0,    0xF8, 0xEE, 0xEE}; // red
    std::vector<Pixel> out(6);
    PixelConverter(kDepth16).convert(image.data(), image.size(), {out.data(), 3, 2, 3});
    EXPECT_EQ(out, (std::vector<Pixel>{0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFFFF0000,
                                       0xFFFF0000}));
}

TEST(PixelConverter, ShortImageIsAFailureNotAnOverread) {
    // Two rows need at least 8 + 6 = 14 bytes even without the final padding, so 13 is one byte
    // short.
    const std::vector<std::uint8_t> image(8 + 5); // one row of 3 and less than the next
    std::vector<Pixel> out(6);
    EXPECT_THROW(
        PixelConverter(kDepth16).convert(image.data(), image.size(), {out.data(), 3, 2, 3}),
        platform::Failure);
}

// The green mask 0xF0F0 has a gap at bits 8 to 11, so its value is not one run of bits that a
// shift could extract. A zero mask offers no bits to scale.
TEST(PixelConverter, RefusesLayoutsItCannotRead) {
    const struct {
        const char* name;
        PixelLayout layout;
    } cases[] = {
        {"4 bits a pixel", layout(4, 4, 0x8, 0x4, 0x3)},
        {"a channel with a hole", layout(24, 32, 0xFF0000, 0xF0F0, 0xFF)},
        {"a channel with no bits", layout(16, 16, 0xF800, 0, 0x1F)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Construction alone must throw, before any image bytes are supplied.
        EXPECT_THROW(PixelConverter{c.layout}, platform::Failure);
    }
}
