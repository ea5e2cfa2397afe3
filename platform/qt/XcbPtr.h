#pragma once

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace platform::qt {

// Every reply and error xcb hands us is malloc'd; this frees it on every path.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbPtr = std::unique_ptr<T, FreeDeleter>;

struct DisconnectDeleter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
// A connection of our own to the X server, closed on every path.
using XcbConnection = std::unique_ptr<xcb_connection_t, DisconnectDeleter>;

} // namespace platform::qt
