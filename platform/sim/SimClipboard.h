#pragma once

#include "platform/Clipboard.h"
#include "platform/sim/FailurePlan.h"

#include <optional>

namespace sim {

// The clipboard with the rules of the desktop one: every change is one claim by
// the program, a Clear waits for a SetData in the same event, and a clear that none
// followed empties the clipboard by a claim of nothing.
class SimClipboard final : public platform::Clipboard {
public:
    explicit SimClipboard(FailurePlan& failures) : failures_(failures) {}
    void Clear() override;
    void SetData(platform::ConstPixelView picture) override;

    // What another program would paste now (nothing: no image). No other program
    // can look while a handler runs, so a clear still pending has been carried out.
    [[nodiscard]] const std::optional<platform::Bitmap>& pasted();
    int claims = 0; // changes of owner, each seen by a clipboard manager

private:
    void take(std::optional<platform::Bitmap> content);

    FailurePlan& failures_;
    std::optional<platform::Bitmap> held_;
    bool clearPending_ = false;
};

} // namespace sim
