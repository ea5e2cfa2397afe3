#pragma once

#include "platform/Pixels.h"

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
};

// Makes the storage of a width x height image whose size checkImageSize has passed;
// its pixels are left as they come, since the picture area fills them at once. Throws
// Failure when the memory cannot be had.
using ImageAllocator = std::function<std::unique_ptr<ImageStorage>(int width, int height)>;

[[nodiscard]] std::unique_ptr<ImageStorage> plainImage(int width, int height);

} // namespace platform
