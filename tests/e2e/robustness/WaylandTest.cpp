#include "harness/Harness.h"
#include "harness/TempDir.h"
#include "harness/Xcb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace quorvel::e2e;

namespace {

// A headless Wayland compositor with Xwayland: what an X11 program meets in a Wayland
// session, where the root window's pixels are not to be had.
class WaylandDesktop {
public:
    WaylandDesktop() {
        ::chmod(runtime_.path().c_str(), 0700);
        compositor_.emplace(std::vector<std::string>{"weston", "--backend=headless-backend.so",
                                                     "--xwayland", "--socket=" + socket(),
                                                     "--width=1280", "--height=1024"},
                            Environment{{"XDG_RUNTIME_DIR", runtime_.path().string()}});
        waitUntil([&] { return !(display_ = displayInLog()).empty(); }, kPatience);
    }
    ~WaylandDesktop() { compositor_->terminate(5s); }
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    [[nodiscard]] std::string socket() const { return "quorvel-" + std::to_string(::getpid()); }
    [[nodiscard]] const std::string& display() const { return display_; }
    [[nodiscard]] Environment env() const {
        return {{"DISPLAY", display_},           {"WAYLAND_DISPLAY", socket()},
                {"XDG_SESSION_TYPE", "wayland"}, {"XDG_RUNTIME_DIR", runtime_.path().string()},
                {"QT_QPA_PLATFORM", "xcb"},      {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    }
    [[nodiscard]] std::string log() const {
        return compositor_->stderrText() + compositor_->stdoutText();
    }

private:
    // weston tells the X display it opened for Xwayland in its log
    [[nodiscard]] std::string displayInLog() const {
        const std::string said = "xserver listening on display ";
        const std::string text = log();
        const auto at = text.find(said);
        if (at == std::string::npos) return {};
        const auto begin = at + said.size();
        return text.substr(begin, text.find_first_not_of(":0123456789", begin) - begin);
    }

    TempDir runtime_;
    std::optional<Process> compositor_;
    std::string display_;
};

std::vector<std::string> typesOf(xcb_connection_t* c, const std::string& title) {
    const auto w = findClient(c, title);
    return w && isViewable(c, *w) ? atomProperty(c, *w, "_NET_WM_WINDOW_TYPE")
                                  : std::vector<std::string>{};
}

} // namespace

// Under Xwayland the magnifier would show a black view without a word: it says why
// in one message box instead, and opens neither of its windows.
TEST(WaylandSession, WhereTheScreenCannotBeReadOneMessageBoxSaysSo) {
    WaylandDesktop desktop;
    ASSERT_FALSE(desktop.display().empty()) << desktop.log();
    Process app({QUORVEL_BINARY}, desktop.env());
    Connection x = tryConnect(desktop.display());
    ASSERT_TRUE(waitUntil([&] { return x || (x = tryConnect(desktop.display())); }, kPatience));
    const auto isDialog = [&] {
        for (const std::string& t : typesOf(x.get(), "Quorvel"))
            if (t == "_NET_WM_WINDOW_TYPE_DIALOG") return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(isDialog, kPatience)) << app.stderrText();
    EXPECT_FALSE(findClient(x.get(), " Quorvel")) << "the lens opened";
    EXPECT_TRUE(app.running());
}
