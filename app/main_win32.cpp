#include "app/Program.h"
#include "platform/Failure.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Win32Engine.h"

#include "platform/win32/WindowsApi.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    try {
        platform::win32::Win32Engine engine(instance);
        app::Program program(engine);
        return program.run();
    } catch (const platform::Failure& failure) {
        // nothing can be shown without the windows: say why, in the program's words
        const std::wstring text =
            L"Quorvel を起動できません。\n" + platform::win32::widen(failure.what());
        MessageBoxW(nullptr, text.c_str(), L"Quorvel", MB_OK | MB_ICONERROR);
        return 1;
    }
}
