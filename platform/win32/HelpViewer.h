#pragma once

#include "platform/win32/Gdi.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform::win32 {

// Where a help file named by a bare name is looked for: beside the program, then in
// the installed data folder (..\share\quorvel); never in the working directory.
[[nodiscard]] std::optional<std::filesystem::path> resolveHelpFile(const std::string& bareName);

// The help window: the Japanese help text, read-only, in a window of the program's
// own. WinHelp is gone from Windows 10 and HTML Help needs a browser engine, so the
// same page the Linux build shows is turned into plain text and shown here.
class HelpViewer {
public:
    // Opens it on the help file; a missing or unreadable one gives a message instead.
    void show(HWND owner, const std::string& bareName);
    void close();
    [[nodiscard]] HWND window() const { return window_.get(); }

    static void registerClass(HINSTANCE instance);

private:
    WindowPtr window_;
    FontPtr font_;
};

} // namespace platform::win32
