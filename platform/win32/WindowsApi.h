#pragma once

// Every file of this backend reaches the Windows headers through here. The program's
// own screen header comes first: it names SRCCOPY, which <windows.h> makes a macro.
#include "platform/Screen.h"

#include <windows.h>

namespace platform::win32 {
// Inside this backend a window and a context are the real Windows handles; the
// program's integer handles are spelt platform::HWND and platform::HDC.
using ::HDC;
using ::HWND;

// The fields every window class of the program fills alike; a caller adds its own
// (style, background, icons) before it registers the class.
[[nodiscard]] inline WNDCLASSEXW windowClass(HINSTANCE instance, WNDPROC procedure,
                                             const wchar_t* name) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = name;
    return cls;
}
} // namespace platform::win32
