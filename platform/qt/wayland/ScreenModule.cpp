/*
 * Gives startScreen an exported, unmangled name, so that dlsym finds it by a plain string.
 */
#include "platform/qt/wayland/ScreenModule.h"

#include "platform/qt/wayland/WaylandScreen.h"

extern "C" __attribute__((visibility("default"))) platform::Screen*
quorvel_wayland_start_screen(std::uint32_t root) {
    return platform::qt::wayland::startScreen(root).release();
}
