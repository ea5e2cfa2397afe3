/*
 * Puts a picture area on screen as a child window that shows the image kept by its PictureBox
 * base. Changes to the image only mark parts of the window invalid; Windows later sends WM_PAINT,
 * and pictureProc passes it to paint(), which copies the marked part. The class must be registered
 * before the first box is made.
 */
#include "platform/win32/Win32Controls.h"

#include "platform/Failure.h"
#include "platform/Units.h"
#include "platform/win32/DibImage.h"
#include "platform/win32/Resources.h"

namespace platform::win32 {

namespace {

constexpr wchar_t kPictureClass[] = L"QuorvelPicture";

LRESULT CALLBACK pictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until the constructor stores the pointer, so messages sent during CreateWindowExW get
    // the default handling.
    auto* box = reinterpret_cast<Win32PictureBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // the persistent image covers the whole area
    case WM_PAINT:
        if (box) {
            box->paint();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

RECT pixelsOf(const TwipsRect& r) {
    const int left = toInt32(r.left / kTwipsPerPixel);
    const int top = toInt32(r.top / kTwipsPerPixel);
    // The size is converted apart from the position, just as the constructor does for the image,
    // so window and image agree wherever the box lies.
    return {left, top, left + toInt32(r.width / kTwipsPerPixel),
            top + toInt32(r.height / kTwipsPerPixel)};
}

void Win32PictureBox::registerClass(HINSTANCE instance) {
    const WNDCLASSEXW cls = windowClass(instance, pictureProc, kPictureClass);
    if (!RegisterClassExW(&cls)) throw Failure("RegisterClassExW of the picture area failed");
}

Win32PictureBox::Win32PictureBox(const PictureBoxDesign& design, HWND parent)
    : PictureBox(design.name, toInt32(design.rect.width / kTwipsPerPixel),
                 toInt32(design.rect.height / kTwipsPerPixel), toPixel(design.backColor),
                 DibImage::make) {
    const RECT r = pixelsOf(design.rect);
    window_.reset(CreateWindowExW(0, kPictureClass, nullptr,
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left, r.top,
                                  r.right - r.left, r.bottom - r.top, parent, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
    if (!window_) throw Failure("CreateWindowExW of a picture area failed");
    // The window now holds this object's address, so the object must stay where it is while the
    // window lives.
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void Win32PictureBox::paint() {
    const PaintScope scope(window_.get());
    drawImage(scope.dc(), imageView(), 0, 0, scope.dirty());
}

void Win32PictureBox::resized() {
    const ConstPixelView image = imageView();
    // The two zeros are no position: SWP_NOMOVE makes the call ignore them.
    SetWindowPos(window_.get(), nullptr, 0, 0, image.width, image.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_.get(), nullptr, FALSE);
}

void Win32PictureBox::changed(Rect area) {
    const RECT r{area.x, area.y, area.right(), area.bottom()};
    // FALSE asks for no erasing, as the image will cover the area anyway.
    InvalidateRect(window_.get(), &r, FALSE);
}

} // namespace platform::win32
