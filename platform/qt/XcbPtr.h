#pragma once

#include <cstdlib>
#include <memory>

namespace platform::qt {

// Every reply and error xcb hands us is malloc'd; this frees it on every path.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbPtr = std::unique_ptr<T, FreeDeleter>;

} // namespace platform::qt
