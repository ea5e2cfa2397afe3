#include "platform/qt/StateReports.h"

#include <algorithm>

namespace platform::qt {

namespace {

// Whether the report was made before the server handled request `mark`: sequence numbers wrap
// at 16 bits, and a report from more than half the range before is taken as made after
// (kept), which at worst costs the toolkit one read.
bool madeBefore(std::uint16_t report, std::uint16_t mark) {
    const auto ahead = std::uint16_t(mark - report);
    return ahead != 0 && ahead < 0x8000;
}

// The marks of a window in the list; none where it was never read.
template <typename List> auto* marksIn(List& windows, std::uint32_t window) {
    const auto m = std::find_if(windows.begin(), windows.end(),
                                [window](const auto& w) { return w.window == window; });
    return m == windows.end() ? nullptr : &*m;
}

} // namespace

bool StateReports::needless(std::uint32_t window, StateProperty property,
                            std::uint16_t reportSequence) const {
    const Marks* m = marksIn(windows_, window);
    const bool takenIn = m && m->icccmRead;
    if (property == StateProperty::NetWmState)
        return !takenIn || (m->netRead && madeBefore(reportSequence, m->net));
    return takenIn && madeBefore(reportSequence, m->icccm);
}

void StateReports::readAfter(std::uint32_t window, StateProperty property, std::uint32_t marker) {
    Marks* m = marksIn(windows_, window);
    if (!m) m = &windows_.emplace_back(Marks{window});
    // the read comes after the marking request, so a report made before that request is older
    const auto mark = std::uint16_t(marker);
    m->netRead = true;
    m->net = mark;
    if (property == StateProperty::IcccmState) {
        m->icccmRead = true;
        m->icccm = mark;
    }
}

void StateReports::forget(std::uint32_t window) {
    std::erase_if(windows_, [window](const Marks& w) { return w.window == window; });
}

} // namespace platform::qt
