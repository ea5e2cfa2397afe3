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
} // namespace platform::win32
