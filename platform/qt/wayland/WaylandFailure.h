#pragma once

#include "platform/Failure.h"

#include <string>

namespace platform::qt::wayland {

// Why the screen of a Wayland desktop cannot be read. Each cause is told to the
// user in one message box, which names what to install where that helps.
enum class Cause {
    NoPortal,     // no ScreenCast portal on the session bus
    Refused,      // the user declined to share a screen
    NotStarted,   // the desktop could not start the sharing (most often: no PipeWire)
    NoPipeWire,   // the PipeWire connection or a stream could not be made
    StreamEnded,  // the desktop stopped the stream and a new session failed too
    BadFormat,    // the frames come in a format this reader cannot take apart
    NoFrame,      // the streams started but no frame came in time
    NoModule,     // the program's own Wayland module is missing or does not load
};

class WaylandFailure : public Failure {
public:
    WaylandFailure(Cause cause, const std::string& detail)
        : Failure(detail), cause_(cause) {}
    [[nodiscard]] Cause cause() const { return cause_; }

private:
    Cause cause_;
};

// The message box text for a cause: Japanese first, the English beside it.
[[nodiscard]] std::string messageFor(Cause cause);

// Tells the user in a message box; the English goes to stderr too, with the detail,
// for whoever started the program from a terminal.
void tell(Cause cause, const std::string& detail);

} // namespace platform::qt::wayland
