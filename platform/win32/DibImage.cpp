/*
 * Gives an image memory that GDI can draw into: a context first, then a section whose pixel
 * address ends up in the view.
 */
#include "platform/win32/DibImage.h"

namespace platform::win32 {

// The stride counts pixels and equals the width, since 32-bit rows already end on the four-byte
// boundary a DIB needs.
DibImage::DibImage(int width, int height) : view_{nullptr, width, height, width} {
    // The view keeps the given size here, with null bits.
    if (width == 0 || height == 0) return;
    dc_.reset(CreateCompatibleDC(nullptr));
    if (!dc_) throw imageRefused(width, height, "CreateCompatibleDC failed");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down, row for row as the image keeps it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    section_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section_ || !bits) throw imageRefused(width, height, "CreateDIBSection failed");
    SelectObject(dc_.get(), section_.get());
    view_.bits = static_cast<Pixel*>(bits);
}

std::unique_ptr<ImageStorage> DibImage::make(int width, int height) {
    return std::make_unique<DibImage>(width, height);
}

} // namespace platform::win32
