#include "platform/Pixels.h"

#include "platform/Failure.h"
#include "platform/ImageStorage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

namespace platform {

Rect intersect(const Rect& a, const Rect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.right(), b.right());
    const int y1 = std::min(a.bottom(), b.bottom());
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// An image is refused, as a Failure the caller's guard already handles, when its
// bytes are more than a row offset can reach or than the memory can hold: a huge
// window must not end the program from inside the toolkit's event loop.
Failure imageRefused(int width, int height, const char* why) {
    return Failure("cannot hold a " + std::to_string(width) + " x " + std::to_string(height) +
                   " image: " + why);
}

void checkImageSize(int width, int height) {
    if (width < 0 || height < 0) throw imageRefused(width, height, "a negative size");
    constexpr auto kMaxPixels = std::uintmax_t(PTRDIFF_MAX) / sizeof(Pixel);
    if (height != 0 && std::uintmax_t(width) > kMaxPixels / std::uintmax_t(height))
        throw imageRefused(width, height, "more bytes than an address reaches");
}

namespace {

std::vector<Pixel> storageFor(int width, int height, Pixel fill) {
    checkImageSize(width, height);
    try {
        return std::vector<Pixel>(std::size_t(width) * std::size_t(height), fill);
    } catch (const std::bad_alloc&) {
        throw imageRefused(width, height, "out of memory");
    }
}

class PlainImage final : public ImageStorage {
public:
    PlainImage(int width, int height)
        : width_(width), height_(height), pixels_(storageFor(width, height, 0)) {}
    PixelView view() override { return {pixels_.data(), width_, height_, width_}; }
    bool reshape(int width, int height) override {
        const std::size_t pixels = std::size_t(width) * std::size_t(height);
        if (!worthKeeping(pixels * sizeof(Pixel), pixels_.size() * sizeof(Pixel))) return false;
        width_ = width;
        height_ = height;
        return true;
    }

private:
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

} // namespace

std::unique_ptr<ImageStorage> plainImage(int width, int height) {
    return std::make_unique<PlainImage>(width, height);
}

Bitmap::Bitmap(int width, int height, Pixel fill)
    : width_(width), height_(height), pixels_(storageFor(width, height, fill)) {}

void Bitmap::fill(Pixel colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

Bitmap Bitmap::copyOf(ConstPixelView source) {
    Bitmap copy(source.width, source.height, 0);
    copyOverlap(source, copy.view());
    return copy;
}

void copyOverlap(ConstPixelView source, PixelView target) {
    const int w = std::min(source.width, target.width);
    const int h =
        w > 0 ? std::min(source.height, target.height) : 0; // an empty image has no storage
    const std::size_t bytes = std::size_t(w) * sizeof(Pixel);
    // Where the two share memory, a row written never covers a source row still to be
    // read: rows that get shorter are taken from the top, rows that get longer from the bottom.
    if (target.stride <= source.stride) {
        for (int y = 0; y < h; ++y)
            std::memmove(target.row(y), source.row(y), bytes);
    } else {
        for (int y = h - 1; y >= 0; --y)
            std::memmove(target.row(y), source.row(y), bytes);
    }
}

void fillOutside(PixelView target, int width, int height, Pixel colour) {
    fillRect(target, {width, 0, target.width - width, height}, colour);
    fillRect(target, {0, height, target.width, target.height - height}, colour);
}

void fillRect(PixelView target, Rect area, Pixel colour) {
    const Rect r = intersect(area, {0, 0, target.width, target.height});
    for (int y = r.y; y < r.bottom(); ++y)
        std::fill_n(target.row(y) + r.x, r.width, colour);
}

void makeOpaque(PixelView target) {
    if (target.width <= 0 || target.height <= 0) return;
    const auto opaque = [](Pixel* p, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            p[i] |= kOpaque;
    };
    if (target.stride == target.width) { // packed rows: one run
        opaque(target.bits, std::size_t(target.width) * std::size_t(target.height));
        return;
    }
    for (int y = 0; y < target.height; ++y)
        opaque(target.row(y), std::size_t(target.width));
}

} // namespace platform
