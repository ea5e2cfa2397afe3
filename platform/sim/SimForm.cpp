/*
 * Simulates a form's life without a real window: the constructor builds the controls from the
 * design, Show() loads and reveals the form, and close() returns it to the unloaded state. Most
 * operations of the form interface first pass their name to the engine's failure plan, so a
 * planned failure throws before any state changes. Events go through the engine's gate, and
 * changes of position, size, state or visibility are reported to its activity. The methods that
 * play the user skip the failure plan.
 */
#include "platform/sim/SimForm.h"

#include "platform/Failure.h"
#include "platform/Units.h"
#include "platform/sim/SimEngine.h"

#include <type_traits>

namespace sim {

using platform::Failure;
using platform::kTwipsPerPixel;
using platform::toInt32;

SimPictureBox::SimPictureBox(const platform::PictureBoxDesign& design, FailurePlan& failures)
    : PictureBox(design.name, toInt32(design.rect.width / kTwipsPerPixel),
                 toInt32(design.rect.height / kTwipsPerPixel), platform::toPixel(design.backColor)),
      failures_(failures) {}

void SimPictureBox::willRun(const char* operation) {
    failures_.check(name() + "." + operation);
}

SimForm::SimForm(const platform::FormDesign& design, SimEngine& engine)
    : design_(design), engine_(engine) {
    const Frame& f = engine.frame;
    // With the default Frame and a menu, top is 23 + 20 = 43 pixels, so the outer height is the
    // client height plus 43 + 4 = 47 pixels, and the width gains 4 + 4 = 8.
    const int top = f.top + (design.menus.empty() ? 0 : f.menuBar);
    left_ = design.client.left - f.left * kTwipsPerPixel;
    top_ = design.client.top - top * kTwipsPerPixel;
    width_ = design.client.width + (f.left + f.right) * kTwipsPerPixel;
    height_ = design.client.height + (top + f.bottom) * kTwipsPerPixel;
    for (const auto& control : design.controls) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                // Timers keep the order of the design, which is the order advance() ticks them in.
                // A control type with no branch here is passed over silently.
                if constexpr (std::is_same_v<T, platform::TimerDesign>)
                    timers.push_back(
                        engine.timerFactory
                            ? engine.timerFactory(engine.sleepingTimers(), design.name, c)
                            : std::make_unique<SimTimer>(engine.sleepingTimers(), engine.clock(),
                                                         design.name, c.name, c.interval));
                else if constexpr (std::is_same_v<T, platform::PictureBoxDesign>)
                    pictures_.emplace_back(c.name,
                                           std::make_unique<SimPictureBox>(c, engine.failures));
                else if constexpr (std::is_same_v<T, platform::CommandButtonDesign>)
                    buttons_.emplace_back(c.name, std::make_unique<SimButton>());
                else if constexpr (std::is_same_v<T, platform::LabelDesign>)
                    labels_.emplace_back(c.name, std::make_unique<SimLabel>(c.caption));
                else if constexpr (std::is_same_v<T, platform::CommonDialogDesign>)
                    dialogs_.emplace_back(c.name, std::make_unique<SimCommonDialog>());
            },
            control);
    }
    for (const auto& m : design.menus)
        menus_.emplace_back(m.name, std::make_unique<SimMenuItem>());
    // Registered last: the engine keeps a bare pointer, and a constructor that threw after this
    // would leave it dangling, as no destructor would run.
    engine.registerForm(this);
}

SimForm::~SimForm() {
    engine_.forget(this);
}

void SimForm::check(const char* operation) const {
    engine_.failures.check(design_.name + "." + operation);
}

// The stored fields keep the normal rectangle while the form is minimized, so restoring it needs
// no saved copy.
platform::TwipsRect SimForm::outerRect() const {
    if (state_ == platform::vbMinimized) return platform::kMinimizedOuter;
    return {left_, top_, width_, height_};
}

double SimForm::Left() const {
    check("Left");
    return outerRect().left;
}
double SimForm::Top() const {
    check("Top");
    return outerRect().top;
}
double SimForm::Width() const {
    check("Width");
    return outerRect().width;
}
double SimForm::Height() const {
    check("Height");
    return outerRect().height;
}
int SimForm::WindowState() const {
    return check("WindowState"), state_;
}

void SimForm::Show(int modal) {
    check("Show");
    ++showCalls;
    if (!loaded_) {
        // Set before the event, so a Show() made by the Form_Load handler does not load the form a
        // second time. The timers are already started when that handler runs.
        loaded_ = true;
        for (auto& t : timers)
            t->start();
        engine_.gate().deliver(design_.name + ".Form_Load", Form_Load);
    }
    // Only recorded: a modal Show() returns at once instead of waiting for the form to close. It
    // is updated even when the form is already visible.
    modal_ = modal == 1;
    if (visible_) return;
    visible_ = true;
    engine_.activity().changed();
    engine_.mapped.push_back(design_.name);
    // Hide() leaves shown_ set, so showing the form again brings no Form_Resize; after close() the
    // next Show() delivers both events anew.
    if (!shown_) {
        shown_ = true;
        engine_.gate().deliver(design_.name + ".Form_Resize", Form_Resize);
    }
}

// The form stays loaded and its timers keep running; a call on a hidden form is still counted.
void SimForm::Hide() {
    check("Hide");
    ++hideCalls;
    if (visible_) engine_.activity().changed();
    visible_ = false;
}

bool SimForm::Visible() const {
    return check("Visible"), visible_;
}

// Consults the plan twice, as setVisible and then as Show or Hide, so a failure planned for either
// name surfaces here.
void SimForm::setVisible(bool visible) {
    check("setVisible");
    if (visible)
        Show();
    else
        Hide();
}

void SimForm::Unload() {
    if (!loaded_) return;
    // Delivered before close(), so the handler still finds the form loaded, with its visibility
    // and timers untouched.
    engine_.gate().deliver(design_.name + ".Form_Unload", Form_Unload);
    close();
}

// Position, size and window state survive for the next Show().
void SimForm::close() {
    loaded_ = visible_ = shown_ = modal_ = false;
    for (auto& t : timers)
        t->stop();
}

const platform::Bitmap* SimForm::Picture() const {
    return check("Picture"), nullptr;
}

platform::Timer& SimForm::timer(std::string_view name) {
    for (auto& t : timers)
        if (t->name() == name) return *t;
    throw Failure(design_.name + " has no timer " + std::string(name));
}

platform::PictureBox& SimForm::pictureBox(std::string_view name) {
    return platform::findNamed(pictures_, name, design_.name);
}
SimPictureBox& SimForm::simPictureBox(std::string_view name) {
    return platform::findNamed(pictures_, name, design_.name);
}
platform::MenuItem& SimForm::menu(std::string_view name) {
    return platform::findNamed(menus_, name, design_.name);
}
platform::CommandButton& SimForm::button(std::string_view name) {
    return platform::findNamed(buttons_, name, design_.name);
}
platform::Label& SimForm::label(std::string_view name) {
    return platform::findNamed(labels_, name, design_.name);
}
platform::CommonDialog& SimForm::commonDialog(std::string_view name) {
    return platform::findNamed(dialogs_, name, design_.name);
}
SimCommonDialog& SimForm::simCommonDialog(std::string_view name) {
    return platform::findNamed(dialogs_, name, design_.name);
}

// A move brings no Form_Resize, but it is reported as activity even when the position stays the
// same.
void SimForm::moveTo(double leftTwips, double topTwips) {
    left_ = leftTwips;
    top_ = topTwips;
    engine_.activity().changed();
}

void SimForm::resizeTo(double widthTwips, double heightTwips) {
    if (widthTwips == width_ && heightTwips == height_) return;
    // Both fields are stored before the event, so a Form_Resize handler reads the new size.
    width_ = widthTwips;
    height_ = heightTwips;
    engine_.activity().changed();
    resized();
}

void SimForm::setWindowState(int state) {
    if (state == state_) return;
    state_ = state;
    engine_.activity().changed();
    resized();
}

// Before the first showing a change of size stays silent, because Show() delivers the first
// Form_Resize itself. A form hidden later still gets the event.
void SimForm::resized() {
    if (loaded_ && shown_) engine_.gate().deliver(design_.name + ".Form_Resize", Form_Resize);
}

// Clicks are delivered whether or not the form is loaded or visible; a test has to show it first
// if that matters.
void SimForm::clickMenu(std::string_view name) {
    auto& item = platform::findNamed(menus_, name, design_.name);
    engine_.gate().deliver(design_.name + "." + std::string(name) + "_Click", item.Click);
}

void SimForm::clickButton(std::string_view name) {
    auto& b = platform::findNamed(buttons_, name, design_.name);
    engine_.gate().deliver(design_.name + "." + std::string(name) + "_Click", b.Click);
}

} // namespace sim
