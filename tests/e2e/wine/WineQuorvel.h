#pragma once

// The Windows program under Wine on a private X server with openbox, found and
// measured as a person sees it. Wine draws the lens's caption itself (a tool window
// is not decorated by the manager), so the lens's X window is its whole outer
// rectangle; the main window and the about box are framed by openbox.

#include "harness/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::e2e {

inline constexpr uint32_t kLensPink = 0xFFC0C0;

struct WineOptions {
    std::filesystem::path exe = QUORVEL_EXE;
};

class WineQuorvel {
public:
    explicit WineQuorvel(WineOptions options = {});
    ~WineQuorvel();

    XSession session;
    std::optional<Process> process;
    xcb_window_t lens = 0;
    xcb_window_t main = 0;

    [[nodiscard]] xcb_connection_t* x() const { return session.connection(); }
    // The lens's outer rectangle (Wine's frame and caption included).
    [[nodiscard]] Rect lensOuter() const { return frameRect(x(), lens); }
    [[nodiscard]] Rect mainFrame() const { return frameRect(x(), main); }
    // The lens's client area, told by its colour: the bounding box of its pink pixels.
    [[nodiscard]] Rect lensPinkArea() const;
    // The main window's client area below its menu bar, in root coordinates.
    [[nodiscard]] Rect centralArea() const;
    // The outer rectangle of a sizable window of the program's as the program reads it
    // (GetWindowRect): Wine's own frame around the X client, not openbox's.
    [[nodiscard]] Rect outerOf(xcb_window_t w) const;
    // The view: the outer size less 8 across and 47 down, at the client area's corner.
    [[nodiscard]] Rect viewArea() const;
    // The part of the view a person can see: the view cut at the client area.
    [[nodiscard]] Rect visibleView() const;
    // The pixel just beyond the lens's outer lower-right corner.
    [[nodiscard]] Point blockOrigin() const;
    // What the view's pixel (column, row) should be for a block from `origin`.
    [[nodiscard]] uint32_t expectedView(Point origin, int column, int row) const;
    [[nodiscard]] Comparison compareView(Point origin) const;
    [[nodiscard]] Comparison waitForViewOfBlock(std::chrono::milliseconds bound = kPatience) const;
    // The middle of the lens's caption bar, which Wine draws inside its window.
    [[nodiscard]] Point lensCaption() const;
    [[nodiscard]] Point mainCaption() const;
    void activate(xcb_window_t w) const;
    // The program's viewable windows that are children of the root (menus included).
    [[nodiscard]] int viewableTopLevels() const;
    [[nodiscard]] std::vector<xcb_window_t> viewableTopLevelWindows() const;
    [[nodiscard]] std::vector<xcb_window_t> viewableTitled(const std::string& title) const;
    [[nodiscard]] std::string output() const;
    // Environment for Wine's own tools on this session's prefix.
    [[nodiscard]] static Environment wineEnv();

private:
    int menuHeight_ = 0;
};

} // namespace quorvel::e2e
