#pragma once

#include <filesystem>

namespace platform::qt {

// The directory of a file the program comes with (its help, its Wayland module), for a program
// in `programDir`: beside it in the build tree, which a file there that is never installed
// names; else the directory it was installed in, which CMake gives relative to the program's
// own directory (or absolute). Never the working directory or a search path.
[[nodiscard]] std::filesystem::path shippedDirectory(const std::filesystem::path& programDir,
                                                     const std::filesystem::path& installed);

} // namespace platform::qt
