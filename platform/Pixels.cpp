#include "platform/Pixels.h"

#include "platform/Failure.h"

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

namespace {

// An image is refused, as a Failure the caller's guard already handles, when its
// bytes are more than a row offset can reach or than the memory can hold: a huge
// window must not end the program from inside the toolkit's event loop.
std::vector<Pixel> storageFor(int width, int height, Pixel fill) {
    const auto refuse = [&](const char* why) {
        return Failure("cannot hold a " + std::to_string(width) + " x " + std::to_string(height) +
                       " image: " + why);
    };
    if (width < 0 || height < 0) throw refuse("a negative size");
    constexpr auto kMaxPixels = std::uintmax_t(PTRDIFF_MAX) / sizeof(Pixel);
    if (height != 0 && std::uintmax_t(width) > kMaxPixels / std::uintmax_t(height))
        throw refuse("more bytes than an address reaches");
    try {
        return std::vector<Pixel>(std::size_t(width) * std::size_t(height), fill);
    } catch (const std::bad_alloc&) {
        throw refuse("out of memory");
    }
}

} // namespace

Bitmap::Bitmap(int width, int height, Pixel fill)
    : width_(width), height_(height), pixels_(storageFor(width, height, fill)) {}

// The old image stays whole when the new one cannot be had.
void Bitmap::resize(int width, int height, Pixel fill) {
    if (width == width_ && height == height_) return;
    std::vector<Pixel> next = storageFor(width, height, fill);
    const int w = std::min(width, width_);
    const int h = w > 0 ? std::min(height, height_) : 0; // an empty image has no storage
    for (int y = 0; y < h; ++y)
        std::memcpy(next.data() + std::size_t(y) * width, pixels_.data() + std::size_t(y) * width_,
                    std::size_t(w) * sizeof(Pixel));
    pixels_ = std::move(next);
    width_ = width;
    height_ = height;
}

void Bitmap::fill(Pixel colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

Bitmap Bitmap::copyOf(ConstPixelView source) {
    Bitmap copy(source.width, source.height, 0);
    for (int y = 0; source.width > 0 && y < source.height; ++y)
        std::memcpy(copy.pixels_.data() + std::size_t(y) * source.width, source.row(y),
                    std::size_t(source.width) * sizeof(Pixel));
    return copy;
}

void fillRect(PixelView target, Rect area, Pixel colour) {
    const Rect r = intersect(area, {0, 0, target.width, target.height});
    for (int y = r.y; y < r.bottom(); ++y)
        std::fill_n(target.row(y) + r.x, r.width, colour);
}

} // namespace platform
