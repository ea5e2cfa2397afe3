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
// The managers whose frames are taller than openbox's 25 pixels.
const Differences kNoEmptyView{
    {"Desktops/CopyOfAnEmptyView.LeavesNoImageOnTheClipboard/WithoutAManager",
     "the frame is taller than 25 pixels and the client area keeps at least the menu bar, so "
     "the main window cannot be made 47 pixels high and the view never has height 0"},
    {"Desktops/CopyOfAnEmptyView.LeavesNoImageOnTheClipboard/UnderAClipboardManager",
     "the frame is taller than 25 pixels and the client area keeps at least the menu bar, so "
     "the main window cannot be made 47 pixels high and the view never has height 0"},
};

const std::string kStateRequest =
    "Requests/AnotherClientsStateRequest.LeavesWhatTheDesignForbidsUndone/";

std::vector<std::string> keysWhileTheAboutBoxIsOpen(const std::vector<std::string>& cases) {
    std::vector<std::string> tests;
    for (const std::string& c : cases)
        tests.push_back("Managers/KeysWhileTheAboutBoxIsOpen.LeaveEveryWindowAsItsDesignAllows/" +
                        c);
    return tests;
}

// kwin 5.27 on Mesa's software GLX crashes on its way out after SIGTERM (in libGLX_mesa, with
// its compositor on or off) in about one session in two, and its crash handler starts it again
// outside the session's process group. That kwin outlives the session and takes the next one
// that gets the same display number: a second manager there loses map requests and Alt+F4. It
// keeps nothing a clean exit would save, so it is killed. With its compositor on, kwin shows a
// window's change 75-130 ms after the window is told of it (here, lightly loaded; more under
// load) and tells no frame: it offers no frame protocol, and its frames reach no Damage of the
// root. The program looks at the screen until it shows the main window at its new size.
WindowManager kwin(const std::string& name, bool compositing) {
    std::vector<std::string> command{"kwin_x11", "--replace"};
    if (!compositing) command.insert(command.begin(), {"env", "KWIN_COMPOSE=N"});
    return {name,
            onPrivateBus(command),
            true, // as under Plasma, where the desktop is a window of its own
            false,
            kNoEmptyView +
                Differences{
                    // kwin's policy, which the program cannot override
                    {"HugeWindow.UnderAMemoryLimitTheProgramRunsOnAndANormalSizeBringsTheViewBack",
                     "kwin keeps every window within the screen, so another client cannot make "
                     "the main window 30000 pixels wide"},
                    {kStateRequest + "MakeTheLensFullScreen",
                     kLater + "kwin makes the lens full screen at the screen's corner; at "
                              "times under load (1 of about 300 runs at load 60-80) the lens "
                              "is still left there once the program has taken the full screen "
                              "back, which the program then takes for the user's move"},
                } +
                each(keysWhileTheAboutBoxIsOpen({"MinimiseTheMainWindow", "MaximiseTheMainWindow",
                                                 "CloseTheMainWindow", "ModifierDragTheMainWindow",
                                                 "MinimiseTheLens", "MaximiseTheLens",
                                                 "CloseTheLens", "ModifierDragTheLens",
                                                 "MinimiseTheAboutBox", "MaximiseTheAboutBox"}),
                     kLater + "under kwin at load 60-80, 3 of 60 runs of these ten failed one: "
                              "after Alt+F4 or Meta+PgDown on the box the main window went "
                              "too (the program ended, or the main window was minimised) "
                              "once the box had gone, and once the box's button took no "
                              "click; all pass alone and at lower load") +
                (compositing
                     ? Differences{{"Follow.AfterEachOfManyShortDragsTheScreenShowsTheNewView",
                                    kLater + "on a loaded machine kwin's compositor at times "
                                             "still shows, once it shows the lens whole at the "
                                             "place a drag ended, 15 x 4 pixels of the lens at "
                                             "the drag's step before, inside the block, and the "
                                             "capture reads them (7 of 60 runs at 20 at once, "
                                             "load 60-100); a look for the lens's pixels left "
                                             "at its last places did not find them"}}
                     : Differences{}),
            {},
            SIGKILL};
}

std::vector<WindowManager> table() {
    return {
        {"openbox", {"openbox", "--sm-disable"}, false, true,
         // openbox's animation, which the program cannot override
         each({"MinimisedThroughTheManager.ALensComesBackWhereItWas",
               "MinimisedThroughTheManager.ALensComesBackWithTheViewOfItsBlock"},
              "openbox animates an iconify by moving the lens's frame, shrunk to its title, in "
              "steps across the screen; the program brings the lens back within that "
              "animation, so a capture can see the moving frame in the block, and openbox, "
              "interrupted, at times leaves the lens elsewhere (seen 2 pixels low, and at "
              "(364, 189) and (362, 103) instead of (358, 36))")},
        {"xfwm4", onPrivateBus({"xfwm4", "--replace", "--compositor=off", "--sm-client-disable"}),
         false, true, kNoEmptyView},
        // the compositors paint their own background over the root, here and below
        {"xfwm4-compositor",
         onPrivateBus({"xfwm4", "--replace", "--compositor=on", "--sm-client-disable"}), true,
         true, kNoEmptyView},
        {"mutter", onPrivateBus({"mutter", "--x11", "--replace"}), true, true,
         kNoEmptyView +
             Differences{
                 // mutter's policy: it is a clipboard manager itself
                 {"Managers/CopyBeforeExit.ThePictureOutlivesTheProgramThroughAManager/"
                  "ThatNeverAnswersTheHandOver",
                  "mutter takes the clipboard itself once its owner has gone, so a second manager "
                  "that was never handed it does not end up with it"},
                 // mutter's policy, which the program cannot override
                 {"HugeWindow.UnderAMemoryLimitTheProgramRunsOnAndANormalSizeBringsTheViewBack",
                  "mutter keeps every window within the screen, so another client cannot make the "
                  "main window 30000 pixels wide"},
             }},
        {"metacity", onPrivateBus({"metacity", "--replace"}), true, true,
         kNoEmptyView +
             Differences{
                 // metacity's policy, which the program cannot override
                 {"HugeWindow.UnderAMemoryLimitTheProgramRunsOnAndANormalSizeBringsTheViewBack",
                  "metacity keeps every window within the screen, so another client cannot make "
                  "the main window 30000 pixels wide"},
             }},
        // MATE's manager, without the compositor MATE turns on only where it is asked for
        {"marco", onPrivateBus({"marco", "--replace", "--no-composite"}), false, true,
         Differences{
             {"HugeWindow.UnderAMemoryLimitTheProgramRunsOnAndANormalSizeBringsTheViewBack",
              "marco keeps every window within the screen, as mutter does, so another client "
              "cannot make the main window 30000 pixels wide"},
             // marco's animation, which the program cannot override
             {"MinimisedThroughTheManager.ALensComesBackWithTheViewOfItsBlock",
              "marco shows a minimise as a black outline that sweeps, in a window of its own, "
              "from the window to the screen's lower-right corner for about 250 ms, across "
              "the block beyond the lens; the lens's iconic state reads as a move, so the "
              "capture that brings the lens back comes within the sweep, and the view, read "
              "at each change, keeps the outline until the lens next moves (on a loaded "
              "machine 47 of 300 runs at -j 30; the lens itself comes back in place)"},
         }},
        // kwin and fluxbox leave a frame-extents request for a window they do not manage unanswered.
        kwin("kwin", false),
        kwin("kwin-compositor", true),
        {"icewm", {"icewm"}, false, true, {}},
        // fluxbox's Debian style sets a wallpaper a moment after the start (and says in a
        // message window when it cannot), over the pattern: its own setting keeps the root.
        // Its SIGTERM handler calls Xlib, which deadlocks when the signal comes during an Xlib
        // call (about one stop in two, each then waiting out the bound); it keeps nothing a
        // clean exit would save, so it is killed.
        {"fluxbox",
         {"fluxbox"},
         false,
         false,
         each({"Follow.MinimisingHidesTheLensAndRestoringShowsItAgain",
               "Minimised.RestoringPutsTheLensBackWhereItWas"},
              "fluxbox does not restore a minimised window that another client asks it to "
              "activate (_NET_ACTIVE_WINDOW, as xdotool windowactivate sends it), so the test "
              "cannot restore it as a person would"),
         {{".fluxbox/overlay", "background: none\n"}},
         SIGKILL},
        // fvwm leaves a frame-extents request for a window it does not manage unanswered. The
        // harness keeps Debian's settings but for the start function, which paints a wallpaper
        // over the pattern and opens a panel, and adds the close key the tests press (fvwm's
        // own closes by a title button only).
        {"fvwm",
         {"fvwm"},
         false,
         false,
         Differences{
             // fvwm's policy, which its user sets and the program cannot override
             {"Follow.TheLensStaysAboveTheMainWindowItWasPutOver",
              "fvwm ignores the stacking states a window asks for (_NET_WM_STATE_ABOVE) unless "
              "its user's style says EWMHUseStackingOrderHints, and raises a window that is "
              "clicked, so a click on the main window puts it over the lens"},
         } +
             Differences{
                 {"Started.WhatTheHintsForbidStaysUndoneWhereTheManagerIgnoresThem",
                  "fvwm maximises a window on another client's request whatever its hints "
                  "forbid unless its user's style says MwmFunctions, and its maximise sets no "
                  "maximised state (fvwm tells none): to the program it is a resize like the "
                  "user's own, so it is kept"},
                 {kStateRequest + "MaximiseTheMainWindow",
                  "fvwm maximises a window on another client's request whatever its hints "
                  "forbid unless its user's style says MwmFunctions, and tells no maximised "
                  "state: to the program it is a resize like the user's own, so it is kept"},
                 {kStateRequest + "MaximiseTheLens",
                  "fvwm carries out a maximise of a window of fixed size as a move to the "
                  "work area's corner, tells no maximised state, and does so whatever the hints "
                  "forbid unless its user's style says MwmFunctions: to the program it is a "
                  "move like the user's own"},
             },
         {{".fvwm/config", "Read /usr/share/fvwm2/default-config/config\n"
                           "DestroyFunc StartFunction\n"
                           "Key F4 A M Close\n"}}},
        // i3 tiles every window it is not told to float, and makes a floating window at least
        // 75 x 50: the harness's settings are the two lines the README gives its users, the
        // close key the tests press (i3's own is the user's choice) and no bar.
        {"i3",
         {"i3"},
         false,
         true,
         // i3's policy, which the program cannot override
         each({"Follow.MinimisingHidesTheLensAndRestoringShowsItAgain",
               "Minimised.TheLensStaysHiddenAndTheProgramSpendsNoTime",
               "Minimised.RestoringPutsTheLensBackWhereItWas"},
              "i3 has no minimised state: it ignores a request to iconify a window (xdotool "
              "windowminimize), so the main window is never minimised") +
             Differences{
                 {"Follow.TheLensStaysAboveTheMainWindowItWasPutOver",
                  "i3 raises the floating window that takes the focus and keeps none above the "
                  "others (_NET_WM_STATE_ABOVE is not among the states it supports), so a click "
                  "on the main window puts it over the lens"},
             },
         {{".config/i3/config", "# i3 config file (v4)\n"
                                "font pango:monospace 8\n"
                                "for_window [class=\"^quorvel$\"] floating enable\n"
                                "floating_minimum_size -1 x -1\n"
                                "bindsym Mod1+F4 kill\n"}}},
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
    if (const char* all = std::getenv("QUORVEL_E2E_EXPECT_NOTHING"); all && *all)
        return std::nullopt;
    for (const ExpectedDifference& d : managerUnderTest().expected)
        if (d.test == test) return d.reason;
    return std::nullopt;
}

} // namespace quorvel::e2e
