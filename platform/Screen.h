#pragma once

#include "platform/PictureBox.h"

#include <cstdint>

namespace platform {

using HWND = std::uintptr_t;
using HDC = std::uintptr_t;

inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;

class Screen;

// A drawing context onto the screen, given back when it goes out of scope (also
// when a later step throws) unless ReleaseDC gave it back first.
class ScreenDC {
public:
    ScreenDC(Screen& screen, HWND window, HDC dc) : screen_(&screen), window_(window), dc_(dc) {}
    ScreenDC(ScreenDC&& other) noexcept;
    ScreenDC& operator=(ScreenDC&&) = delete;
    ScreenDC(const ScreenDC&) = delete;
    ~ScreenDC();

    [[nodiscard]] HDC handle() const { return dc_; }

private:
    friend class Screen;
    Screen* screen_;
    HWND window_;
    HDC dc_;
};

// The screen operations of the capture: the desktop window, a context for it, and
// a block copy from it. Screen pixels outside the screen read as black.
class Screen {
public:
    virtual ~Screen() = default;

    [[nodiscard]] virtual HWND GetDesktopWindow() = 0;
    [[nodiscard]] ScreenDC GetDC(HWND window);
    int ReleaseDC(HWND window, ScreenDC& dc);
    // Copies the block at (sx, sy) on the screen to (x, y) in the destination; what
    // falls outside the destination is dropped, so only that part is ever read.
    void BitBlt(DrawingContext& dest, int x, int y, int width, int height, const ScreenDC& src,
                int sx, int sy, std::uint32_t rop);

protected:
    [[nodiscard]] virtual HDC acquire(HWND window) = 0;
    virtual void release(HWND window, HDC dc) = 0;
    // Fills `target` with the screen pixels of `area`, black beyond the screen.
    virtual void read(Rect area, PixelView target) = 0;
    // Fills the part `into` of the image with the screen pixels of `area` (the same
    // size); a backend that can write into the image's storage by its own calls does
    // so here, the others read into its pixels.
    virtual void readInto(Rect area, ImageStorage& image, Rect into);

private:
    friend class ScreenDC;
    void releaseQuietly(HWND window, HDC dc) noexcept;
};

} // namespace platform
