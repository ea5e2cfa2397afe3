#pragma once

#include "platform/Failure.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A form's controls of one kind, found by their design names.
template <typename T> using Named = std::vector<std::pair<std::string, std::unique_ptr<T>>>;

template <typename T>
T& findNamed(Named<T>& items, std::string_view name, const std::string& form) {
    for (auto& [n, item] : items)
        if (n == name) return *item;
    throw Failure(form + " has no control " + std::string(name));
}

} // namespace platform
