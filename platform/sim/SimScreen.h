#pragma once

#include "platform/Screen.h"
#include "platform/sim/FailurePlan.h"

namespace sim {

// The simulated screen: a bitmap, contexts counted so a test sees each one given back.
class SimScreen final : public platform::Screen {
public:
    explicit SimScreen(FailurePlan& failures) : failures_(failures) {}

    platform::Bitmap pixels;
    [[nodiscard]] int openContexts() const { return open_; }
    [[nodiscard]] int reads() const { return reads_; }
    [[nodiscard]] platform::Rect lastRead() const { return lastRead_; }

    platform::HWND GetDesktopWindow() override;

protected:
    platform::HDC acquire(platform::HWND window) override;
    void release(platform::HWND window, platform::HDC dc) override;
    void read(platform::Rect area, platform::PixelView target) override;

private:
    FailurePlan& failures_;
    int open_ = 0;
    int reads_ = 0;
    platform::Rect lastRead_;
};

} // namespace sim
