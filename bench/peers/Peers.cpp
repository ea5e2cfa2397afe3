#include "peers/Peers.h"

#include <stdexcept>

namespace bench::peers {

Peer peer(std::string_view name, const std::string& quorvel, Point start) {
    if (name == "quorvel") return {{quorvel}, Aim::Lens, false};
    // kmag starts at 2x, following the pointer.
    if (name == "kmag") return {{"/usr/bin/kmag"}, Aim::Pointer, false};
    // Its selection window mode, set in its settings (bench/peers/run.sh writes them): the
    // selection is moved by dragging inside the view; no window of its own stands for it here.
    if (name == "kmag-window") return {{"/usr/bin/kmag"}, Aim::PointerWithButton, false, -0.5};
    // vmg's magnifying glass is a window centred on the pointer.
    if (name == "vmg") return {{"/usr/bin/vmg"}, Aim::Pointer, true};
    // It would start on the top-left corner, where the window manager may put its own
    // window; it is given the place the pointer rests on instead.
    std::string at = "+";
    at.append(std::to_string(start.x)).append("+").append(std::to_string(start.y));
    if (name == "xzoom")
        return {{"/usr/bin/xzoom", "-mag", "2", "-source", "128x128" + at},
                Aim::PointerWithButton,
                false};
    if (name == "magnus") return {{"/usr/bin/magnus"}, Aim::Pointer, false};
    // Its one picture straddles a jump of the pattern, a quarter of the way in.
    if (name == "xmag") {
        std::string jump = "64x64+";
        jump.append(std::to_string(kJump.x - 16)).append("+").append(std::to_string(kJump.y - 16));
        return {{"/usr/bin/xmag", "-mag", "2", "-source", jump}, Aim::None, false};
    }
    throw std::invalid_argument("no magnifier called " + std::string(name));
}

} // namespace bench::peers
