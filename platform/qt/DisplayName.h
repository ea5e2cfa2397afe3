#pragma once

#include <string>

namespace platform::qt {

// The name of the display the toolkit opened (":5.1", "host:0"), as its Xlib display
// keeps it; empty when the toolkit has no Xlib display. Kept apart so that no Qt
// header meets Xlib's macros.
[[nodiscard]] std::string displayNameOf(void* xlibDisplay);

} // namespace platform::qt
