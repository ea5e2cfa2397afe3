#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Replies and errors from xcb are malloc'd; this frees them on every path.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// A connection of our own to $DISPLAY, so the measuring side never shares a socket
// (or an event queue) with the program it measures.
class Connection {
public:
    Connection(); // throws std::runtime_error when the display cannot be reached
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] xcb_connection_t* get() const { return c_; }
    [[nodiscard]] const xcb_screen_t& screen() const { return *screen_; }
    [[nodiscard]] xcb_window_t root() const { return screen_->root; }
    [[nodiscard]] xcb_atom_t atom(const char* name) const;
    // Waits until the server has handled everything sent so far.
    void sync() const;

private:
    xcb_connection_t* c_;
    const xcb_screen_t* screen_ = nullptr;
};

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    [[nodiscard]] int right() const { return x + width; }
    [[nodiscard]] int bottom() const { return y + height; }
    friend bool operator==(const Box&, const Box&) = default;
};

// One round trip each; an empty result means the window (or property) is gone.
[[nodiscard]] std::vector<std::uint32_t> cardinals(const Connection& c, xcb_window_t window,
                                                   xcb_atom_t property);
[[nodiscard]] std::string text(const Connection& c, xcb_window_t window, xcb_atom_t property);
[[nodiscard]] bool viewable(const Connection& c, xcb_window_t window);
// The window's outer rectangle (border included) in its parent's coordinates.
[[nodiscard]] std::optional<Box> outerBox(const Connection& c, xcb_window_t window);
// The same from the answer to a geometry request already made.
[[nodiscard]] Box outerBoxOf(const xcb_get_geometry_reply_t& geometry);
// Where the window's inside starts on the root.
[[nodiscard]] std::optional<Box> rootBox(const Connection& c, xcb_window_t window);
// The same from the answers to a geometry request and a translation to the root already made.
[[nodiscard]] Box rootBoxOf(const xcb_get_geometry_reply_t& geometry,
                            const xcb_translate_coordinates_reply_t& origin);
// The child of the root that holds `window`: the window manager's frame.
[[nodiscard]] std::optional<xcb_window_t> frameOf(const Connection& c, xcb_window_t window);

} // namespace bench
