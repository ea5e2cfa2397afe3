#pragma once

#include "peers/Screen.h"

#include <string>
#include <string_view>
#include <vector>

namespace bench::peers {

// How a user points a magnifier at another place.
enum class Aim {
    Lens,              // drags its lens window (through the window manager)
    Pointer,           // moves the pointer; the magnifier follows it
    PointerWithButton, // holds the first button down in its window, then moves the pointer
    None,              // a picture taken once, at a place given on the command line
};

// A place where the root pattern jumps along both axes (its low bytes wrap): a
// smoothing scaler shows itself only there.
inline constexpr Point kJump{1280, 768};

struct Peer {
    std::vector<std::string> argv;
    Aim aim = Aim::None;
    bool viewFollowsPointer = false; // the magnified picture is a window that travels along
    // How far the source moves for each pixel the lens or pointer moves: 1 where it follows
    // the pointer; kmag's selection, dragged inside its 2x view, goes half as far the other way.
    double follow = 1.0;
};

// The magnifier called `name` ("quorvel", "kmag", "kmag-window", "vmg", "xzoom", "magnus",
// "xmag") as a new user would start it at 2x; `quorvel` is our own binary, `start` where the
// pointer rests when it starts. Throws std::invalid_argument for a name it does not know.
[[nodiscard]] Peer peer(std::string_view name, const std::string& quorvel, Point start);

} // namespace bench::peers
