/*
 * Casts an opaque pointer back to Xlib's Display to read its name and default root window.
 */
#include "platform/qt/DisplayName.h"

#include <X11/Xlib.h>

namespace platform::qt {

std::string displayNameOf(void* xlibDisplay) {
    if (!xlibDisplay) return {};
    const char* name = DisplayString(static_cast<Display*>(xlibDisplay));
    return name ? name : "";
}

std::uint32_t defaultRootOf(void* xlibDisplay) {
    if (!xlibDisplay) return 0;
    // X11 resource ids fit in 32 bits, though Xlib's type may be wider.
    return std::uint32_t(DefaultRootWindow(static_cast<Display*>(xlibDisplay)));
}

} // namespace platform::qt
