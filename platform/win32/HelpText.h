#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// The help page (HTML, UTF-8) as the plain text the help window shows: the head
// left out, headings and paragraphs on lines of their own with a blank line between,
// list items with a bullet, runs of white space as one space, the usual character
// references decoded, lines ended by CR LF.
[[nodiscard]] std::string helpText(std::string_view html);

} // namespace platform::win32
