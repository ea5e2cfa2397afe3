#pragma once

// Sequences of size sets on a picture area, run on every backend's image storage: what
// Width and Height read back, which pixels drawn before survive, and that drawing after
// the last set lands in the image.

#include "platform/Failure.h"
#include "platform/PictureBox.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace resize_sequences {

using platform::Pixel;

constexpr Pixel kBack = 0xFF336699u;
constexpr int kStartWidth = 8;
constexpr int kStartHeight = 6;

struct Set {
    char side; // 'W' or 'H'
    double pixels;
    bool refused = false;
};

struct Case {
    const char* name;
    std::vector<Set> sets;
    int width; // read back after the sets
    int height;
    int keptWidth; // the top-left part drawn before that keeps its pixels
    int keptHeight;
};

inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

inline std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A pixel no other pixel of the start image shares, so a row or column moved to the
// wrong place shows.
constexpr Pixel drawnAt(int x, int y) {
    return 0xFF000000u | Pixel(0x10000 * (y + 1) + 0x100 * (x + 1) + 0x5A);
}

inline void drawEveryPixel(platform::PictureBox& box) {
    for (int y = 0; y < kStartHeight; ++y)
        for (int x = 0; x < kStartWidth; ++x) {
            const platform::Bitmap dot(1, 1, drawnAt(x, y));
            box.PaintPicture(dot.view(), x, y, 1, 1);
        }
}

inline void checkSequence(platform::PictureBox& box, const Case& c) {
    drawEveryPixel(box);
    for (const Set& set : c.sets) {
        if (set.refused) {
            EXPECT_THROW(set.side == 'W' ? box.setWidth(set.pixels) : box.setHeight(set.pixels),
                         platform::Failure);
        } else if (set.side == 'W') {
            box.setWidth(set.pixels);
        } else {
            box.setHeight(set.pixels);
        }
    }
    ASSERT_EQ(box.Width(), c.width);
    ASSERT_EQ(box.Height(), c.height);
    const platform::ConstPixelView image = box.Image();
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const bool kept = x < c.keptWidth && y < c.keptHeight;
            ASSERT_EQ(image.at(x, y), kept ? drawnAt(x, y) : kBack) << "at " << x << ", " << y;
        }
    if (c.width == 0 || c.height == 0) return;
    const platform::Bitmap dot(1, 1, 0xFF010203u);
    box.PaintPicture(dot.view(), c.width - 1, c.height - 1, 1, 1);
    EXPECT_EQ(box.Image().at(c.width - 1, c.height - 1), 0xFF010203u);
}

// From an 8 x 6 image with every pixel drawn.
inline const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"HeightThenWidthSmaller", {{'H', 5}, {'W', 7}}, 7, 5, 7, 5},
        {"WidthThenHeightLarger", {{'W', 11}, {'H', 9}}, 11, 9, 8, 6},
        {"NarrowerThenWiderAgain", {{'W', 3}, {'W', 8}}, 8, 6, 3, 6},
        {"ShorterThenTallerAgain", {{'H', 2}, {'H', 6}}, 8, 6, 8, 2},
        {"NarrowerAndTaller", {{'W', 5}, {'H', 7}}, 5, 7, 5, 6},
        {"WiderAndShorter", {{'H', 5}, {'W', 9}}, 9, 5, 8, 5},
        {"SameSize", {{'W', 8}, {'H', 6}}, 8, 6, 8, 6},
        {"FarSmaller", {{'W', 2}, {'H', 1}}, 2, 1, 2, 1},
        {"EmptyThenBack", {{'W', 0}, {'W', 8}}, 8, 6, 0, 0},
        {"NegativeRefused", {{'W', 6}, {'H', -1, true}, {'W', -0.5, true}}, 6, 6, 6, 6},
        {"FractionRoundsHalfToEven", {{'W', 6.5}, {'H', 4.5}}, 6, 4, 6, 4},
    };
    return all;
}

} // namespace resize_sequences
