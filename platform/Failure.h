#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The one failure type at the platform boundary: any operation of the forms engine
// or the screen may throw it, and a guarded handler catches it.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& what) : std::runtime_error(what) {}
};

} // namespace platform
