#pragma once

#include "platform/ImageStorage.h"
#include "platform/win32/Gdi.h"

#include <memory>

namespace platform::win32 {

// A picture area's persistent image as a top-down 32-bit DIB section, selected into a
// memory context of its own for as long as it lives: a BitBlt into that context
// writes the image itself, and the image's pixels are the section's memory. An empty
// image has neither (GDI makes no section without pixels).
class DibImage final : public ImageStorage {
public:
    DibImage(int width, int height);
    [[nodiscard]] PixelView view() override { return view_; }
    [[nodiscard]] HDC dc() const { return dc_.get(); }

    [[nodiscard]] static std::unique_ptr<ImageStorage> make(int width, int height);

private:
    BitmapPtr section_; // declared first, so it goes after the context it is selected into
    MemoryDcPtr dc_;
    PixelView view_;
};

} // namespace platform::win32
