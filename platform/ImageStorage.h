#pragma once

#include "platform/Pixels.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

// The memory that holds a picture area's persistent image. A backend whose own drawing
// calls can write straight into an image gives storage of that kind; everywhere else
// it is a plain Bitmap.
class ImageStorage {
public:
    virtual ~ImageStorage() = default;
    [[nodiscard]] virtual PixelView view() = 0;
    // Takes a width x height image (a size checkImageSize has passed) in the memory it
    // has, as packed rows from the same first pixel, where that memory is worth keeping
    // for it; the pixels stay where they lie, for the caller to move. False: new storage
    // must be made.
    [[nodiscard]] virtual bool reshape(int /*width*/, int /*height*/) { return false; }
};

// Memory of `held` bytes is kept for an image of `needed` bytes where it holds it and
// the image fills at least a quarter of it: a window made much smaller gives memory back.
[[nodiscard]] constexpr bool worthKeeping(std::size_t needed, std::size_t held) {
    return needed <= held && held / 4 <= needed;
}

// Makes the storage of a width x height image whose size checkImageSize has passed;
// its pixels are left as they come, since the picture area fills them at once. Throws
// Failure when the memory cannot be had.
using ImageAllocator = std::function<std::unique_ptr<ImageStorage>(int width, int height)>;

[[nodiscard]] std::unique_ptr<ImageStorage> plainImage(int width, int height);

} // namespace platform
