/*
 * Opens and closes X connections and answers small queries on them. Both public ways to connect go
 * through one helper that records, in a mutex-guarded map shared by the process, which screen the
 * display name chose. Looking up the screen or root reads that map, and the deleter clears the
 * entry when the owning pointer goes.
 */
#include "harness/Xcb.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace quorvel::e2e {
namespace {

// xcb does not keep the screen number that xcb_connect picked, so it is kept here.
struct ChosenScreens {
    std::mutex lock;
    std::map<const xcb_connection_t*, int> number;
};

ChosenScreens& chosenScreens() {
    static ChosenScreens screens;
    return screens;
}

Connection connect(const std::string& display) {
    int screen = 0;
    // xcb_connect returns an object even when it fails, so a failed connection gets an entry too
    // and callers must check for the error.
    Connection c(xcb_connect(display.c_str(), &screen));
    ChosenScreens& chosen = chosenScreens();
    const std::lock_guard hold(chosen.lock);
    chosen.number[c.get()] = screen;
    return c;
}

} // namespace

void DisconnectDeleter::operator()(xcb_connection_t* c) const {
    {
        ChosenScreens& chosen = chosenScreens();
        const std::lock_guard hold(chosen.lock);
        // Before the disconnect: once that frees the address, another thread's new connection
        // could get it, and its fresh entry would be erased.
        chosen.number.erase(c);
    }
    xcb_disconnect(c);
}

Connection tryConnect(const std::string& display) {
    Connection c = connect(display);
    if (xcb_connection_has_error(c.get())) return {};
    return c;
}

Connection connectTo(const std::string& display) {
    Connection c = connect(display);
    if (int error = xcb_connection_has_error(c.get()))
        throw std::runtime_error("cannot connect to X display " + display + " (xcb error " +
                                 std::to_string(error) + ")");
    return c;
}

xcb_screen_t* firstScreen(xcb_connection_t* c) {
    int number = 0;
    {
        ChosenScreens& chosen = chosenScreens();
        const std::lock_guard hold(chosen.lock);
        const auto it = chosen.number.find(c);
        if (it != chosen.number.end()) number = it->second;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stops at the last screen: number 1 on a server with one screen (rem 1) stays on the first.
    for (; number > 0 && screens.rem > 1; --number)
        xcb_screen_next(&screens);
    return screens.data;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return firstScreen(c)->root;
}

xcb_atom_t internAtom(xcb_connection_t* c, const std::string& name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.c_str());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    if (!reply) throw std::runtime_error("cannot intern atom " + name);
    return reply->atom;
}

std::string atomName(xcb_connection_t* c, xcb_atom_t atom) {
    Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!reply) return {};
    // The name in the reply has no terminating zero, so its length is needed.
    return {xcb_get_atom_name_name(reply.get()),
            static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get()))};
}

} // namespace quorvel::e2e
