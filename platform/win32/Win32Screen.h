#pragma once

#include "platform/Screen.h"
#include "platform/win32/Gdi.h"

namespace platform::win32 {

// The screen read with the real calls: GetDC of the desktop window and BitBlt with
// SRCCOPY straight into the picture area's own DIB section (DibImage), with no copy
// after it. What lies outside the virtual screen's bounds (every monitor together)
// reads as black; CAPTUREBLT is left out, so layered windows are not read.
class Win32Screen final : public Screen {
public:
    platform::HWND GetDesktopWindow() override;

protected:
    platform::HDC acquire(platform::HWND window) override;
    void release(platform::HWND window, platform::HDC dc) override;
    void read(Rect area, PixelView target) override;
    void readInto(Rect area, ImageStorage& image, Rect into) override;

private:
    HDC current_ = nullptr; // the context handed out by the last GetDC
};

// The virtual screen: the bounding rectangle of every monitor, in screen pixels.
[[nodiscard]] Rect virtualScreen();

} // namespace platform::win32
