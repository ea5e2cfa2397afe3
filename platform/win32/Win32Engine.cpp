/*
 * Runs the Win32 side of the forms engine: it registers the window classes, makes the forms, pumps
 * the messages and ends the program. A wake of the sleeping timers is kept in posted_ and
 * announced by a message to a hidden window, whose procedure calls handleHidden on a later turn of
 * the loop. Forms enter and remove themselves, so forms_ holds plain pointers it does not own.
 */
#include "platform/win32/Win32Engine.h"

#include "platform/Failure.h"
#include "platform/win32/HelpViewer.h"
#include "platform/win32/Win32Controls.h"
#include "platform/win32/Win32Form.h"

#include <commctrl.h>

#include <algorithm>

namespace platform::win32 {

namespace {

constexpr wchar_t kHiddenClass[] = L"QuorvelEngine";
constexpr UINT kWakeTimers = WM_APP + 1;

LRESULT CALLBACK hiddenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* engine = reinterpret_cast<Win32Engine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (engine && message == kWakeTimers) return engine->handleHidden(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerHiddenClass(HINSTANCE instance) {
    const WNDCLASSEXW cls = windowClass(instance, hiddenProc, kHiddenClass);
    if (!RegisterClassExW(&cls)) throw Failure("RegisterClassExW of the engine failed");
}

} // namespace

// Timers wake from the message loop, never from inside the message that woke them.
Win32Engine::Win32Engine(HINSTANCE instance)
    : timers_(gate_, [this](const std::function<void()>& wake) {
          posted_ = wake;
          if (hidden_) PostMessageW(hidden_.get(), kWakeTimers, 0, 0);
      }) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    registerHiddenClass(instance);
    Win32Form::registerClass(instance);
    Win32PictureBox::registerClass(instance);
    HelpViewer::registerClass(instance);
    // The class must be registered by now. The last argument reaches hiddenProc in WM_NCCREATE,
    // which ties the window to this engine.
    hidden_.reset(CreateWindowExW(0, kHiddenClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance, this));
    if (!hidden_) throw Failure("CreateWindowExW of the engine's window failed");
    clipboard_ = std::make_unique<Win32Clipboard>(hidden_.get());
}

Win32Engine::~Win32Engine() = default;

LRESULT Win32Engine::handleHidden(UINT, WPARAM, LPARAM) {
    if (posted_) posted_();
    return 0;
}

std::unique_ptr<Form> Win32Engine::createForm(const FormDesign& design) {
    return std::make_unique<Win32Form>(design, *this);
}

Screen& Win32Engine::screen() {
    if (!screen_) screen_ = std::make_unique<Win32Screen>();
    return *screen_;
}

std::vector<HWND> Win32Engine::topLevelWindows() const {
    std::vector<HWND> windows;
    for (const Win32Form* form : forms_)
        windows.push_back(form->window());
    return windows;
}

int Win32Engine::run(Form& startup) {
    // Set before Show, because a box shown from Form_Load already centres itself on the main
    // window's monitor.
    if (auto* form = dynamic_cast<Win32Form*>(&startup)) main_ = form->window();
    startup.Show();
    if (gate_.ended()) return 0;
    MSG msg;
    BOOL got = 0;
    // GetMessageW gives 0 for WM_QUIT but -1 for an error, so a plain truth test would dispatch a
    // message that was not fetched.
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return got < 0 ? 1 : int(msg.wParam);
}

void Win32Engine::End() {
    // A second End stops here, so the forms close once and one WM_QUIT is posted.
    if (gate_.ended()) return;
    gate_.end();
    for (Win32Form* form : forms_)
        form->close();
    PostQuitMessage(0);
}

void Win32Engine::forget(Win32Form* form) {
    std::erase(forms_, form);
}

} // namespace platform::win32
