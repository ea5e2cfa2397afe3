/*
 * Drives the pointer and keyboard by running xdotool command lines in the session, and sends close
 * requests directly over the X connection. Both routes end by synchronising with the window
 * manager, so a caller can issue the next action without its own wait. A drag is built from
 * separate runs, with the button staying down between them.
 */
#include "harness/Input.h"

#include "harness/WmSync.h"
#include "harness/XSession.h"
#include "harness/Xcb.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace quorvel::e2e {
namespace {

// Runs one xdotool command line and waits until the window manager has seen its input.
void xdotool(const XSession& session, std::vector<std::string> commands) {
    // The program name goes into the same list, so a failure message shows the full command line.
    commands.insert(commands.begin(), "xdotool");
    const CommandResult result = session.run(commands);
    if (!result.ok()) {
        std::string line;
        for (const auto& word : commands)
            line += word + " ";
        throw std::runtime_error(line + "failed: " + result.err);
    }
    syncWindowManager(session);
}

std::vector<std::string> moveTo(Point p) {
    return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
}

// Joins command words so that a move and a button action share one xdotool run and one
// synchronisation.
std::vector<std::string> operator+(std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

void moveMouse(const XSession& session, Point to) {
    xdotool(session, moveTo(to));
}

void click(const XSession& session, Point at, int button) {
    xdotool(session, moveTo(at) + std::vector<std::string>{"click", std::to_string(button)});
}

void drag(const XSession& session, Point from, Point to, int steps) {
    xdotool(session, moveTo(from) + std::vector<std::string>{"mousedown", "1"});
    // At least one step, which avoids dividing by zero and still carries the pointer to the end
    // point.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i)
        moveMouse(session,
                  {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    xdotool(session, {"mouseup", "1"});
}

void key(const XSession& session, const std::string& combo) {
    xdotool(session, {"key", combo});
}

void askToClose(const XSession& session, std::uint32_t window) {
    xcb_connection_t* c = session.connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = internAtom(c, "WM_PROTOCOLS");
    event.data.data32[0] = internAtom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    // This waits for the window manager, not the client, which may still be closing on return.
    syncWindowManager(session);
}

} // namespace quorvel::e2e
