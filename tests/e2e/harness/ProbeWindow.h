#pragma once

#include "harness/Geometry.h"
#include "harness/Xcb.h"

#include <cstdint>
#include <string>

namespace quorvel::e2e {

class XSession;

// A plain top-level window of a solid colour from a client of its own, standing in for "some other
// application": a known target for window-manager interaction or for content the program under
// test should (or should not) show. It asks to be placed at `geometry` (client area, root
// coordinates) and is gone when this object is.
class ProbeWindow {
public:
    ProbeWindow(const XSession& session, const std::string& title, const Rect& geometry,
                uint32_t rgb);

    xcb_window_t window() const { return window_; }

private:
    void setProperties(const std::string& title, const Rect& geometry);

    Connection connection_;
    xcb_window_t window_;
};

} // namespace quorvel::e2e
