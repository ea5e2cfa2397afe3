#pragma once

#include "support/Xcb.h"

#include <optional>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace bench {

// The managed top-level window of process `pid` titled `title`, once the window
// manager lists it and it is on the screen.
[[nodiscard]] std::optional<xcb_window_t> findClient(const Connection& c, pid_t pid,
                                                     std::string_view title);
// The same for several titles, found in one walk of the manager's list: a poll that asks
// for each title apart walks the list, and loads the server, once per title.
[[nodiscard]] std::vector<std::optional<xcb_window_t>>
findClients(const Connection& c, pid_t pid, const std::vector<std::string_view>& titles);

} // namespace bench
