#include "session/Clients.h"

namespace bench {

std::optional<xcb_window_t> findClient(const Connection& c, pid_t pid, std::string_view title) {
    static const xcb_atom_t clientList = c.atom("_NET_CLIENT_LIST");
    static const xcb_atom_t wmPid = c.atom("_NET_WM_PID");
    for (const std::uint32_t window : cardinals(c, c.root(), clientList)) {
        const auto owner = cardinals(c, window, wmPid);
        if (owner.size() != 1 || pid_t(owner[0]) != pid) continue;
        if (text(c, window, XCB_ATOM_WM_NAME) != title) continue;
        if (viewable(c, window)) return window;
    }
    return std::nullopt;
}

} // namespace bench
