#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace quorvel::e2e {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// xcb hands out malloc()ed replies and errors.
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

struct DisconnectDeleter {
    void operator()(xcb_connection_t* c) const;
};

using Connection = std::unique_ptr<xcb_connection_t, DisconnectDeleter>;

// Throws if the display cannot be reached, with the reason.
Connection connectTo(const std::string& display);
// Empty if the display does not accept connections (yet).
Connection tryConnect(const std::string& display);

// The screen the display name chose when connecting (":N" screen 0, ":N.1" screen 1), so
// every query on a connection works on that screen.
xcb_screen_t* firstScreen(xcb_connection_t* c);
xcb_window_t rootOf(xcb_connection_t* c);

xcb_atom_t internAtom(xcb_connection_t* c, const std::string& name);
std::string atomName(xcb_connection_t* c, xcb_atom_t atom);

} // namespace quorvel::e2e
