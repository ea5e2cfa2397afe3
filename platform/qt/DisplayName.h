#pragma once

#include <cstdint>
#include <string>

namespace platform::qt {

// The name of the display the toolkit opened (":5.1", "host:0"), as its Xlib display
// keeps it; empty when the toolkit has no Xlib display. Kept apart so that no Qt
// header meets Xlib's macros.
[[nodiscard]] std::string displayNameOf(void* xlibDisplay);

// The root window of the screen the toolkit's Xlib display opened on (the screen its
// windows go to); 0 when the toolkit has no Xlib display.
[[nodiscard]] std::uint32_t defaultRootOf(void* xlibDisplay);

} // namespace platform::qt
