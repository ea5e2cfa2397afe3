#include "platform/win32/Win32Clipboard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::Bitmap;

// A picture whose every pixel is different, so a flipped row, a swapped channel or a
// row without its padding shows.
Bitmap numbered(int width, int height) {
    Bitmap b(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.view().row(y)[x] = 0xFF000000u | std::uint32_t(x * 7 + 1) << 16 |
                                 std::uint32_t(y * 11 + 2) << 8 | std::uint32_t(x + y);
    return b;
}

class DibOf : public ::testing::TestWithParam<std::pair<int, int>> {};

// CF_DIB is a BITMAPINFOHEADER and bottom-up 24-bit rows padded to four bytes, the
// picture's pixels exactly.
TEST_P(DibOf, HoldsThePicturesPixelsBottomUpIn24Bits) {
    const auto [width, height] = GetParam();
    const Bitmap picture = numbered(width, height);
    const std::vector<unsigned char> dib = platform::win32::dibOf(picture.view());
    BITMAPINFOHEADER header{};
    ASSERT_GE(dib.size(), sizeof header);
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biWidth, width);
    EXPECT_EQ(header.biHeight, height); // positive: bottom-up
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(header.biCompression, DWORD(BI_RGB));
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    ASSERT_EQ(dib.size(), sizeof header + stride * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = dib.data() + sizeof header +
                                     std::size_t(height - 1 - y) * stride + std::size_t(x) * 3;
            const std::uint32_t got = 0xFF000000u | std::uint32_t(p[2]) << 16 |
                                      std::uint32_t(p[1]) << 8 | p[0];
            ASSERT_EQ(got, picture.at(x, y)) << "at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DibOf,
                         ::testing::Values(std::pair{1, 1}, std::pair{3, 2}, std::pair{5, 7},
                                           std::pair{306, 298}));

// The imaging component encodes a PNG of the picture (the signature and its size in
// the header; decoding is the reader's part).
TEST(PngOf, IsAPngOfThePicturesSize) {
    const platform::win32::ComApartment com;
    const Bitmap picture = numbered(37, 21);
    const std::vector<unsigned char> png = platform::win32::pngOf(picture.view());
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 |
               std::uint32_t(png[at + 2]) << 8 | png[at + 3];
    };
    EXPECT_EQ(be32(16), 37u);
    EXPECT_EQ(be32(20), 21u);
}

} // namespace
