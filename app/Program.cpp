/*
 * Creates the three windows from their designs, then binds the handlers to them; Program's
 * declaration order has every window exist before a handler dereferences it.
 */
#include "app/Program.h"

namespace app {

Program::Program(platform::Engine& engine)
    : engine_(engine), shared(engine.activity()),
      form1Window(engine.createForm(core::Form1::design())),
      form3Window(engine.createForm(core::Form3::design())),
      form2Window(engine.createForm(ui::Form2::design())),
      form3(*form3Window, *form1Window, shared), form1(*form1Window, *form3Window, engine, shared),
      form2(*form2Window), menus(*form1Window, *form2Window, engine.clipboard()) {}

} // namespace app
