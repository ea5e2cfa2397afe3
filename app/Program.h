#pragma once

#include "core/Form1.h"
#include "core/Form3.h"
#include "core/Module1.h"
#include "platform/Engine.h"
#include "ui/Form2.h"
#include "ui/MenuCommands.h"

#include <memory>

namespace app {

// The whole program on one engine: the windows, the state they share, and the
// handlers bound to them. Form1 is the start-up form.
class Program {
public:
    explicit Program(platform::Engine& engine);
    int run() { return engine_.run(*form1Window); }

    platform::Engine& engine_;
    core::Module1 shared;
    std::unique_ptr<platform::Form> form1Window;
    std::unique_ptr<platform::Form> form3Window;
    std::unique_ptr<platform::Form> form2Window;
    core::Form3 form3;
    core::Form1 form1;
    ui::Form2 form2;
    ui::MenuCommands menus;
};

} // namespace app
