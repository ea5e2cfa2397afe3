#include "platform/qt/SessionBus.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace platform::qt {

namespace {

// The bus library runs dbus-launch from the directory it was built for before it looks along
// PATH (/usr/bin on Debian).
constexpr const char* kLauncherHome = "/usr/bin";

std::optional<std::string> environment(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

// An empty entry of PATH is the working directory, as execvp takes it.
std::vector<std::string> pathDirectories(const std::string& path) {
    std::vector<std::string> directories;
    std::string::size_type from = 0;
    while (true) {
        const auto to = path.find(':', from);
        const std::string entry = path.substr(from, to - from);
        directories.push_back(entry.empty() ? "." : entry);
        if (to == std::string::npos) return directories;
        from = to + 1;
    }
}

bool present(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

SessionBusPlaces sessionBusPlaces() {
    SessionBusPlaces places{
        environment("DBUS_SESSION_BUS_ADDRESS"), environment("XDG_RUNTIME_DIR"), {kLauncherHome}};
    if (const auto path = environment("PATH"))
        for (std::string& directory : pathDirectories(*path))
            places.launcherDirectories.push_back(std::move(directory));
    return places;
}

bool sessionBusCanBeFound(const SessionBusPlaces& places) {
    if (places.address) return true;
    if (places.runtimeDirectory && !places.runtimeDirectory->empty() &&
        present(std::filesystem::path(*places.runtimeDirectory) / "bus"))
        return true;
    for (const std::string& directory : places.launcherDirectories) {
        const std::string launcher = (std::filesystem::path(directory) / "dbus-launch").string();
        if (::access(launcher.c_str(), X_OK) == 0) return true;
    }
    return false;
}

// "disabled:" names no transport the bus library knows, so asking for the bus fails at once,
// as it would have after the launch failed.
void noSessionBusWhereNoneCanBeFound() {
    if (!sessionBusCanBeFound(sessionBusPlaces()))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace platform::qt
