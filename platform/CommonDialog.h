#pragma once

#include <string>

namespace platform {

inline constexpr int cdlHelpContents = 3;

// The common-dialog control; of it the program uses the help viewer only.
class CommonDialog {
public:
    virtual ~CommonDialog() = default;
    std::string HelpFile;
    int HelpCommand = 0;
    // Opens the help viewer on HelpFile, a bare file name looked up in the
    // program's own data directory, with HelpCommand.
    virtual void ShowHelp() = 0;
};

} // namespace platform
