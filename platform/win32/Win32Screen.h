#pragma once

#include "platform/Screen.h"
#include "platform/win32/Gdi.h"

namespace platform::win32 {

// The screen read with the real calls: GetDC of the desktop window and BitBlt with
// SRCCOPY into a DIB section kept from one capture to the next. What lies outside
// the virtual screen's bounds (every monitor together) reads as black; CAPTUREBLT
// is left out, so layered windows are not read.
class Win32Screen final : public Screen {
public:
    Win32Screen();

    platform::HWND GetDesktopWindow() override;

protected:
    platform::HDC acquire(platform::HWND window) override;
    void release(platform::HWND window, platform::HDC dc) override;
    void read(Rect area, PixelView target) override;

private:
    void ensureSection(int width, int height);

    HDC current_ = nullptr; // the context handed out by the last GetDC
    MemoryDcPtr memory_;
    BitmapPtr section_;
    void* bits_ = nullptr;
    int sectionWidth_ = 0;
    int sectionHeight_ = 0;
};

// The virtual screen: the bounding rectangle of every monitor, in screen pixels.
[[nodiscard]] Rect virtualScreen();

} // namespace platform::win32
