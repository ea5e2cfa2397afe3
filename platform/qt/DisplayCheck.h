#pragma once

#include <optional>
#include <string>

namespace platform::qt {

// Why no X display can be used, in one line for the user, or nothing when one
// answers. Asked before the toolkit starts, which would abort instead.
[[nodiscard]] std::optional<std::string> displayProblem();

} // namespace platform::qt
