#include "StandInManager.h"

#include "harness/Wait.h"
#include "harness/Windows.h"
#include "harness/XSession.h"
#include "harness/Xcb.h"

#include <cstdio>
#include <stdexcept>

namespace quorvel::e2e {

namespace {

// The X server lets one client at a time select SUBSTRUCTURE_REDIRECT on a window, so a refusal
// means that the root is already managed. The checked request waits for the server's answer, which
// an unchecked one would deliver later as an event.
bool takeTheScreen(xcb_connection_t* c, xcb_window_t root) {
    const std::uint32_t events =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const Reply<xcb_generic_error_t> error{xcb_request_check(
        c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &events))};
    return !error;
}

void advertise(xcb_connection_t* c, xcb_window_t root, const std::string& name,
               const std::vector<std::string>& supported) {
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t supporting = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    // The same id goes on the root and on the check window itself, so that a client can follow the
    // root's property and confirm that the window it names still exists.
    for (const xcb_window_t w : {root, check})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, supporting, XCB_ATOM_WINDOW, 32, 1,
                            &check);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, internAtom(c, "_NET_WM_NAME"),
                        internAtom(c, "UTF8_STRING"), 8, std::uint32_t(name.size()), name.data());
    if (supported.empty()) return;
    std::vector<xcb_atom_t> atoms;
    for (const std::string& s : supported)
        atoms.push_back(internAtom(c, s));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, internAtom(c, "_NET_SUPPORTED"),
                        XCB_ATOM_ATOM, 32, std::uint32_t(atoms.size()), atoms.data());
}

} // namespace

Connection manageTheScreen(const std::string& name, const std::vector<std::string>& supported) {
    Connection connection = tryConnect("");
    xcb_connection_t* c = connection.get();
    if (!c) {
        std::fputs("cannot connect to the display\n", stderr);
        return {};
    }
    const xcb_window_t root = rootOf(c);
    if (!takeTheScreen(c, root)) {
        std::fputs("another window manager runs\n", stderr);
        return {};
    }
    advertise(c, root, name, supported);
    const Reply<xcb_get_input_focus_reply_t> done{
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)}; // all of it carried out
    std::puts("ready");
    // Standard output is fully buffered when it is not a terminal, so without the flush the line
    // could stay in this process while the test waits for it.
    std::fflush(stdout);
    return connection;
}

// The values are packed without gaps, in ascending order of the mask bits: a request for x and
// width alone has mask 1 | 4 = 5 and sends values[0] = x, values[1] = width.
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

void setWmState(xcb_connection_t* c, xcb_window_t w, std::uint32_t state) {
    const std::uint32_t value[2] = {state, XCB_WINDOW_NONE};
    const xcb_atom_t atom = internAtom(c, "WM_STATE");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom, atom, 32, 2, value);
}

namespace {

XSessionOptions withoutAManager() {
    XSessionOptions options;
    options.windowManager = false;
    return options;
}

Process startStandIn(const XSession& session, const std::string& binary) {
    Process manager = session.launch({binary});
    // The wait also ends when the manager exits, so a failed start is reported without using up
    // kPatience. Its result is not needed, as both conditions are tested again below.
    waitUntil(
        [&] {
            return manager.stdoutText().find("ready") != std::string::npos || !manager.running();
        },
        kPatience);
    if (!manager.running() || manager.stdoutText().find("ready") == std::string::npos)
        throw std::runtime_error(binary + " did not take the screen: " + manager.stderrText());
    return manager;
}

} // namespace

// Members are initialised in the order the struct declares them, so session, manager and app must
// stay in that order there.
UnderStandIn::UnderStandIn(const std::string& managerBinary, const std::string& program)
    : session(withoutAManager()), manager(startStandIn(session, managerBinary)),
      app(session.launch({program})) {
    const auto lensWindow = waitForClient(session.connection(), " Quorvel");
    const auto mainWindow = waitForClient(session.connection(), "Quorvel");
    if (!lensWindow || !mainWindow)
        throw std::runtime_error("the program's windows did not appear: " + app.stderrText());
    lens = *lensWindow;
    main = *mainWindow;
}

} // namespace quorvel::e2e
