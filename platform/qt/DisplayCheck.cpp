#include "platform/qt/DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace platform::qt {

std::optional<std::string> displayProblem() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "X ディスプレイが設定されていません (DISPLAY is not set; Quorvel needs an X11 "
               "session)";
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return std::string("X ディスプレイ ") + display +
               " に接続できません (cannot connect to "
               "the X display " +
               display + ")";
    return std::nullopt;
}

} // namespace platform::qt
