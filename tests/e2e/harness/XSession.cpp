#include "harness/XSession.h"

#include "harness/RootPattern.h"
#include "harness/WindowManagers.h"
#include "harness/Windows.h"
#include "harness/WmSync.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace quorvel::e2e {
namespace {

std::string complaint(const std::string& what, Process& p) {
    std::string text = what;
    if (auto code = p.waitExit(0ms)) text += " (exit status " + std::to_string(*code) + ")";
    return text + "; its stderr:\n" + p.stderrText();
}

// Each try is a display number at random, so a few are enough however many servers run.
constexpr int kServerAttempts = 20;

// Xvfb writes the display number it picked to the -displayfd descriptor once it listens.
std::optional<std::string> announcedDisplay(const Process& server) {
    const std::string out = server.stdoutText();
    if (out.find('\n') == std::string::npos) return std::nullopt;
    return ":" + out.substr(0, out.find('\n'));
}

} // namespace

XSession::XSession(XSessionOptions options)
    : options_(std::move(options)),
      manager_(options_.manager.empty() ? managerUnderTest()
                                        : windowManagerNamed(options_.manager)) {
    std::filesystem::create_directories(dir() / "home");
    // Qt insists on a runtime dir that only its owner can enter.
    std::filesystem::create_directories(dir() / "runtime");
    std::filesystem::permissions(dir() / "runtime", std::filesystem::perms::owner_all);
    try {
        startServer();
        primeKeyboard();
        if (options_.windowManager) startWindowManager();
        // After the window manager: it repaints the root when it starts.
        if (options_.rootPattern) paintRootPattern(connection());
    } catch (...) {
        shutDown();
        throw;
    }
}

XSession::~XSession() {
    shutDown();
}

void XSession::startServer() {
    const std::string screen = std::to_string(options_.width) + "x" +
                               std::to_string(options_.height) + "x" +
                               std::to_string(options_.depth);
    // A display number of its own, well above the first 33, which a Wayland compositor's
    // Xwayland searches (wlroots looks no further): left to pick, every server takes the lowest
    // free one, and with dozens of sessions at once sway's Xwayland found none. A number another
    // server holds makes this one end at once; another is tried.
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> numbers(100, 29999);
    std::optional<std::string> display;
    for (int attempt = 0; attempt < kServerAttempts && !display; ++attempt) {
        // -displayfd 1: the number comes on stdout once it listens, which Process already
        // captures. -noreset: the server would otherwise reset, dropping the root background,
        // whenever its last client leaves.
        std::vector<std::string> args{"Xvfb", ":" + std::to_string(numbers(pick)),
                                      "-displayfd", "1", "-nolisten", "tcp", "-noreset",
                                      "-screen", "0", screen};
        args.insert(args.end(), options_.extraXvfbArgs.begin(), options_.extraXvfbArgs.end());
        server_.emplace(std::move(args));
        waitUntil([&] { return (display = announcedDisplay(*server_)) || !server_->running(); },
                  options_.startBound);
    }
    if (!display) throw std::runtime_error(complaint("Xvfb did not come up", *server_));
    display_ = *display;
    waitUntil([&] { return (connection_ = tryConnect(display_)) || !server_->running(); },
              options_.startBound);
    if (!connection_)
        throw std::runtime_error(
            complaint("Xvfb did not accept connections on " + display_, *server_));
}

void XSession::primeKeyboard() {
    // The first XTEST key event switches the core keyboard's source device, which the server
    // announces as a keyboard mapping change. Clients then reload their key maps and bindings, and
    // a key arriving meanwhile is lost (openbox ungrabs its bindings for that moment). Making the
    // switch before any client is here keeps it out of every test.
    const CommandResult result = run({"xdotool", "key", "shift"});
    if (!result.ok())
        throw std::runtime_error("xdotool cannot type on " + display_ + ": " + result.err);
}

void XSession::startWindowManager() {
    const WindowManager& wm = manager_;
    for (const auto& [path, text] : wm.homeFiles) {
        const std::filesystem::path file = dir() / "home" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // A manager advertises itself (WM_S0, _NET_SUPPORTING_WM_CHECK) before it enters its event
    // loop, and a window mapped in between may not be managed until some later event wakes it.
    // Catching up with the requests of a client (WmSync.h) is done from that loop, so that is
    // the real "ready".
    const auto up = [&] {
        if (windowManagerName(connection()).empty()) return false;
        try {
            syncWindowManager(*this, 200ms);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    };
    // A second try where the first start ends by itself: xfwm4 quits at times when its settings
    // daemon loses the race for its bus name on a loaded machine.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (windowManager_) windowManager_->terminate(kPatience); // and what it left behind
        windowManager_.emplace(wm.command, env());
        bool ready = false;
        waitUntil([&] { return (ready = up()) || !windowManager_->running(); },
                  options_.startBound);
        if (ready && windowManager_->running()) break;
        if (attempt == 1 || windowManager_->running())
            throw std::runtime_error(complaint(wm.name + " did not come up", *windowManager_));
    }
    if (wm.paintsOverTheRoot) desktop_.emplace(display_);
}

void XSession::shutDown() {
    // In this order: the window manager still needs the server to exit cleanly, and a server
    // stopped with SIGTERM removes its socket, which SIGKILL would leave behind in /tmp.
    desktop_.reset();
    if (windowManager_) {
        if (manager_.stopSignal != SIGTERM) windowManager_->kill(manager_.stopSignal);
        windowManager_->terminate(kPatience);
    }
    connection_.reset();
    if (server_) server_->terminate(kPatience);
}

Environment XSession::env() const {
    const std::string home = (dir() / "home").string();
    const std::string runtime = (dir() / "runtime").string();
    return {
        {"DISPLAY", display_},
        {"HOME", home},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CONFIG_DIRS", "/etc/xdg"},
        {"XDG_RUNTIME_DIR", runtime},
        {"XDG_SESSION_TYPE", "x11"},
        {"XAUTHORITY", home + "/.Xauthority"},
        {"QT_QPA_PLATFORM", "xcb"},
        // Keeps children off the desktop session's bus (portals, accessibility, notifications).
        {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
    };
}

std::optional<pid_t> XSession::windowManagerPid() const {
    if (!windowManager_) return std::nullopt;
    return windowManager_->pid();
}

std::string XSession::windowManagerStderr() const {
    return windowManager_ ? windowManager_->stderrText() : std::string();
}

Process XSession::launch(std::vector<std::string> args, const Environment& extra) const {
    Environment all = env();
    for (const auto& [key, value] : extra)
        all[key] = value;
    return Process(std::move(args), all);
}

CommandResult XSession::run(std::vector<std::string> args, std::chrono::milliseconds bound) const {
    return e2e::run(std::move(args), bound, env());
}

} // namespace quorvel::e2e
