// A mouse for a headless wlroots compositor, which has no input device of its
// own: a Wayland client that makes a virtual pointer on the compositor's seat and
// drags with it as a person does (press, move a few steps, release). Events go
// through the compositor's own pointer handling, title-bar drags included.
// Usage: wl-pointer LAYOUT_W LAYOUT_H X0 Y0 X1 Y1   (layout coordinates)

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;

void onGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    if (std::string_view(interface) == zwlr_virtual_pointer_manager_v1_interface.name)
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistry{onGlobal, onGlobalRemove};

std::uint32_t now() {
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s LAYOUT_W LAYOUT_H X0 Y0 X1 Y1\n", argv[0]);
        return 2;
    }
    const auto arg = [&](int i) { return std::atoi(argv[i]); };
    const int w = arg(1), h = arg(2), x0 = arg(3), y0 = arg(4), x1 = arg(5), y1 = arg(6);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wl-pointer: no compositor\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "wl-pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);
    // each event on its own, as a mouse sends them, and handled before the next
    const auto at = [&](int x, int y) {
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), std::uint32_t(x), std::uint32_t(y),
                                                std::uint32_t(w), std::uint32_t(h));
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(15)); // a hand's pace
    };
    const auto button = [&](std::uint32_t state) {
        zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, state);
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
    };
    at(x0 - 1, y0);
    at(x0, y0);
    button(WL_POINTER_BUTTON_STATE_PRESSED);
    // a hand holds the button a moment before it moves: a window that draws its own caption
    // asks the compositor to move it on the press, and sway's move starts where the pointer
    // is by then
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) at(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps);
    button(WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
