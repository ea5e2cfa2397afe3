#pragma once

// What a Wayland e2e test sees of the desktop it runs in (started by
// gnome-session.sh): the Xwayland display, a pattern window covering the
// monitors, pixels read from a window (Xwayland refuses reads of the root).

#include "harness/Geometry.h"
#include "harness/Pixels.h"
#include "harness/Process.h"
#include "harness/Xcb.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <optional>

#include <chrono>
#include <string>
#include <vector>

namespace quorvel::e2e::wayland {

// A desktop-type window (kept below every other window, undecorated) that
// covers `area` and shows patternPixel() of root coordinates, so the screen at
// any point the magnifier may show spells its own coordinates.
class PatternWindow {
public:
    PatternWindow(xcb_connection_t* c, Rect area);
    ~PatternWindow();
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;
    // Paints it again, with the colours of `shift` added to every pixel's x, so a
    // test can make the compositor send a changed frame.
    void paint(int shift = 0);
    xcb_window_t window() const { return window_; }

private:
    xcb_connection_t* c_;
    Rect area_;
    xcb_window_t window_;
    xcb_gcontext_t gc_;
};

// A keyboard of mutter's remote-desktop service: its keys go to whichever window
// has mutter's focus, Wayland clients such as the portal's dialog included (XTest
// reaches X clients only). The session lives as long as this object's bus
// connection, so it is held here rather than made by a one-off tool.
class RemoteKeyboard {
public:
    RemoteKeyboard();
    ~RemoteKeyboard();
    RemoteKeyboard(const RemoteKeyboard&) = delete;
    RemoteKeyboard& operator=(const RemoteKeyboard&) = delete;
    // Presses and releases the key of X keysym `keysym`.
    void tap(unsigned keysym);

private:
    QString session_;
};

// The value of an environment variable, empty when unset.
std::string env(const char* name);

// The monitors the session script asked the compositor for, placed left to right, in
// logical pixels (WxH, or WxH*S: W x H pixels at scale S).
std::vector<Rect> monitorsOfSession();

// Runs a command-line tool to its end within the tests' patience; throws if it fails.
void tool(std::vector<std::string> args);

// Stores a fresh restore token in the portal's permission store and in the
// program's `restore-token` file below `configHome`, so that the program starts the
// way a returning user's start goes: without the desktop's question.
void storeChoice(const std::string& configHome, std::size_t monitors);

// The magnifier's two windows as the compositor shows them.
struct Magnifier {
    xcb_window_t main = 0;
    xcb_window_t lens = 0;
    int menuHeight = 0; // the main window's menu bar, above the view
};

// Waits, with `bound`, for both windows of the program just started to be on the
// screen; nothing if they do not come.
std::optional<Magnifier> waitForMagnifier(xcb_connection_t* c, std::chrono::milliseconds bound);

// A window's outer rectangle: the client and the frame the compositor reports
// around it (mutter's frame window is larger: it holds invisible resize borders).
Rect outerOf(xcb_connection_t* c, xcb_window_t w);
// The view's place on the root: the main window's client area below its menus.
Rect viewOf(xcb_connection_t* c, const Magnifier& m);
// One pixel beyond the lens's outer lower-right corner: where the block begins.
Point blockOriginOf(xcb_connection_t* c, const Magnifier& m);
// The view against the pattern, each pixel doubled from the block beyond the
// lens; black where the block is on no monitor.
Comparison compareView(xcb_connection_t* c, const Magnifier& m, const std::vector<Rect>& monitors);
// For an assertion on a view waited for: what differs and what the program wrote, where it did
// not match.
testing::AssertionResult matched(const Comparison& c, const Process& program);

// Ends the desktop's screen-sharing service (the portal's backend, process `backend`) and has
// the bus start it anew, as a restart of the desktop does; true once the new one has had the
// compositor's answer about its monitors, which it needs to restore a kept choice (asked
// before, it shows the person the choice again), false if that did not come within `bound`.
bool restartPortalBackend(int backend, std::chrono::milliseconds bound);

// The picture on the clipboard as PNG, once one is there within `bound`; a null image if none.
QImage waitForClipboardPng(std::chrono::milliseconds bound);
// The view as the main window drew it against `pasted`, pixel for pixel.
Comparison compareViewWith(xcb_connection_t* c, xcb_window_t main, const Rect& view,
                           const QImage& pasted);

} // namespace quorvel::e2e::wayland
