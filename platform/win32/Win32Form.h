#pragma once

#include "platform/Design.h"
#include "platform/Form.h"
#include "platform/Named.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Win32Controls.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::win32 {

class Win32Engine;

// A form as a real top-level window built from its design: the main window
// overlapped and sizable, the lens a captioned tool window, the about box sizable
// without minimise and maximise boxes.
class Win32Form final : public Form {
public:
    Win32Form(const FormDesign& design, Win32Engine& engine);
    ~Win32Form() override;

    double Left() const override;
    double Top() const override;
    double Width() const override;
    double Height() const override;
    int WindowState() const override;
    void Show(int modal = 0) override;
    void Hide() override;
    bool Visible() const override;
    void setVisible(bool visible) override;
    void Unload() override;
    const Bitmap* Picture() const override { return nullptr; }
    Timer& timer(std::string_view name) override;
    PictureBox& pictureBox(std::string_view name) override;
    MenuItem& menu(std::string_view name) override;
    CommandButton& button(std::string_view name) override;
    Label& label(std::string_view name) override;
    CommonDialog& commonDialog(std::string_view name) override;

    [[nodiscard]] HWND window() const { return window_.get(); }
    [[nodiscard]] const FormDesign& design() const { return design_; }
    // The program ended: close without any event of its own.
    void close();
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static void registerClass(HINSTANCE instance);

private:
    struct DrawnImage {
        POINT at;
        Bitmap pixels; // stretched over the form's colour, border included
    };
    struct DrawnLabel {
        POINT at;
        std::wstring text;
    };
    // A WM_COMMAND the form answers: a menu item's or a button's Click.
    struct Command {
        WORD id;
        std::string source; // "Form1.mnucopy_Click", made once
        const Event* click;
    };

    void build();
    void buildControl(const ControlDesign& control, std::vector<Win32PictureBox*>& onTop);
    void buildMenus();
    void load();
    void runModal();
    void endModal();
    void centreOnWorkArea();
    void paint();
    void tick(UINT_PTR id);
    void command(WORD id);
    void sizeOrStateMayHaveChanged();
    [[nodiscard]] TwipsRect outerTwips() const;

    FormDesign design_;
    Win32Engine& engine_;
    DWORD style_ = 0;
    DWORD exStyle_ = 0;
    RECT startOuter_{};
    WindowPtr window_;
    BrushPtr backBrush_;
    FontPtr font_;
    bool loaded_ = false;
    bool shown_ = false;
    bool modal_ = false;
    std::vector<HWND> disabledByModal_;
    SIZE lastSize_{-1, -1};
    int lastState_ = -1;
    std::unique_ptr<SystemTimers> systemTimers_; // the window's, once it is made
    std::vector<std::unique_ptr<Win32Timer>> timers_;
    std::vector<std::unique_ptr<Win32PictureBox>> pictures_;
    std::vector<DrawnImage> images_;
    std::vector<DrawnLabel> drawnLabels_;
    Named<Win32MenuItem> menus_;
    Named<Win32Button> buttons_;
    std::vector<Command> commands_;
    WORD defaultButton_ = 0; // the first button: Enter presses it
    Named<Win32Label> labels_;
    Named<Win32CommonDialog> dialogs_;
};

} // namespace platform::win32
