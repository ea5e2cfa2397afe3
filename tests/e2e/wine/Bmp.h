#pragma once

#include "harness/Pixels.h"

#include <optional>
#include <string>

namespace quorvel::e2e {

// A Windows bitmap file (BITMAPFILEHEADER + BITMAPINFOHEADER, 24 or 32 bits, bottom-up
// or top-down, uncompressed) as 0x00RRGGBB pixels; empty if it is not one.
std::optional<Image> decodeBmp(const std::string& bytes);

} // namespace quorvel::e2e
