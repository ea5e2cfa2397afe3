#pragma once

#include "harness/Geometry.h"
#include "harness/Process.h"
#include "harness/RootPattern.h"
#include "harness/TempDir.h"
#include "harness/Wait.h"
#include "harness/WindowManagers.h"
#include "harness/Xcb.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::e2e {

struct XSessionOptions {
    int width = 1280;
    int height = 1024;
    int depth = 24;          // of screen 0; Xvfb offers 8, 15, 16, 24 and 30
    bool rootPattern = true; // a palette screen (depth 8) cannot show it
    bool windowManager = true;
    std::vector<std::string> extraXvfbArgs; // e.g. {"-extension", "MIT-SHM"}
    std::chrono::milliseconds startBound = 30s;
    // Which manager from the table (WindowManagers.h); empty: the one QUORVEL_E2E_WM names.
    std::string manager{};
};

// A private X server (Xvfb on a display it picks itself, so parallel tests never clash), normally
// with a window manager from the table managing it (openbox unless QUORVEL_E2E_WM names another),
// and the screen's background painted with patternPixel(). Ready to use once
// constructed; throws with the server's or window manager's own complaint if it cannot start.
class XSession {
public:
    explicit XSession(XSessionOptions options = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& display() const { return display_; }
    // For programs started on this display: DISPLAY, and a private HOME and XDG dirs so that
    // neither the user's settings nor those of an earlier test leak in.
    Environment env() const;
    xcb_connection_t* connection() const { return connection_.get(); }
    xcb_window_t root() const { return rootOf(connection()); }
    Rect screenRect() const { return {0, 0, options_.width, options_.height}; }
    // Private directory for files a test needs; removed with the session.
    const std::filesystem::path& dir() const { return dir_.path(); }

    pid_t serverPid() const { return server_->pid(); }
    // The manager from the table this session runs, whether it was started or not.
    const WindowManager& manager() const { return manager_; }
    std::optional<pid_t> windowManagerPid() const;
    // What the manager has written to stderr so far, for a message when it stops answering.
    std::string windowManagerStderr() const;

    // A program on this display, with env() plus `extra`.
    Process launch(std::vector<std::string> args, const Environment& extra = {}) const;
    // A short-lived tool on this display, run to completion.
    CommandResult run(std::vector<std::string> args,
                      std::chrono::milliseconds bound = kPatience) const;

private:
    void startServer();
    void primeKeyboard();
    void startWindowManager();
    void shutDown();

    XSessionOptions options_;
    const WindowManager& manager_;
    TempDir dir_;
    std::optional<Process> server_;
    std::string display_;
    Connection connection_;
    std::optional<Process> windowManager_;
    std::optional<PatternDesktop> desktop_;
};

} // namespace quorvel::e2e
