#pragma once

// What a Wayland e2e test sees of the desktop it runs in (started by
// gnome-session.sh): the Xwayland display, a pattern window covering the
// monitors, pixels read from a window (Xwayland refuses reads of the root).

#include "harness/Geometry.h"
#include "harness/Pixels.h"
#include "harness/Xcb.h"

#include <xcb/xcb.h>

#include <QString>

#include <string>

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

// The pixels of `area` (root coordinates) inside window `w`, as its client drew them.
Image readWindow(xcb_connection_t* c, xcb_window_t w, const Rect& area);

} // namespace quorvel::e2e::wayland
