/*
 * Holds a clear back as a flag until SetData() or pasted() settles it, so Clear() followed by
 * SetData() adds one claim, not two.
 */
#include "platform/sim/SimClipboard.h"

namespace sim {

void SimClipboard::Clear() {
    failures_.check("Clipboard.Clear");
    clearPending_ = true;
}

void SimClipboard::SetData(platform::ConstPixelView picture) {
    failures_.check("Clipboard.SetData");
    if (platform::isEmpty(picture))
        take(std::nullopt);
    else
        take(platform::Bitmap::copyOf(picture));
}

const std::optional<platform::Bitmap>& SimClipboard::pasted() {
    if (clearPending_) take(std::nullopt);
    return held_;
}

// Dropping the flag keeps an earlier clear from wiping this content later.
void SimClipboard::take(std::optional<platform::Bitmap> content) {
    clearPending_ = false;
    held_ = std::move(content);
    ++claims;
}

} // namespace sim
