#pragma once

#include "platform/CommonDialog.h"
#include "platform/Controls.h"
#include "platform/Design.h"
#include "platform/PictureBox.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/HelpViewer.h"

#include <string>

namespace platform::win32 {

class Win32Timer final : public Timer {
public:
    Win32Timer(const std::string& form, const TimerDesign& design, UINT_PTR id)
        : name_(design.name), source_(form + "." + design.name + "_Timer"), id_(id),
          interval_(design.interval) {}
    [[nodiscard]] int Interval() const override { return interval_; }
    [[nodiscard]] const std::string& name() const { return name_; }
    // "Form1.Timer1_Timer", made once: a tick allocates nothing
    [[nodiscard]] const std::string& source() const { return source_; }
    [[nodiscard]] UINT_PTR id() const { return id_; }
    bool running = false;
    bool sleeping = false; // killed after a tick that found nothing to do

private:
    std::string name_;
    std::string source_;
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
    [[nodiscard]] const HelpViewer& viewer() const { return viewer_; }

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
