#pragma once

#include <QString>

#include <optional>
#include <string>

namespace platform::qt {

// The help command that opens the contents page.
inline constexpr unsigned helpContents = 3;

// The absolute path of a help file given by its bare name, looked for only where the
// program keeps its own data: beside the executable when it runs in the build tree, and
// in the data directory of the installed layout (DATADIR/quorvel as seen from BINDIR)
// otherwise. Never the working directory, so a file left where the program happens to
// be started is never read. Nothing for a name that carries a directory part, or when
// no regular file is found.
[[nodiscard]] std::optional<QString> resolveHelpFile(const std::string& bareName);

// Opens the help window on the file's contents page, reusing and raising the window
// when it is already open. Every command shows the contents for now. A missing or
// unreadable file is reported in a message box and the program carries on.
void showHelp(const std::string& bareName, unsigned command);

} // namespace platform::qt
