#pragma once

#include "platform/Clipboard.h"
#include "platform/sim/FailurePlan.h"

#include <optional>

namespace sim {

class SimClipboard final : public platform::Clipboard {
public:
    explicit SimClipboard(FailurePlan& failures) : failures_(failures) {}
    void Clear() override;
    void SetData(platform::ConstPixelView picture) override;
    std::optional<platform::Bitmap> picture; // what a paste would get
    int clears = 0;

private:
    FailurePlan& failures_;
};

} // namespace sim
