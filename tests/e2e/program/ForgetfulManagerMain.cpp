// Stands in for a window manager that now and then takes no notice of a map request, as kwin
// does on a busy machine: it redirects the root's children, advertises itself, and carries
// out every request but the first map request of each window, which it forgets. A window it
// maps is marked Normal, as a manager marks the windows it has taken in. Prints "ready" once it
// manages the screen.
#include "harness/Xcb.h"

#include <cstdio>
#include <cstring>
#include <set>

using namespace quorvel::e2e;

namespace {

void advertise(xcb_connection_t* c, xcb_window_t root) {
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t supporting = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    for (const xcb_window_t w : {root, check})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, supporting, XCB_ATOM_WINDOW, 32, 1,
                            &check);
    const char name[] = "forgetful";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, internAtom(c, "_NET_WM_NAME"),
                        internAtom(c, "UTF8_STRING"), 8, std::strlen(name), name);
}

void map(xcb_connection_t* c, xcb_window_t w) {
    const std::uint32_t normal[2] = {1, XCB_WINDOW_NONE};
    const xcb_atom_t state = internAtom(c, "WM_STATE");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, state, 32, 2, normal);
    xcb_map_window(c, w);
}

// Carried out as asked, the fields in the order the request lists them.
void configure(xcb_connection_t* c, const xcb_configure_request_event_t& e) {
    std::uint32_t values[7];
    int n = 0;
    const std::uint16_t mask = e.value_mask;
    if (mask & XCB_CONFIG_WINDOW_X) values[n++] = std::uint32_t(e.x);
    if (mask & XCB_CONFIG_WINDOW_Y) values[n++] = std::uint32_t(e.y);
    if (mask & XCB_CONFIG_WINDOW_WIDTH) values[n++] = e.width;
    if (mask & XCB_CONFIG_WINDOW_HEIGHT) values[n++] = e.height;
    if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values[n++] = e.border_width;
    if (mask & XCB_CONFIG_WINDOW_SIBLING) values[n++] = e.sibling;
    if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values[n++] = e.stack_mode;
    xcb_configure_window(c, e.window, mask, values);
}

} // namespace

int main() {
    Connection connection = tryConnect("");
    xcb_connection_t* c = connection.get();
    if (!c) {
        std::fputs("cannot connect to the display\n", stderr);
        return 1;
    }
    const xcb_window_t root = rootOf(c);
    const std::uint32_t events =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (Reply<xcb_generic_error_t> error{xcb_request_check(
            c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &events))}) {
        std::fputs("another window manager runs\n", stderr);
        return 1;
    }
    advertise(c, root);
    Reply<xcb_get_input_focus_reply_t> done{
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)}; // all of it carried out
    std::puts("ready");
    std::fflush(stdout);
    std::set<xcb_window_t> asked;
    while (Reply<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        switch (event->response_type & 0x7F) {
        case XCB_MAP_REQUEST: {
            const auto* e = reinterpret_cast<const xcb_map_request_event_t*>(event.get());
            if (!asked.insert(e->window).second) map(c, e->window);
            break;
        }
        case XCB_CONFIGURE_REQUEST:
            configure(c, *reinterpret_cast<const xcb_configure_request_event_t*>(event.get()));
            break;
        default:
            break;
        }
        xcb_flush(c);
    }
    return 0;
}
