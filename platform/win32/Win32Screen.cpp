#include "platform/win32/Win32Screen.h"

#include "platform/Failure.h"
#include "platform/win32/DibImage.h"

namespace platform::win32 {

Rect virtualScreen() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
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
    if (!::ReleaseDC(reinterpret_cast<::HWND>(window), handle)) throw Failure("ReleaseDC failed");
}

// Only a picture area's own section is read into: a copy from elsewhere is what this
// backend does without.
void Win32Screen::read(Rect /*area*/, PixelView /*target*/) {
    throw Failure("the screen is read only into a picture area's DIB section");
}

void Win32Screen::readInto(Rect area, ImageStorage& image, Rect into) {
    auto* dib = dynamic_cast<DibImage*>(&image);
    if (!dib) {
        Screen::readInto(area, image, into); // refused by read
        return;
    }
    if (!current_) throw Failure("BitBlt without a screen context");
    const PixelView target = dib->view();
    const Rect on = intersect(area, virtualScreen());
    if (on != area) fillRect(target, into, kBlack);
    if (on.empty()) return;
    const Rect to{into.x + (on.x - area.x), into.y + (on.y - area.y), on.width, on.height};
    if (!::BitBlt(dib->dc(), to.x, to.y, to.width, to.height, current_, on.x, on.y, SRCCOPY))
        throw Failure("BitBlt from the screen failed");
    GdiFlush(); // the section's memory holds the pixels only once GDI is done
    // a 32-bit DIB leaves the fourth byte zero; the buffer's pixels are opaque
    makeOpaque({target.row(to.y) + to.x, to.width, to.height, target.stride});
}

} // namespace platform::win32
