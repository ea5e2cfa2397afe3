#pragma once

#include "platform/CommonDialog.h"
#include "platform/Controls.h"
#include "platform/Design.h"
#include "platform/PictureBox.h"
#include "platform/SleepingTimers.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/HelpViewer.h"

#include <string>

namespace platform::win32 {

// Where a form's timers are set and killed: SetTimer and KillTimer on its window,
// or in a test a message loop of the test's own that delivers the WM_TIMERs.
class WindowTimers {
public:
    virtual ~WindowTimers() = default;
    // Sets the timer anew: its first WM_TIMER comes one period from now.
    virtual void set(UINT_PTR id, UINT milliseconds) = 0;
    virtual void kill(UINT_PTR id) = 0;
};

class SystemTimers final : public WindowTimers {
public:
    explicit SystemTimers(HWND window) : window_(window) {}
    void set(UINT_PTR id, UINT milliseconds) override {
        SetTimer(window_, id, milliseconds, nullptr);
    }
    void kill(UINT_PTR id) override { KillTimer(window_, id); }

private:
    HWND window_;
};

// A form's timer on SetTimer, which the sleeping rule kills and sets again.
class Win32Timer final : public SleepingTimer {
public:
    Win32Timer(SleepingTimers& timers, const std::string& form, const TimerDesign& design,
               WindowTimers& native, UINT_PTR id)
        : SleepingTimer(timers, form, design.name), native_(native), id_(id),
          interval_(design.interval) {}
    [[nodiscard]] int Interval() const override { return interval_; }
    [[nodiscard]] UINT_PTR id() const { return id_; }

protected:
    void startNative() override { native_.set(id_, UINT(interval_)); }
    void stopNative() override { native_.kill(id_); }
    // A woken timer ticks at once, not one interval later: Windows makes that interval
    // at least 10 ms, long enough for a minimise and a restore to come and go unseen.
    void wakeNative() override {
        startNative();
        fired();
    }

private:
    WindowTimers& native_;
    UINT_PTR id_;
    int interval_;
};

class Win32MenuItem final : public MenuItem {};
class Win32Button final : public CommandButton {};

class Win32Label final : public Label {
public:
    explicit Win32Label(std::string caption) : caption_(std::move(caption)) {}
    [[nodiscard]] std::string Caption() const override { return caption_; }

private:
    std::string caption_;
};

class Win32CommonDialog final : public CommonDialog {
public:
    explicit Win32CommonDialog(HWND owner) : owner_(owner) {}
    // Every command shows the contents: the help has no other page.
    void ShowHelp() override { viewer_.show(owner_, HelpFile); }
    void closeViewer() { viewer_.close(); }

private:
    HWND owner_;
    HelpViewer viewer_;
};

// A picture area: a child window that shows the persistent image 1:1, repainting
// only the rectangle that changed.
class Win32PictureBox final : public PictureBox {
public:
    Win32PictureBox(const PictureBoxDesign& design, HWND parent);
    [[nodiscard]] HWND window() const { return window_.get(); }
    void paint();

    static void registerClass(HINSTANCE instance);

protected:
    void resized() override;
    void changed(Rect area) override;

private:
    WindowPtr window_;
};

[[nodiscard]] RECT pixelsOf(const TwipsRect& rect);

} // namespace platform::win32
