#pragma once

#include "platform/Engine.h"
#include "platform/EventGate.h"
#include "platform/SleepingTimers.h"
#include "platform/qt/QtClipboard.h"
#include "platform/qt/StartTask.h"
#include "platform/qt/StateReports.h"
#include "platform/qt/X11Hints.h"
#include "platform/qt/X11Placement.h"

#include <QAbstractNativeEventFilter>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;
class QSocketNotifier;
class QTimer;
struct xcb_connection_t;

namespace platform::qt {

class QtForm;
class XcbScreen;

// Sees every X event that reaches the program: each counts as activity; the window
// manager reporting a frame changes a form's outer rectangle without any change of
// its client area; another client destroying a form's window takes the form away; a client
// message to a form's window (the compositor's reports of drawn frames) goes to the form; a
// report of a form's state that tells the toolkit nothing goes no further.
class XEventWatcher final : public QAbstractNativeEventFilter {
public:
    XEventWatcher(xcb_connection_t* connection, const HintAtoms& atoms,
                  const std::vector<QtForm*>& forms, Activity& activity)
        : connection_(connection), atoms_(atoms), forms_(forms), activity_(activity) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    void toForm(std::uint32_t window, const std::function<void(QtForm&)>& what) const;
    [[nodiscard]] QtForm* formOf(std::uint32_t window) const; // none where no form's
    // true where the toolkit can go without a report of a new value (see StateReports); else
    // the read the toolkit makes for it is marked
    bool stateReportNeedless(std::uint32_t window, std::uint32_t atom, std::uint16_t sequence);

    xcb_connection_t* connection_;
    HintAtoms atoms_;
    const std::vector<QtForm*>& forms_;
    Activity& activity_;
    StateReports stateReports_;
};

// The forms engine on Qt 6 Widgets and X11. One pixel is one screen pixel: the
// toolkit's high-DPI scaling is off for this program, so 15 twips per pixel holds
// on every display.
class QtEngine final : public Engine {
public:
    // Only the program's name is taken from the command line; a start that cannot reach
    // X11 throws a Failure whose text is the one line for the user.
    QtEngine(int& argc, char** argv);
    ~QtEngine() override;

    std::unique_ptr<Form> createForm(const FormDesign& design) override;
    Screen& screen() override;
    Clipboard& clipboard() override { return clipboard_; }
    Activity& activity() override { return gate_.activity; }
    int run(Form& startup) override;
    void End() override;

    EventGate& gate() { return gate_; }
    SleepingTimers& sleepingTimers() { return timers_; }
    [[nodiscard]] xcb_connection_t* connection() const { return connection_; }
    [[nodiscard]] const HintAtoms& atoms() const { return hintAtoms_; }
    [[nodiscard]] std::uint32_t root() const { return root_; } // of the forms' screen
    void registerForm(QtForm* form) { forms_.push_back(form); }
    // Disables every form but the modal one, for as long as it is open; returns those held.
    std::vector<QtForm*> holdAllBut(const QtForm* modal);
    [[nodiscard]] const std::vector<QtForm*>& forms() const { return forms_; }
    // Whether the program's start-up form, its main window, is minimised now.
    [[nodiscard]] bool mainWindowMinimised() const;
    void forget(QtForm* form);
    // Follows the forms' windows to their places after their maps (see Placement).
    Placement& placement();
    // What the desktop offers the forms' windows: for the forms loaded and shown at start, the
    // answer found while they were built, asked once for all of them; for any form loaded or
    // shown later, asked anew (a manager or a compositor may have come or gone).
    DesktopFacts desktop();
    // Some window's place is being followed: the event loop goes on with it.
    void placementsFollowed();

private:
    void startScreenReader();
    void takePlacementEvents();
    [[nodiscard]] std::vector<std::uint32_t> visibleWindows() const;

    // What the toolkit is given as its command line; it keeps referring to it.
    std::string toolkitName_ = "quorvel";
    int toolkitArgc_ = 1;
    std::array<char*, 2> toolkitArgv_{};
    std::unique_ptr<QApplication> app_;
    StartTask<void> fontsListed_;            // the toolkit's font list, made on a thread
    StartTask<void> sessionBus_;             // connecting on a thread, ready before the first show
    xcb_connection_t* connection_ = nullptr; // Qt's own, owned by Qt
    std::uint32_t root_ = 0;                 // the root window of the display's screen
    HintAtoms hintAtoms_;
    std::unique_ptr<XcbScreen> screen_;
    StartTask<std::unique_ptr<XcbScreen>> screenMade_; // the reader being set up
    std::unique_ptr<Screen> waylandScreen_;            // in a Wayland session, chosen at start
    struct PlacementConnection {
        XcbConnection own;
        std::optional<DesktopFacts> desktop;
    };
    StartTask<PlacementConnection> placementConnection_; // being opened on a thread
    std::optional<DesktopFacts> desktopAtStart_;
    bool looping_ = false; // the start is over: the event loop runs
    std::unique_ptr<Placement> placement_;
    std::unique_ptr<QSocketNotifier> placementEvents_;
    std::unique_ptr<QTimer> placementLookAgain_;
    QtClipboard clipboard_;
    EventGate gate_;
    SleepingTimers timers_;
    std::vector<QtForm*> forms_;
    const Form* startup_ = nullptr;
    std::unique_ptr<XEventWatcher> eventWatcher_;
};

} // namespace platform::qt
