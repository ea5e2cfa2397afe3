#pragma once

#include "core/Module1.h"
#include "platform/Design.h"
#include "platform/Engine.h"

namespace core {

// The main window: the view of the magnified block, the capture tick and the layout.
class Form1 {
public:
    [[nodiscard]] static const platform::FormDesign& design();

    Form1(platform::Form& self, platform::Form& lens, platform::Engine& engine, Module1& shared);
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void Timer1_Timer();

    platform::Form& self;
    platform::PictureBox& Picture1; // the capture buffer, hidden below the client area
    platform::PictureBox& Picture2; // the view

private:
    platform::Form& form3_;
    platform::Engine& engine_;
    Module1& shared_;
};

} // namespace core
