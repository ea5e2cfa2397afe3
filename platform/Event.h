#pragma once

#include <functional>

namespace platform {

// The handler a form or control runs for one of its events; empty means none.
using Event = std::function<void()>;

} // namespace platform
