#pragma once

#include "platform/Clipboard.h"
#include "platform/win32/Com.h"

#include "platform/win32/WindowsApi.h"

#include <vector>

namespace platform::win32 {

// The system clipboard. A picture goes on it as Windows programs offer images: a
// device-independent bitmap (CF_DIB, bottom-up, 24 bits, exactly the view's pixels)
// and the registered "PNG" format, encoded by the Windows Imaging Component.
class Win32Clipboard final : public Clipboard {
public:
    explicit Win32Clipboard(HWND owner);
    void Clear() override;
    void SetData(ConstPixelView picture) override;

private:
    HWND owner_;
    UINT png_;
    ComApartment com_;
};

// The picture as a packed CF_DIB: a BITMAPINFOHEADER, then bottom-up 24-bit rows.
[[nodiscard]] std::vector<unsigned char> dibOf(ConstPixelView picture);
// The picture as a PNG file, by the Windows Imaging Component.
[[nodiscard]] std::vector<unsigned char> pngOf(ConstPixelView picture);

} // namespace platform::win32
