#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::qt::wayland {

// The portal's restore token, the one thing kept between starts: it lets the
// desktop share the same screens again without asking. One line, the token
// alone, readable by this user only, so an administrator or a test can provide it.
class RestoreToken {
public:
    // $XDG_CONFIG_HOME/quorvel/restore-token, else ~/.config/quorvel/restore-token.
    static std::filesystem::path defaultPath();

    explicit RestoreToken(std::filesystem::path path) : path_(std::move(path)) {}

    // The stored token, or nothing when there is none or it is not a plain token.
    [[nodiscard]] std::optional<std::string> load() const;
    // Replaces the stored token (mode 0600, written aside and renamed into place so
    // a crash leaves the old one); false when it cannot be written.
    bool save(const std::string& token) const;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace platform::qt::wayland
