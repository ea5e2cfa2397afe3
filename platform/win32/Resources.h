#pragma once

#include "platform/Design.h"
#include "platform/Pixels.h"
#include "platform/win32/Gdi.h"

namespace platform::win32 {

// The decoded picture of a resource (transparent pixels kept).
[[nodiscard]] const Bitmap& pictureOf(Resource resource);

// The program icon in the executable's resources at the size Windows asks for; the
// icon file is made from the same picture at build time.
[[nodiscard]] HICON programIcon(int pixels);

// A font at a fixed pixel size, whatever the display's dpi: the forms are fixed in
// pixels, so their texts are too.
[[nodiscard]] FontPtr fontOf(const FontDesign& design);
// The system's user-interface font (the message font of the desktop's settings).
[[nodiscard]] FontPtr systemUiFont();

// Draws a top-down image at (x, y) in the context, 1:1, only `part` of it.
void drawImage(HDC dc, ConstPixelView image, int x, int y, const RECT& part);

} // namespace platform::win32
