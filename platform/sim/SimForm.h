#pragma once

#include "platform/Design.h"
#include "platform/EventGate.h"
#include "platform/Form.h"
#include "platform/Named.h"
#include "platform/SleepingTimers.h"
#include "platform/sim/FailurePlan.h"

#include <memory>
#include <string>
#include <vector>

namespace sim {

class SimEngine;

// The frame a simulated window manager draws around a client area, in pixels.
struct Frame {
    int left = 4;
    int right = 4;
    int top = 23;
    int bottom = 4;
    int menuBar = 20; // only for a form with menus
};

// A timer on the simulated clock. A sleeping timer keeps its beat, so once woken it
// ticks exactly when a timer that never slept would; advance() skips its ticks
// while it sleeps.
class SimTimer final : public platform::SleepingTimer {
public:
    SimTimer(platform::SleepingTimers& timers, const long long& clock, const std::string& form,
             std::string timerName, int interval)
        : SleepingTimer(timers, form, std::move(timerName)), clock_(clock), interval_(interval) {}
    [[nodiscard]] int Interval() const override { return interval_; }
    long long due = -1; // not running

protected:
    void startNative() override { due = clock_ + interval_; }
    void stopNative() override { due = -1; }
    void sleepNative() override {}
    void wakeNative() override {}

private:
    const long long& clock_;
    int interval_;
};

class SimMenuItem final : public platform::MenuItem {};
class SimButton final : public platform::CommandButton {};

class SimLabel final : public platform::Label {
public:
    explicit SimLabel(std::string caption) : caption_(std::move(caption)) {}
    [[nodiscard]] std::string Caption() const override { return caption_; }

private:
    std::string caption_;
};

class SimCommonDialog final : public platform::CommonDialog {
public:
    void ShowHelp() override { shown.emplace_back(HelpFile, HelpCommand); }
    std::vector<std::pair<std::string, int>> shown; // file and command of each ShowHelp
};

class SimPictureBox final : public platform::PictureBox {
public:
    SimPictureBox(const platform::PictureBoxDesign& design, FailurePlan& failures);
    int paints = 0; // changes of the persistent image
    // The persistent image as it stands, read without running an operation (no failure
    // plan is consulted). Not named pixels(), which the drawing context already is.
    [[nodiscard]] platform::ConstPixelView persistentImage() const { return imageView(); }

protected:
    void willRun(const char* operation) override;
    void changed(platform::Rect) override { ++paints; }

private:
    FailurePlan& failures_;
};

// A simulated top-level window: its outer rectangle in twips, its state and
// visibility, and its controls. A test moves and resizes it as a user would, and
// the form's events follow.
class SimForm final : public platform::Form {
public:
    SimForm(const platform::FormDesign& design, SimEngine& engine);
    ~SimForm() override;
    SimForm(const SimForm&) = delete;
    SimForm& operator=(const SimForm&) = delete;

    double Left() const override;
    double Top() const override;
    double Width() const override;
    double Height() const override;
    int WindowState() const override;
    void Show(int modal = 0) override;
    void Hide() override;
    bool Visible() const override;
    void setVisible(bool visible) override;
    void Unload() override;
    const platform::Bitmap* Picture() const override;
    platform::Timer& timer(std::string_view name) override;
    platform::PictureBox& pictureBox(std::string_view name) override;
    platform::MenuItem& menu(std::string_view name) override;
    platform::CommandButton& button(std::string_view name) override;
    platform::Label& label(std::string_view name) override;
    platform::CommonDialog& commonDialog(std::string_view name) override;
    SimCommonDialog& simCommonDialog(std::string_view name);

    // What a user and the window manager do; each fires Form_Resize where the
    // outer size or the state changes.
    void moveTo(double leftTwips, double topTwips);
    void resizeTo(double widthTwips, double heightTwips);
    void setWindowState(int state);
    void clickMenu(std::string_view name);
    void clickButton(std::string_view name);
    // The program ended: the window closes without any event of its own.
    void close();

    [[nodiscard]] const std::string& name() const { return design_.name; }
    // The outer rectangle and visibility as they stand, without running an operation.
    [[nodiscard]] platform::TwipsRect outerRect() const;
    [[nodiscard]] bool isVisible() const { return visible_; }
    [[nodiscard]] bool loaded() const { return loaded_; }
    [[nodiscard]] bool modal() const { return modal_; }
    [[nodiscard]] const platform::FormDesign& design() const { return design_; }
    [[nodiscard]] SimPictureBox& simPictureBox(std::string_view name);
    std::vector<std::unique_ptr<platform::SleepingTimer>> timers;
    int showCalls = 0;
    int hideCalls = 0;

private:
    void check(const char* operation) const;
    void resized();

    platform::FormDesign design_;
    SimEngine& engine_;
    double left_, top_, width_, height_;
    int state_ = platform::vbNormal;
    bool loaded_ = false;
    bool visible_ = false;
    bool shown_ = false;
    bool modal_ = false;
    platform::Named<SimPictureBox> pictures_;
    platform::Named<SimMenuItem> menus_;
    platform::Named<SimButton> buttons_;
    platform::Named<SimLabel> labels_;
    platform::Named<SimCommonDialog> dialogs_;
};

} // namespace sim
