#pragma once

#include <filesystem>

namespace quorvel::e2e {

// A fresh directory under the system temp dir, named after `prefix`, removed with everything
// in it. The unit tests use it too.
class TempDir {
public:
    explicit TempDir(const char* prefix = "quorvel-e2e");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace quorvel::e2e
