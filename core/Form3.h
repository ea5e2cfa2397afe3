#pragma once

#include "core/Module1.h"
#include "platform/Design.h"
#include "platform/Form.h"

namespace core {

// The lens window: the change watcher and the guard that keeps it out of sight
// while the main window is not in its normal state.
class Form3 {
public:
    [[nodiscard]] static const platform::FormDesign& design();

    Form3(platform::Form& self, const platform::Form& mainWindow, Module1& shared);
    Form3(const Form3&) = delete;
    Form3& operator=(const Form3&) = delete;

    void Timer2_Timer();
    void Timer1_Timer();

    platform::Form& self;

private:
    const platform::Form& form1_;
    Module1& shared_;
};

} // namespace core
