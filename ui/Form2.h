#pragma once

#include "platform/Design.h"
#include "platform/Form.h"

namespace ui {

// The about box: the program's name, version and a notice; its one button closes it.
class Form2 {
public:
    [[nodiscard]] static const platform::FormDesign& design();

    explicit Form2(platform::Form& self);
    Form2(const Form2&) = delete;
    Form2& operator=(const Form2&) = delete;

    void Command1_Click();

    platform::Form& self;
};

} // namespace ui
