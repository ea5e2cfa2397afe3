#pragma once

#include "platform/Engine.h"
#include "platform/EventGate.h"
#include "platform/SleepingTimers.h"
#include "platform/win32/Gdi.h"
#include "platform/win32/Win32Clipboard.h"
#include "platform/win32/Win32Screen.h"

#include <memory>
#include <vector>

namespace platform::win32 {

class Win32Form;

// The forms engine on the Win32 API: real windows, SetTimer timers that sleep while
// no tick can act, the screen through GDI and the system clipboard. The process is
// per-monitor DPI aware (its manifest says so), so one pixel is one screen pixel and
// 15 twips per pixel holds on every monitor.
class Win32Engine final : public Engine {
public:
    explicit Win32Engine(HINSTANCE instance);
    ~Win32Engine() override;
    Win32Engine(const Win32Engine&) = delete;
    Win32Engine& operator=(const Win32Engine&) = delete;

    std::unique_ptr<Form> createForm(const FormDesign& design) override;
    Screen& screen() override;
    Clipboard& clipboard() override { return *clipboard_; }
    Activity& activity() override { return gate_.activity; }
    int run(Form& startup) override;
    void End() override;

    EventGate& gate() { return gate_; }
    SleepingTimers& sleepingTimers() { return timers_; }
    void registerForm(Win32Form* form) { forms_.push_back(form); }
    void forget(Win32Form* form);
    [[nodiscard]] std::vector<HWND> topLevelWindows() const;
    // The start-up form's window, once the program runs.
    [[nodiscard]] HWND mainWindow() const { return main_; }
    LRESULT handleHidden(UINT message, WPARAM wParam, LPARAM lParam);

private:
    EventGate gate_;
    SleepingTimers timers_;
    std::function<void()> posted_; // the wake the message loop runs next
    WindowPtr hidden_; // a message-only window: wakes timers, owns the clipboard
    std::unique_ptr<Win32Screen> screen_;
    std::unique_ptr<Win32Clipboard> clipboard_;
    std::vector<Win32Form*> forms_;
    HWND main_ = nullptr;
};

} // namespace platform::win32
