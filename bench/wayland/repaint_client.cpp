// A client that repaints a 320x240 window 60 times a second, as a playing video
// does, so the compositor sends frames all the time. Runs until killed.
// Usage: bench_wayland_repaint_client [x y]

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const auto x = std::int16_t(argc > 2 ? std::atoi(argv[1]) : 900);
    const auto y = std::int16_t(argc > 2 ? std::atoi(argv[2]) : 400);
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, x, y, 320, 240, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
    xcb_map_window(c, w);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, w, 0, nullptr);
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (std::uint32_t frame = 0;; ++frame) {
        const std::uint32_t colour = (frame * 0x050301u) & 0xFFFFFFu;
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t all{0, 0, 320, 240};
        xcb_poly_fill_rectangle(c, w, gc, 1, &all);
        xcb_flush(c);
        next.tv_nsec += 16666667;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        if (xcb_connection_has_error(c)) return 0;
    }
}
