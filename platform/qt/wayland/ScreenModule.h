#pragma once

#include "platform/Screen.h"

#include <cstdint>

// The screen of a Wayland desktop lives in a module of the program's own, which the program
// loads only where the X server cannot read its root: on X11 the libraries it needs
// (PipeWire, the Wayland client and what they pull in) are then never loaded at all.

namespace platform::qt::wayland {

inline constexpr char kScreenModuleFile[] = "quorvel-wayland.so";
inline constexpr char kStartScreenSymbol[] = "quorvel_wayland_start_screen";

} // namespace platform::qt::wayland

// The module's one entry point: startScreen's screen, owned by the caller from here on, or
// nothing where the user has been told why the screen cannot be read.
extern "C" platform::Screen* quorvel_wayland_start_screen(std::uint32_t root);
