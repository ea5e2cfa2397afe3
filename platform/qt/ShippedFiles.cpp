/*
 * Looks on disk at each call for the marker file that decides between the two directories; no
 * answer is kept.
 */
#include "platform/qt/ShippedFiles.h"

namespace platform::qt {

std::filesystem::path shippedDirectory(const std::filesystem::path& programDir,
                                       const std::filesystem::path& installed) {
    if (std::filesystem::is_regular_file(programDir / "quorvel-build-tree")) return programDir;
    return installed.is_absolute() ? installed : programDir / installed;
}

} // namespace platform::qt
