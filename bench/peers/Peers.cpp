#include "peers/Peers.h"

#include <stdexcept>

namespace bench::peers {

Peer peer(std::string_view name, const std::string& quorvel, Point start) {
    if (name == "quorvel") return {{quorvel}, Aim::Lens, false};
    // kmag starts at 2x, following the pointer.
    if (name == "kmag") return {{"/usr/bin/kmag"}, Aim::Pointer, false};
    // vmg's magnifying glass is a window centred on the pointer.
    if (name == "vmg") return {{"/usr/bin/vmg"}, Aim::Pointer, true};
    if (name == "xzoom") return {{"/usr/bin/xzoom", "-mag", "2"}, Aim::PointerWithButton, false};
    if (name == "magnus") return {{"/usr/bin/magnus"}, Aim::Pointer, false};
    if (name == "xmag") {
        const std::string source =
            "64x64+" + std::to_string(start.x) + "+" + std::to_string(start.y);
        return {{"/usr/bin/xmag", "-mag", "2", "-source", source}, Aim::None, false};
    }
    throw std::invalid_argument("no magnifier called " + std::string(name));
}

} // namespace bench::peers
