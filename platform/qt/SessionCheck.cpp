#include "platform/qt/SessionCheck.h"

#include "platform/qt/XcbPtr.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform::qt {

namespace {

bool waylandSession() {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (type && std::strcmp(type, "wayland") == 0) || (wayland && *wayland);
}

bool hasExtension(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_query_extension(c, std::uint16_t(std::strlen(name)), name);
    XcbPtr<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(c, cookie, nullptr));
    return reply && reply->present;
}

bool rootReadable(xcb_connection_t* c, std::uint32_t root) {
    const auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, 1, 1, ~0u);
    xcb_generic_error_t* rawError = nullptr;
    XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookie, &rawError));
    XcbPtr<xcb_generic_error_t> error(rawError);
    return reply != nullptr;
}

} // namespace

bool screenIsUnreadable(xcb_connection_t* connection, std::uint32_t root) {
    // An X server inside a Wayland session may still be a real one (a nested server):
    // only Xwayland, or a root that cannot be read, counts.
    if (!waylandSession()) return false;
    return hasExtension(connection, "XWAYLAND") || !rootReadable(connection, root);
}

} // namespace platform::qt
