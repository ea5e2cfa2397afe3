#include "harness/WindowManagers.h"

#include <cstdlib>
#include <stdexcept>

namespace quorvel::e2e {
namespace {

// The managers that start a session bus of their own get one, so they never reach the bus of the
// desktop the tests run on.
std::vector<std::string> onPrivateBus(std::vector<std::string> command) {
    command.insert(command.begin(), {"dbus-run-session", "--"});
    return command;
}

// A test that sees something else under a manager, with the reason: a policy of that manager's
// which the program cannot override, or a fault of the program not fixed yet.
using Differences = std::vector<ExpectedDifference>;

// The tests that need the view of the block beyond the lens before they start.
const std::vector<std::string>& viewTests() {
    static const std::vector<std::string> tests{
        "Follow.DraggingTheLensByItsCaptionMovesTheViewWithIt",
        "Follow.ResizingTheMainWindowLaysOutTheViewAgain",
        "Follow.MinimisingHidesTheLensAndRestoringShowsItAgain",
        "Menus.CopyPutsTheViewOnTheClipboardAsPngAndBmpOnly",
        "Menus.CopyingTwiceLeavesTheSecondPicture",
        "Menus.TheAboutBoxOpensCentredModalAndClosesWithItsButton",
        "Menus.HelpOpensItsViewer",
        "Started.TheViewShowsTheBlockBeyondTheLensDoubledPixelForPixel",
        "WaylandSession.WithAReadableScreenTheMagnifierWorksAsUsual",
    };
    return tests;
}

Differences each(const std::vector<std::string>& tests, const std::string& reason) {
    Differences d;
    for (const std::string& test : tests)
        d.push_back({test, reason});
    return d;
}

Differences operator+(Differences a, const Differences& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kLater = "fixed in a later step: ";
const std::string kShadow = kLater + "the compositor's drop shadow of the lens lies in the block "
                                     "beyond its corner, so the view shows the shadow";

std::vector<WindowManager> table() {
    return {
        {"openbox", {"openbox", "--sm-disable"}, false, true, Differences{}},
        {"xfwm4", onPrivateBus({"xfwm4", "--compositor=off", "--sm-client-disable"}), false, true,
         Differences{}},
        {"xfwm4-compositor", onPrivateBus({"xfwm4", "--compositor=on", "--sm-client-disable"}),
         false, true, each(viewTests(), kShadow)},
        {"mutter", onPrivateBus({"mutter", "--x11", "--replace"}), true, true,
         Differences{
             {"Follow.DraggingTheLensByItsCaptionMovesTheViewWithIt", kShadow},
             {"Menus.CopyingTwiceLeavesTheSecondPicture", kShadow},
             {"Follow.MinimisingHidesTheLensAndRestoringShowsItAgain",
              kLater + "mutter minimises the lens with the main window's group, and the lens "
                       "flickers and moves"},
             {"Follow.ResizingTheMainWindowLaysOutTheViewAgain",
              kLater + "mutter's resize grip is not at the frame's inner corner"},
             {"Startup.LensFirstBothWindowsInPlaceAndTheViewShowsTheDoubledBlock",
              kLater + "mutter maps the main window before the lens"},
         }},
        {"metacity", onPrivateBus({"metacity", "--replace"}), false, true,
         each(viewTests(), kShadow)},
        // kwin and fluxbox leave a frame-extents request for a window they do not manage unanswered
        {"kwin", onPrivateBus({"kwin_x11", "--replace"}), false, false,
         each(viewTests(), kShadow) +
             Differences{{"Started.BothClientAreasSitAtTheirStartPlaces",
                          kLater + "kwin keeps the lens's title bar on the screen, lower"}}},
        {"icewm", {"icewm"}, false, true,
         each(viewTests(), kLater + "the first capture runs before icewm reports the lens's "
                                    "frame and reads the block 19 pixels low")},
        {"fluxbox", {"fluxbox"}, false, false,
         each(viewTests(), kLater + "the first view under fluxbox is not the block beyond the "
                                    "lens")},
    };
}

} // namespace

const std::vector<WindowManager>& windowManagers() {
    static const std::vector<WindowManager> managers = table();
    return managers;
}

const WindowManager& windowManagerNamed(std::string_view name) {
    for (const WindowManager& wm : windowManagers())
        if (wm.name == name) return wm;
    throw std::invalid_argument("no window manager named " + std::string(name) +
                                " in the e2e table");
}

const WindowManager& managerUnderTest() {
    const char* chosen = std::getenv("QUORVEL_E2E_WM");
    return windowManagerNamed(chosen && *chosen ? chosen : "openbox");
}

std::optional<std::string> expectedDifference(std::string_view test) {
    for (const ExpectedDifference& d : managerUnderTest().expected)
        if (d.test == test) return d.reason;
    return std::nullopt;
}

} // namespace quorvel::e2e
