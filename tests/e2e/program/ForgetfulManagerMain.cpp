// Stands in for a window manager that now and then takes no notice of a map request, as kwin
// does on a busy machine: it redirects the root's children, advertises itself, and carries
// out every request but the first map request of each window, which it forgets. A window it
// maps is marked Normal, as a manager marks the windows it has taken in. Prints "ready" once it
// manages the screen.
#include "StandInManager.h"
#include "harness/Xcb.h"

#include <set>

using namespace quorvel::e2e;

namespace {

void map(xcb_connection_t* c, xcb_window_t w) {
    setWmState(c, w, 1);
    xcb_map_window(c, w);
}

} // namespace

int main() {
    Connection connection = manageTheScreen("forgetful", {});
    xcb_connection_t* c = connection.get();
    if (!c) return 1;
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
