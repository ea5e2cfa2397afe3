// Stands in for a window manager that runs behind its clients, as mutter does on a loaded
// machine, and that trusts a window it has just read about to be there still: told that a
// client names a new _NET_WM_USER_TIME_WINDOW, it reads the name, takes a while (the load), and
// then selects that window's property changes, as mutter and metacity do without guarding
// against the window being gone by then (they end on the X error). Instead it reports on stdout
// "BadWindow 0x..." (the client) where the window is gone, "selected 0x..." where it is not.
// It maps what it is asked to and marks each window Normal, and Withdrawn once its client
// withdraws it, in the order the events come, as every manager does. Prints "ready" once it
// manages the screen and "looking 0x..." as it reads a client's new time window.
#include "StandInManager.h"
#include "harness/Xcb.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <thread>

using namespace quorvel::e2e;

namespace {

// Long beside the few milliseconds a client takes from a change to its exit.
constexpr std::chrono::milliseconds kBehind{500};

struct Atoms {
    xcb_atom_t userTimeWindow;
};

std::optional<xcb_window_t> timeWindowOf(xcb_connection_t* c, const Atoms& a, xcb_window_t w) {
    const Reply<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, a.userTimeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr)};
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

void report(const char* what, xcb_window_t client) {
    std::printf("%s 0x%x\n", what, client);
    std::fflush(stdout);
}

void selectPropertyChanges(xcb_connection_t* c, xcb_window_t w, xcb_window_t client) {
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const Reply<xcb_generic_error_t> error{xcb_request_check(
        c, xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, &events))};
    report(error ? "BadWindow" : "selected", client);
}

void take(xcb_connection_t* c, const Atoms& a, xcb_window_t client) {
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, client, XCB_CW_EVENT_MASK, &events);
    if (const auto time = timeWindowOf(c, a, client)) selectPropertyChanges(c, *time, client);
    setWmState(c, client, 1);
    xcb_map_window(c, client);
}

void timeWindowChanged(xcb_connection_t* c, const Atoms& a, xcb_window_t client) {
    const auto time = timeWindowOf(c, a, client);
    if (!time) return;
    report("looking", client);
    std::this_thread::sleep_for(kBehind);
    selectPropertyChanges(c, *time, client);
}

} // namespace

int main() {
    Connection connection =
        manageTheScreen("lagging", {"_NET_SUPPORTING_WM_CHECK", "_NET_WM_USER_TIME_WINDOW"});
    xcb_connection_t* c = connection.get();
    if (!c) return 1;
    const Atoms atoms{internAtom(c, "_NET_WM_USER_TIME_WINDOW")};
    std::set<xcb_window_t> clients;
    while (Reply<xcb_generic_event_t> event{xcb_wait_for_event(c)}) {
        switch (event->response_type & 0x7F) {
        case XCB_MAP_REQUEST: {
            const auto* e = reinterpret_cast<const xcb_map_request_event_t*>(event.get());
            clients.insert(e->window);
            take(c, atoms, e->window);
            break;
        }
        case XCB_CONFIGURE_REQUEST:
            configure(c, *reinterpret_cast<const xcb_configure_request_event_t*>(event.get()));
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (e->atom == atoms.userTimeWindow && e->state == XCB_PROPERTY_NEW_VALUE &&
                clients.count(e->window))
                timeWindowChanged(c, atoms, e->window);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get());
            if (clients.erase(e->window)) setWmState(c, e->window, 0);
            break;
        }
        default:
            break;
        }
        xcb_flush(c);
    }
    return 0;
}
