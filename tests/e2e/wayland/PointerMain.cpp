// A mouse for a headless wlroots compositor, which has no input device of its
// own: a Wayland client that makes a virtual pointer on the compositor's seat and
// drags with it as a person does (press, move a few steps, release). Events go
// through the compositor's own pointer handling, title-bar drags included.
// Usage: wl-pointer LAYOUT_W LAYOUT_H X0 Y0 X1 Y1 [WINDOW]   (layout coordinates)
// With WINDOW (an X window on $DISPLAY) the button is held, as a person holds it, until
// the window has moved with the pointer by X1-X0, Y1-Y0: a window that draws its own
// caption asks the compositor to move it once it has seen the press, which on a busy
// machine comes after the pointer has moved on, or after a quick release (sway then
// ignores the request). The move follows the pointer from wherever it was when the move
// began, so the pointer goes on by what the window still lacks.

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xcb/xcb.h>

#include <linux/input-event-codes.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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

struct XY {
    int x = 0;
    int y = 0;
    friend bool operator==(XY, XY) = default;
};

// Where the window's top-left pixel is on the root now.
std::optional<XY> placeOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t root) {
    xcb_translate_coordinates_reply_t* r =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
    if (!r) return std::nullopt;
    const XY at{r->dst_x, r->dst_y};
    std::free(r);
    return at;
}

using Clock = std::chrono::steady_clock;

// Looks at the window at a hand's pace until `done` says yes of where it is, or no later than
// `until`; `last` is where it was seen last.
template <typename Done>
bool watch(xcb_connection_t* c, xcb_window_t w, xcb_window_t root, Clock::time_point until,
           std::optional<XY>& last, Done done) {
    for (;;) {
        last = placeOf(c, w, root);
        if (last && done(*last)) return true;
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr, "usage: %s LAYOUT_W LAYOUT_H X0 Y0 X1 Y1 [WINDOW]\n", argv[0]);
        return 2;
    }
    const auto arg = [&](int i) { return std::atoi(argv[i]); };
    const int w = arg(1), h = arg(2), x0 = arg(3), y0 = arg(4), x1 = arg(5), y1 = arg(6);
    const auto window = argc == 8 ? xcb_window_t(std::strtoul(argv[7], nullptr, 0)) : 0;
    xcb_connection_t* xc = window ? xcb_connect(nullptr, nullptr) : nullptr;
    if (xc && xcb_connection_has_error(xc)) {
        std::fprintf(stderr, "wl-pointer: no X display to watch the window on\n");
        return 1;
    }
    const xcb_window_t root = xc ? xcb_setup_roots_iterator(xcb_get_setup(xc)).data->root : 0;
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
    const std::optional<XY> start = xc ? placeOf(xc, window, root) : std::nullopt;
    if (xc && !start) {
        std::fprintf(stderr, "wl-pointer: no window 0x%x to watch\n", window);
        return 1;
    }
    button(WL_POINTER_BUTTON_STATE_PRESSED);
    // a hand holds the button a moment before it moves: a window that draws its own caption
    // asks the compositor to move it on the press, and sway's move starts where the pointer
    // is by then
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) at(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps);
    std::puts("moved"); // the pointer is where the drag ends, the button still held
    std::fflush(stdout);
    bool followed = !xc;
    if (xc) {
        const XY target{start->x + x1 - x0, start->y + y1 - y0};
        const auto until = Clock::now() + std::chrono::seconds(8); // within the tests' patience
        XY hand{x1, y1};
        std::optional<XY> last;
        // A move begun after the pointer's last motion shows only with the next one: the
        // pointer goes a pixel aside until the window comes along, then on by what it lacks.
        int aside = 1;
        const auto soon = [] { return Clock::now() + std::chrono::milliseconds(500); };
        const auto there = [&](XY p) { return p == target; };
        watch(xc, window, root, soon(), last, there);
        while (last && !(followed = *last == target) && Clock::now() < until) {
            const XY before = *last;
            hand.x += aside;
            aside = -aside;
            at(hand.x, hand.y);
            if (!watch(xc, window, root, soon(), last, [&](XY p) { return p != before; })) continue;
            hand = {hand.x + target.x - last->x, hand.y + target.y - last->y};
            at(hand.x, hand.y);
            watch(xc, window, root, soon(), last, there);
        }
        if (!followed)
            std::fprintf(stderr,
                         "wl-pointer: the window did not follow the drag (at %d,%d, not %d,%d)\n",
                         last ? last->x : -1, last ? last->y : -1, target.x, target.y);
    }
    button(WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    if (xc) xcb_disconnect(xc);
    return followed ? 0 : 3;
}
