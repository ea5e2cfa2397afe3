#pragma once

#include "platform/Pixels.h"

namespace platform {

// The desktop's clipboard. Every change of its content is one claim of ownership,
// and it is never left without an owner in between: a clipboard manager takes an
// unowned clipboard back at once, and a claim made after that, stamped with the
// earlier time of the event, would be refused.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Marks the clipboard to be emptied. A SetData in the same event replaces the
    // content instead; a clear that none follows empties the clipboard once the
    // event has ended.
    virtual void Clear() = 0;
    // Puts a copy of the picture on the clipboard as a bitmap, in place of all it
    // held. An empty picture leaves nothing to paste.
    virtual void SetData(ConstPixelView picture) = 0;
};

[[nodiscard]] inline bool isEmpty(ConstPixelView picture) {
    return picture.width <= 0 || picture.height <= 0;
}

} // namespace platform
