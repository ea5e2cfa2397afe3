#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::qt {

// Where the bus library looks for the session bus: the address the environment names, the
// user's bus socket in the runtime directory, and, as its last resort, a bus launched through
// dbus-launch, found in the library's own directory or along PATH.
struct SessionBusPlaces {
    std::optional<std::string> address;
    std::optional<std::string> runtimeDirectory;
    std::vector<std::string> launcherDirectories;
};

// The places as this process sees them.
[[nodiscard]] SessionBusPlaces sessionBusPlaces();

// Whether any of the places can give a session bus: an address named (whatever it is), a
// socket in the runtime directory, or an executable dbus-launch.
[[nodiscard]] bool sessionBusCanBeFound(const SessionBusPlaces& places);

// Where no session bus can be found, the bus library is told there is none before anything
// asks for it. Left to itself it forks the program to run a dbus-launch that is not there,
// while the toolkit's accessibility waits for the answer; a fork of a program this size holds
// its memory map, so the main thread stalls at each page it touches meanwhile. Called before
// any thread of the program's own starts: it sets the environment.
void noSessionBusWhereNoneCanBeFound();

} // namespace platform::qt
