/*
 * Lends out window contexts and copies screen blocks into a drawing context. GetDC wraps what
 * acquire returns in a ScreenDC, and a non-null screen_ marks the one object that still owes a
 * release, made by ReleaseDC or by the destructor. BitBlt clips to the destination, then reads
 * through readInto.
 */
#include "platform/Screen.h"

#include "platform/Failure.h"

#include <utility>

namespace platform {

// Nulling the source's screen_ moves the duty to release, so the moved-from destructor does
// nothing.
ScreenDC::ScreenDC(ScreenDC&& other) noexcept
    : screen_(std::exchange(other.screen_, nullptr)), window_(other.window_), dc_(other.dc_) {}

ScreenDC::~ScreenDC() {
    if (screen_) screen_->releaseQuietly(window_, dc_);
}

ScreenDC Screen::GetDC(HWND window) {
    return ScreenDC(*this, window, acquire(window));
}

int Screen::ReleaseDC(HWND window, ScreenDC& dc) {
    if (dc.screen_ != this || dc.window_ != window)
        throw Failure("ReleaseDC of a context that is not this window's");
    dc.screen_ = nullptr; // given back even if the release itself reports a failure
    release(window, dc.dc_);
    return 1;
}

void Screen::releaseQuietly(HWND window, HDC dc) noexcept {
    try {
        release(window, dc);
    } catch (...) {
        // a context that cannot be given back is lost either way
    }
}

void Screen::BitBlt(DrawingContext& dest, int x, int y, int width, int height, const ScreenDC& src,
                    int sx, int sy, std::uint32_t rop) {
    if (rop != SRCCOPY) throw Failure("only SRCCOPY is supported");
    if (src.screen_ != this) throw Failure("BitBlt from a context that is not this screen's");
    const PixelView target = dest.pixels();
    const Rect into = intersect({x, y, width, height}, {0, 0, target.width, target.height});
    if (into.empty()) return;
    // The source moves by as much as clipping cut off: with x = -3, width 10 and sx = 50, into.x
    // is 0 and its width 7, so reading starts at 53.
    readInto({sx + (into.x - x), sy + (into.y - y), into.width, into.height}, dest.storage(), into);
    dest.drawn(into);
}

void Screen::readInto(Rect area, ImageStorage& image, Rect into) {
    const PixelView target = image.view();
    // The sub-view keeps the whole image's stride, so each row lands under the last.
    read(area, {target.row(into.y) + into.x, into.width, into.height, target.stride});
}

} // namespace platform
