/*
 * Plays the screen from a bitmap in memory: named checkpoints of the failure plan let calls fail,
 * one fixed handle is accepted as the desktop, and reads copy pixels.
 */
#include "platform/sim/SimScreen.h"

#include "platform/Failure.h"

namespace sim {

namespace {
constexpr platform::HWND kDesktop = 0x10;
}

platform::HWND SimScreen::GetDesktopWindow() {
    failures_.check("Screen.GetDesktopWindow");
    return kDesktop;
}

platform::HDC SimScreen::acquire(platform::HWND window) {
    failures_.check("Screen.GetDC");
    if (window != kDesktop) throw platform::Failure("GetDC of an unknown window");
    ++open_;
    return 0x20;
}

void SimScreen::release(platform::HWND, platform::HDC) {
    // Counted down before the check, so a check that throws still leaves the context counted as
    // given back.
    --open_;
    failures_.check("Screen.ReleaseDC");
}

void SimScreen::read(platform::Rect area, platform::PixelView target) {
    failures_.check("Screen.BitBlt");
    ++reads_;
    lastRead_ = area;
    for (int y = 0; y < area.height; ++y) {
        platform::Pixel* out = target.row(y);
        const int sy = area.y + y;
        for (int x = 0; x < area.width; ++x) {
            const int sx = area.x + x;
            // An area may hang over an edge: with area.x = -2, columns 0 and 1 come out black.
            const bool on = sx >= 0 && sy >= 0 && sx < pixels.width() && sy < pixels.height();
            out[x] = on ? pixels.at(sx, sy) : platform::kBlack;
        }
    }
}

} // namespace sim
