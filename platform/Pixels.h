#pragma once

#include "platform/Color.h"
#include "platform/Failure.h"

#include <cstddef>
#include <vector>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] int right() const { return x + width; }   // one beyond the last column
    [[nodiscard]] int bottom() const { return y + height; } // one beyond the last row
    friend bool operator==(const Rect&, const Rect&) = default;
};

[[nodiscard]] Rect intersect(const Rect& a, const Rect& b);

// A window onto pixels owned elsewhere; stride is in pixels.
struct PixelView {
    Pixel* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    [[nodiscard]] Pixel* row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
};

struct ConstPixelView {
    const Pixel* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    ConstPixelView() = default;
    ConstPixelView(const Pixel* b, int w, int h, std::ptrdiff_t s)
        : bits(b), width(w), height(h), stride(s) {}
    ConstPixelView(const PixelView& v) // NOLINT: a writable view is readable too
        : bits(v.bits), width(v.width), height(v.height), stride(v.stride) {}
    [[nodiscard]] const Pixel* row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
    [[nodiscard]] Pixel at(int x, int y) const { return row(y)[x]; }
};

// An owned, tightly packed image: the persistent image of a picture area (unless
// its backend gives storage of its own), a picture resource, a copy on the
// clipboard. A size it cannot hold (negative, or more than an address reaches or
// the memory gives) throws Failure.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, Pixel fill);

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] PixelView view() { return {pixels_.data(), width_, height_, width_}; }
    [[nodiscard]] ConstPixelView view() const { return {pixels_.data(), width_, height_, width_}; }
    [[nodiscard]] Pixel at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

    void fill(Pixel colour);

    static Bitmap copyOf(ConstPixelView source);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

void fillRect(PixelView target, Rect area, Pixel colour);
// Sets the alpha byte of every pixel, which a screen read leaves as it comes.
void makeOpaque(PixelView target);
// Copies the top-left part the two images have in common. The two may share memory
// where they start at the same pixel (an image laid out anew in place).
void copyOverlap(ConstPixelView source, PixelView target);
// Fills what lies outside the top-left width x height part.
void fillOutside(PixelView target, int width, int height, Pixel colour);

// Refuses, with a Failure, a size no image can hold: negative, or more bytes than a row
// offset reaches.
void checkImageSize(int width, int height);
[[nodiscard]] Failure imageRefused(int width, int height, const char* why);

} // namespace platform
