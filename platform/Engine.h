#pragma once

#include "platform/Activity.h"
#include "platform/Clipboard.h"
#include "platform/Design.h"
#include "platform/Form.h"
#include "platform/Screen.h"

#include <memory>

namespace platform {

// The forms engine: builds forms from their designs, reaches the screen and the
// clipboard, and runs the program's events on one thread.
class Engine {
public:
    virtual ~Engine() = default;

    // The form is built but not loaded; its first Show loads it.
    [[nodiscard]] virtual std::unique_ptr<Form> createForm(const FormDesign& design) = 0;
    [[nodiscard]] virtual Screen& screen() = 0;
    [[nodiscard]] virtual Clipboard& clipboard() = 0;
    // What counts as a change for timers that sleep while nothing happens.
    [[nodiscard]] virtual Activity& activity() = 0;

    // Shows the start-up form and delivers events until the program ends; the
    // result is the process's exit code.
    virtual int run(Form& startup) = 0;
    // Ends the program at once: every form closes, every timer stops, and no
    // further handler runs.
    virtual void End() = 0;
};

} // namespace platform
