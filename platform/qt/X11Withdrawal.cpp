#include "platform/qt/X11Withdrawal.h"

#include "platform/qt/XcbPtr.h"

#include <xcb/xcb.h>

#include <thread>

namespace platform::qt {

namespace {

constexpr std::uint32_t kWithdrawnState = 0;
// A manager that keeps up answers within a round trip or two; one far behind is looked at
// often enough that the program ends soon after it catches up.
constexpr std::chrono::milliseconds kLookAgain{2};

bool withdrawn(const xcb_get_property_reply_t* state) {
    if (!state || state->format != 32 || xcb_get_property_value_length(state) < 4)
        return true; // gone, or never taken in
    return static_cast<const std::uint32_t*>(xcb_get_property_value(state))[0] == kWithdrawnState;
}

bool onTheRoot(const xcb_query_tree_reply_t* tree) {
    return !tree || tree->parent == tree->root; // gone counts as let go too
}

// Every window asked about together: one round trip for each look.
bool allLetGo(xcb_connection_t* c, xcb_atom_t wmState, const std::vector<ShownWindow>& windows) {
    std::vector<xcb_get_property_cookie_t> states;
    std::vector<xcb_query_tree_cookie_t> trees;
    for (const ShownWindow& w : windows) {
        states.push_back(xcb_get_property(c, 0, w.window, wmState, XCB_ATOM_ANY, 0, 1));
        trees.push_back(xcb_query_tree(c, w.window));
    }
    bool all = true;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const XcbPtr<xcb_get_property_reply_t> state(xcb_get_property_reply(c, states[i], nullptr));
        const XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, trees[i], nullptr));
        const bool letGo = withdrawn(state.get()) || (windows[i].framed && onTheRoot(tree.get()));
        all = all && letGo;
    }
    return all;
}

} // namespace

std::vector<ShownWindow> shownWindows(xcb_connection_t* connection,
                                      const std::vector<std::uint32_t>& windows) {
    std::vector<xcb_query_tree_cookie_t> trees;
    for (const std::uint32_t w : windows)
        trees.push_back(xcb_query_tree(connection, w));
    std::vector<ShownWindow> shown;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const XcbPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, trees[i], nullptr));
        shown.push_back({windows[i], !onTheRoot(tree.get())});
    }
    return shown;
}

void awaitWithdrawn(xcb_connection_t* connection, std::uint32_t icccmState,
                    const std::vector<ShownWindow>& windows, std::chrono::milliseconds bound) {
    if (windows.empty() || icccmState == XCB_ATOM_NONE) return;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!allLetGo(connection, icccmState, windows) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kLookAgain);
}

} // namespace platform::qt
