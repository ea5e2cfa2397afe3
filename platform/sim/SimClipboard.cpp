#include "platform/sim/SimClipboard.h"

namespace sim {

void SimClipboard::Clear() {
    failures_.check("Clipboard.Clear");
    ++clears;
    picture.reset();
}

void SimClipboard::SetData(platform::ConstPixelView source) {
    failures_.check("Clipboard.SetData");
    picture = platform::Bitmap::copyOf(source);
}

} // namespace sim
