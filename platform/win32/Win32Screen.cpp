#include "platform/win32/Win32Screen.h"

#include "platform/Failure.h"

#include <algorithm>
#include <cstring>

namespace platform::win32 {

Rect virtualScreen() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

Win32Screen::Win32Screen() : memory_(CreateCompatibleDC(nullptr)) {
    if (!memory_) throw Failure("CreateCompatibleDC failed");
}

platform::HWND Win32Screen::GetDesktopWindow() {
    return reinterpret_cast<platform::HWND>(::GetDesktopWindow());
}

platform::HDC Win32Screen::acquire(platform::HWND window) {
    ::HDC dc = ::GetDC(reinterpret_cast<::HWND>(window));
    if (!dc) throw Failure("GetDC of the desktop window failed");
    current_ = dc;
    return reinterpret_cast<platform::HDC>(dc);
}

void Win32Screen::release(platform::HWND window, platform::HDC dc) {
    const auto handle = reinterpret_cast<::HDC>(dc);
    if (handle == current_) current_ = nullptr;
    if (!::ReleaseDC(reinterpret_cast<::HWND>(window), handle))
        throw Failure("ReleaseDC failed");
}

void Win32Screen::ensureSection(int width, int height) {
    if (section_ && width <= sectionWidth_ && height <= sectionHeight_) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down, row for row as the buffer keeps it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    BitmapPtr made(CreateDIBSection(memory_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!made) throw Failure("CreateDIBSection failed");
    SelectObject(memory_.get(), made.get()); // the section stays selected while it lives
    section_ = std::move(made);
    bits_ = bits;
    sectionWidth_ = width;
    sectionHeight_ = height;
}

void Win32Screen::read(Rect area, PixelView target) {
    if (!current_) throw Failure("BitBlt without a screen context");
    for (int y = 0; y < target.height; ++y)
        std::fill_n(target.row(y), target.width, kBlack);
    const Rect on = intersect(area, virtualScreen());
    if (on.empty()) return;
    ensureSection(on.width, on.height);
    if (!::BitBlt(memory_.get(), 0, 0, on.width, on.height, current_, on.x, on.y, SRCCOPY))
        throw Failure("BitBlt from the screen failed");
    GdiFlush(); // the section's memory holds the pixels only once GDI is done
    const auto* source = static_cast<const Pixel*>(bits_);
    for (int y = 0; y < on.height; ++y) {
        const Pixel* from = source + std::ptrdiff_t(y) * sectionWidth_;
        Pixel* to = target.row(on.y - area.y + y) + (on.x - area.x);
        // a 32-bit DIB leaves the fourth byte zero; the buffer's pixels are opaque
        for (int x = 0; x < on.width; ++x)
            to[x] = from[x] | kBlack;
    }
}

} // namespace platform::win32
