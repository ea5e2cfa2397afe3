#pragma once

#include <cstdint>
#include <vector>

namespace platform::qt {

// Which of a window's two state properties a report (a PropertyNotify) is about.
enum class StateProperty { NetWmState, IcccmState };

// The toolkit reads a window's _NET_WM_STATE from the server again for every report that it
// changed, and WM_STATE and _NET_WM_STATE for every report about WM_STATE: a round trip each,
// taken one after the other as the reports are handled. At the start they pile up (the program
// sets the state, then the manager, several times, as it takes the window in) and are handled
// together once the event loop runs, just before the windows' first paints. Two kinds of report
// tell the toolkit nothing and are dropped:
// - one the server made before it answered an earlier read of the same property;
// - one of _NET_WM_STATE before the manager has taken the window in: until then only the
//   program itself and the manager, as it takes the window in, write it, and the manager marks
//   the window with WM_STATE once it has (every manager does: the placing waits on it too), whose
//   report has the toolkit read both.
//
// Sequence numbers tell the order: a report carries the low 16 bits of the last request the
// server had handled when it made it; a read is marked by a request sent just before the
// toolkit's own.
class StateReports {
public:
    // Whether the toolkit can go without this report of a new value (see above).
    [[nodiscard]] bool needless(std::uint32_t window, StateProperty property,
                                std::uint16_t reportSequence) const;
    // The toolkit reads now, after the request numbered `marker`: for a report about WM_STATE
    // both properties, for one about _NET_WM_STATE that one.
    void readAfter(std::uint32_t window, StateProperty property, std::uint32_t marker);
    // The window is gone: its marks go with it.
    void forget(std::uint32_t window);

private:
    struct Marks {
        std::uint32_t window = 0;
        bool netRead = false;
        bool icccmRead = false;
        std::uint16_t net = 0; // the requests before which each property was read
        std::uint16_t icccm = 0;
    };
    std::vector<Marks> windows_;
};

} // namespace platform::qt
