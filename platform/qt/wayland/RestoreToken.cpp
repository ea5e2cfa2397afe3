/*
 * Keeps one token in a one-line file and applies the same shape check when reading and when
 * writing, so load returns and save stores nothing else. Both work on the path given at
 * construction, and each load reads the file afresh. A save that fails reports false and removes
 * its half-made file.
 */
#include "platform/qt/wayland/RestoreToken.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace platform::qt::wayland {

namespace {

// The portal hands out UUIDs and refuses the whole session for anything else, so
// a damaged file must read as no token (the desktop asks again) rather than fail.
bool plainToken(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Dashes belong at these four places and nowhere else, giving groups of 8, 4, 4, 4 and 12
        // hex digits.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (s[i] == '-')) return false;
        if (!dash && !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

} // namespace

std::filesystem::path RestoreToken::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // A relative or empty XDG_CONFIG_HOME counts as unset.
    if (config && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : "/") / ".config";
    }
    return base / "quorvel" / "restore-token";
}

std::optional<std::string> RestoreToken::load() const {
    std::ifstream in(path_);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    // A file written with CRLF line ends still gives 36 characters.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!plainToken(line)) return std::nullopt;
    return line;
}

bool RestoreToken::save(const std::string& token) const {
    if (!plainToken(token)) return false;
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) return false;
    const std::string aside = path_.string() + ".new";
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string line = token + "\n";
    // The mode given to open counts only for a file it creates, so a leftover one is narrowed
    // here. The data is synced before the rename gives it the real name.
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, line.data(), line.size()) == ssize_t(line.size()) &&
                         ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(aside.c_str(), path_.c_str()) == 0) return true;
    ::unlink(aside.c_str());
    return false;
}

} // namespace platform::qt::wayland
