#pragma once

#include "support/Xcb.h"

#include <optional>
#include <string_view>
#include <sys/types.h>

namespace bench {

// The managed top-level window of process `pid` titled `title`, once the window
// manager lists it and it is on the screen.
[[nodiscard]] std::optional<xcb_window_t> findClient(const Connection& c, pid_t pid,
                                                     std::string_view title);

} // namespace bench
