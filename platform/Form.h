#pragma once

#include "platform/CommonDialog.h"
#include "platform/Controls.h"
#include "platform/Design.h"
#include "platform/Event.h"
#include "platform/PictureBox.h"

#include <string_view>

namespace platform {

enum WindowStates { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

// A minimised form reports a small iconic rectangle far off the screen instead of
// the one it will be restored to, as the forms these windows were designed for
// do; so the main window's size changes when it is minimised and again when it is
// restored, and the watcher takes the view again after a restore.
inline constexpr TwipsRect kMinimizedOuter{-32000.0 * 15, -32000.0 * 15, 160.0 * 15, 31.0 * 15};

// A top-level window. Left, Top, Width and Height are its outer rectangle (frame,
// caption and menu bar included) in twips relative to the screen.
class Form {
public:
    virtual ~Form() = default;

    [[nodiscard]] virtual double Left() const = 0;
    [[nodiscard]] virtual double Top() const = 0;
    [[nodiscard]] virtual double Width() const = 0;
    [[nodiscard]] virtual double Height() const = 0;
    [[nodiscard]] virtual int WindowState() const = 0;

    // Loads the form first if it is not loaded (Form_Load runs, its timers start);
    // modal 1 waits until the form closes.
    virtual void Show(int modal = 0) = 0;
    virtual void Hide() = 0;
    [[nodiscard]] virtual bool Visible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void Unload() = 0;

    // The background picture; none for every form of this program.
    [[nodiscard]] virtual const Bitmap* Picture() const = 0;

    [[nodiscard]] virtual Timer& timer(std::string_view name) = 0;
    [[nodiscard]] virtual PictureBox& pictureBox(std::string_view name) = 0;
    [[nodiscard]] virtual MenuItem& menu(std::string_view name) = 0;
    [[nodiscard]] virtual CommandButton& button(std::string_view name) = 0;
    [[nodiscard]] virtual Label& label(std::string_view name) = 0;
    [[nodiscard]] virtual CommonDialog& commonDialog(std::string_view name) = 0;

    Event Form_Load;
    Event Form_Resize;
    Event Form_Unload;
};

} // namespace platform
