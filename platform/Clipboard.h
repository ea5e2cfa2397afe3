#pragma once

#include "platform/Pixels.h"

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void Clear() = 0;
    // Puts a copy of the picture on the clipboard as a bitmap.
    virtual void SetData(ConstPixelView picture) = 0;
};

} // namespace platform
