/*
 * Describes a small dialog as static data and wires its one button to unload the form.
 */
#include "ui/Form2.h"

namespace ui {

const platform::FormDesign& Form2::design() {
    using namespace platform;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good for later callers.
    static const FormDesign d{
        .name = "Form2",
        .caption = "バージョン情報",
        .border = BorderStyle::Sizable,
        .controlBox = true,
        .minButton = false,
        .maxButton = false,
        .showInTaskbar = true,
        .icon = Resource::ProgramIcon,
        .backColor = 0x00C0C0FF,
        .client = {0, 0, 4080, 2115},
        .startUpPosition = StartUpPosition::CenterScreen,
        .font = FontDesign{"ＭＳ Ｐゴシック", 14.25, true},
        .controls =
            {
                CommandButtonDesign{"Command1", {1320, 1680, 1455, 375}, "了解"},
                LabelDesign{"Label3", {240, 1200, 3615, 285}, "画面を 2 倍に拡大します"},
                LabelDesign{"Label2", {2760, 720, 1215, 285}, "Ｖｅｒ 1.00"},
                LabelDesign{"Label1", {1200, 240, 2385, 285}, "Quorvel"},
                ImageDesign{"Image1", {120, 120, 945, 975}, Resource::ProgramIcon, true, true},
            },
        .menus = {},
    };
    return d;
}

Form2::Form2(platform::Form& form) : self(form) {
    // The name must match the CommandButtonDesign in design(). The handler holds this, so the
    // Form2 must live as long as the button can be clicked.
    self.button("Command1").Click = [this] { Command1_Click(); };
}

void Form2::Command1_Click() {
    self.Unload();
}

} // namespace ui
