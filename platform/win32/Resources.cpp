#include "platform/win32/Resources.h"

#include "platform/Failure.h"
#include "platform/Units.h"
#include "platform/win32/ResourceIds.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Xpm.h"

#include "resources/lens.xpm"
#include "resources/quorvel_icon.xpm"

namespace platform::win32 {

const Bitmap& pictureOf(Resource resource) {
    static const Bitmap icon = decodeXpm(quorvel_icon_xpm);
    static const Bitmap lens = decodeXpm(lens_xpm);
    return resource == Resource::LensPicture ? lens : icon;
}

HICON programIcon(int pixels) {
    // Shared icons from the module's resources are never destroyed by their user.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                         MAKEINTRESOURCEW(QUORVEL_IDI_PROGRAM), IMAGE_ICON,
                                         pixels, pixels, LR_DEFAULTCOLOR | LR_SHARED));
}

FontPtr fontOf(const FontDesign& design) {
    LOGFONTW font{};
    font.lfHeight = -toInt32(design.points * 96.0 / 72.0); // character height in pixels
    font.lfWeight = design.bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = widen(design.family);
    if (face.size() >= LF_FACESIZE) throw Failure("font family name too long");
    face.copy(font.lfFaceName, face.size());
    FontPtr made(CreateFontIndirectW(&font));
    if (!made) throw Failure("CreateFontIndirectW failed");
    return made;
}

FontPtr systemUiFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return FontPtr(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    return FontPtr(CreateFontIndirectW(&metrics.lfMessageFont));
}

void drawImage(HDC dc, ConstPixelView image, int x, int y, const RECT& part) {
    RECT area{};
    const RECT whole{x, y, x + image.width, y + image.height};
    if (!IntersectRect(&area, &whole, &part)) return;
    // Only the band of rows that the part covers is handed over, as a whole top-down
    // image of its own: the origin rules of a partial top-down DIB then never apply.
    const int firstRow = area.top - y;
    const int rows = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = int(image.stride);
    info.bmiHeader.biHeight = -rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, area.left, area.top, DWORD(area.right - area.left), DWORD(rows),
                      area.left - x, 0, 0, UINT(rows), image.row(firstRow), &info,
                      DIB_RGB_COLORS);
}

} // namespace platform::win32
