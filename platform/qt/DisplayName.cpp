#include "platform/qt/DisplayName.h"

#include <X11/Xlib.h>

namespace platform::qt {

std::string displayNameOf(void* xlibDisplay) {
    if (!xlibDisplay) return {};
    const char* name = DisplayString(static_cast<Display*>(xlibDisplay));
    return name ? name : "";
}

} // namespace platform::qt
