#pragma once

#include "platform/Clipboard.h"

namespace platform::qt {

// The desktop clipboard. A picture is offered as PNG and BMP, the formats other
// programs paste.
class QtClipboard final : public Clipboard {
public:
    void Clear() override;
    void SetData(ConstPixelView picture) override;
};

} // namespace platform::qt
