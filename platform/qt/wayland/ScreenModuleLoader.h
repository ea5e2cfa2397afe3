#pragma once

#include "platform/Screen.h"
#include "platform/qt/wayland/ScreenModule.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace platform::qt::wayland {

// Where the Wayland screen's module lies for a program in `programDir`: beside it in the
// build tree (which a file there names), else in the library directory the program was
// installed with, as seen from its own directory. Never the working directory or a
// search path.
[[nodiscard]] std::filesystem::path screenModulePath(const std::filesystem::path& programDir);

using StartScreen = decltype(&quorvel_wayland_start_screen);

// The module's entry point; the module stays loaded for the program's life. Throws
// WaylandFailure (Cause::NoModule) where it is missing, is no module, or has no entry point.
[[nodiscard]] StartScreen openScreenModule(const std::filesystem::path& path);

// Loads the module from there and starts the screen. Where it is missing or does not load,
// the user is told in a message box, as for the Wayland start's other failures, and there
// is no screen.
[[nodiscard]] std::unique_ptr<Screen> loadScreen(std::uint32_t root);

} // namespace platform::qt::wayland
