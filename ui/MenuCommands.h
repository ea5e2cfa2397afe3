/*
 * Ties three menu clicks to copying a picture, opening help and showing another form.
 */
#pragma once

#include "platform/Clipboard.h"
#include "platform/Form.h"

namespace ui {

// The commands of the main window's menu bar.
class MenuCommands {
public:
    MenuCommands(platform::Form& form1, platform::Form& form2, platform::Clipboard& clipboard);
    // The Click handlers hold this, so the object must stay in place.
    MenuCommands(const MenuCommands&) = delete;
    MenuCommands& operator=(const MenuCommands&) = delete;

    void mnucopy_Click();
    void mnuto_Click();
    void mnuver_Click();

private:
    // Borrowed references: their targets must outlive this object.
    platform::PictureBox& Picture2_;
    platform::CommonDialog& CommonDialog1_;
    platform::Form& form2_;
    platform::Clipboard& clipboard_;
};

} // namespace ui
