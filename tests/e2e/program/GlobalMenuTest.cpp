#include "RunningQuorvel.h"

#include "harness/Xcb.h"

#include <string>

using namespace quorvel::e2e;

namespace {

// A private session bus, and on it a stand-in for a desktop's global menu bar.
struct GlobalMenuDesktop {
    Process bus{{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}};
    std::string address;
    std::optional<Process> registrar;

    GlobalMenuDesktop() {
        if (!waitUntil([&] { return bus.stdoutText().find('\n') != std::string::npos; }, kPatience))
            throw std::runtime_error("the session bus never told its address");
        address = bus.stdoutText().substr(0, bus.stdoutText().find('\n'));
        registrar.emplace(std::vector<std::string>{QUORVEL_APPMENU_REGISTRAR},
                          Environment{{"DBUS_SESSION_BUS_ADDRESS", address}});
        if (!waitUntil([&] { return registrar->stdoutText() == "ready\n"; }, kPatience))
            throw std::runtime_error("the registrar never owned its name: " +
                                     registrar->stderrText());
    }
};

} // namespace

// On a desktop that offers a global menu bar the menus stay in the main window, where the form
// has them: the view's area below them, the window a menu bar taller than that area.
TEST(GlobalMenuDesktop, KeepsTheMenuBarInTheMainWindow) {
    SKIP_WHERE_THE_MANAGER_DIFFERS();
    GlobalMenuDesktop desktop;
    RunOptions options;
    options.env = {{"DBUS_SESSION_BUS_ADDRESS", desktop.address}};
    RunningQuorvel q(options);
    const Rect client = clientRect(q.x(), q.main);
    EXPECT_GT(client.height, kViewClientHeight) << "no menu bar in the main window";
    EXPECT_GT(q.centralArea().y, client.y) << "the view's area is not below a menu bar";
}
