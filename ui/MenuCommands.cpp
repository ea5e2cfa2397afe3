#include "ui/MenuCommands.h"

namespace ui {

MenuCommands::MenuCommands(platform::Form& form1, platform::Form& form2,
                           platform::Clipboard& clipboard)
    : Picture2_(form1.pictureBox("Picture2")), CommonDialog1_(form1.commonDialog("CommonDialog1")),
      form2_(form2), clipboard_(clipboard) {
    form1.menu("mnucopy").Click = [this] { mnucopy_Click(); };
    form1.menu("mnuto").Click = [this] { mnuto_Click(); };
    form1.menu("mnuver").Click = [this] { mnuver_Click(); };
}

// The view as last painted, at the view's size: blank after a layout that no
// capture has followed yet.
void MenuCommands::mnucopy_Click() {
    clipboard_.Clear();
    clipboard_.SetData(Picture2_.Image());
}

void MenuCommands::mnuto_Click() {
    CommonDialog1_.HelpFile = "Quorvel.hlp";
    CommonDialog1_.HelpCommand = platform::cdlHelpContents;
    CommonDialog1_.ShowHelp();
}

void MenuCommands::mnuver_Click() {
    form2_.Show(1);
}

} // namespace ui
