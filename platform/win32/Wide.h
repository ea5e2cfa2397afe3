#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// The program's texts are UTF-8; every Windows call takes UTF-16.
[[nodiscard]] std::wstring widen(std::string_view utf8);

} // namespace platform::win32
