// The reference for idle cost under Wine: a bare Win32 program with the magnifier's
// three timers (two of 1 ms and one of 100 ms) whose ticks do nothing, as a program
// that never lets its timers sleep would run.
#include <windows.h>

namespace {

LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) return 0;
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = proc;
    cls.hInstance = instance;
    cls.lpszClassName = L"BareTimers";
    RegisterClassW(&cls);
    HWND window = CreateWindowExW(0, L"BareTimers", L"Bare Win32 timers", WS_OVERLAPPEDWINDOW,
                                  700, 700, 120, 80, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    SetTimer(window, 1, 1, nullptr);
    SetTimer(window, 2, 1, nullptr);
    SetTimer(window, 3, 100, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
