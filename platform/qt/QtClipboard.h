#pragma once

#include "platform/Clipboard.h"

#include <QObject>

#include <memory>

class QMimeData;

namespace platform::qt {

// The desktop clipboard. A picture is offered as PNG and BMP, the formats other
// programs paste. The clipboard is only ever claimed, never given up: emptying it
// is a claim with nothing on it, so a clipboard manager never sees it unowned and
// never puts an older picture back.
class QtClipboard final : public Clipboard {
public:
    void Clear() override;
    void SetData(ConstPixelView picture) override;

private:
    void take(std::unique_ptr<QMimeData> data);

    bool clearPending_ = false;
    // Carries the clear posted for after the event; a clear still queued when the
    // clipboard goes is dropped with it.
    QObject context_;
};

} // namespace platform::qt
