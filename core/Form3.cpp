#include "core/Form3.h"

#include "platform/Failure.h"
#include "platform/Units.h"

namespace core {

using platform::toInt32;

Form3::Form3(platform::Form& form, const platform::Form& mainWindow, Module1& shared)
    : self(form), form1_(mainWindow), shared_(shared) {
    self.timer("Timer2").Timer_ = [this] { Timer2_Timer(); };
    self.timer("Timer1").Timer_ = [this] { Timer1_Timer(); };
}

// The change watcher: a moved lens is recorded first, and the main window's size is
// only looked at in a tick where the lens stayed put; a view the layout wiped counts as
// a change of size, whatever size the window has come back to.
void Form3::Timer2_Timer() {
    try {
        const double top = self.Top();
        const double left = self.Left();
        const bool topSame = double(shared_.lensTop) == top;
        const bool leftSame = double(shared_.lensLeft) == left;
        if (topSame && leftSame) {
            const double height = form1_.Height();
            const double width = form1_.Width();
            if (!shared_.viewWiped && double(shared_.mainHeight) == height &&
                double(shared_.mainWidth) == width)
                return;
            shared_.mainHeight = toInt32(form1_.Height());
            shared_.mainWidth = toInt32(form1_.Width());
            shared_.viewWiped = false;
            shared_.refreshFlag = 1;
            return;
        }
        shared_.lensTop = toInt32(self.Top());
        shared_.lensLeft = toInt32(self.Left());
        shared_.refreshFlag = 1;
    } catch (const platform::Failure&) {
        // what was stored before the failure stays; the next tick tries again
    }
}

// The guard: hides the lens while the main window is minimised (or maximised); it
// never shows it, a capture does that.
void Form3::Timer1_Timer() {
    if (form1_.WindowState() != platform::vbNormal) self.Hide();
}

} // namespace core
