/*
 * Finds a process's windows by walking the window manager's client list on the root once, matching
 * process id, title and viewability; the single-title form is that walk with one title.
 */
#include "session/Clients.h"

namespace bench {

std::vector<std::optional<xcb_window_t>>
findClients(const Connection& c, pid_t pid, const std::vector<std::string_view>& titles) {
    static const xcb_atom_t clientList = c.atom("_NET_CLIENT_LIST");
    static const xcb_atom_t wmPid = c.atom("_NET_WM_PID");
    std::vector<std::optional<xcb_window_t>> found(titles.size());
    for (const std::uint32_t window : cardinals(c, c.root(), clientList)) {
        const auto owner = cardinals(c, window, wmPid);
        if (owner.size() != 1 || pid_t(owner[0]) != pid) continue;
        const std::string title = text(c, window, XCB_ATOM_WM_NAME);
        // The first match in list order keeps its slot, and viewable is asked only once the title
        // has matched.
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (!found[i] && title == titles[i] && viewable(c, window)) found[i] = window;
    }
    return found;
}

std::optional<xcb_window_t> findClient(const Connection& c, pid_t pid, std::string_view title) {
    return findClients(c, pid, {title}).front();
}

} // namespace bench
