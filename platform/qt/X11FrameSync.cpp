#include "platform/qt/X11FrameSync.h"

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>

namespace platform::qt {

namespace {

xcb_sync_int64_t syncValue(std::uint64_t v) {
    return {std::int32_t(v >> 32), std::uint32_t(v & 0xFFFFFFFFu)};
}

std::uint64_t joined(std::uint32_t low, std::uint32_t high) {
    return std::uint64_t(high) << 32 | low;
}

} // namespace

std::unique_ptr<X11FrameSync> X11FrameSync::offeredFor(xcb_connection_t* c, const HintAtoms& atoms,
                                                       std::uint32_t window) {
    const auto* sync = xcb_get_extension_data(c, &xcb_sync_id);
    if (!sync || !sync->present) return nullptr;
    // The toolkit's counter answers the managers that only know the basic protocol; without it
    // the toolkit takes no part in frame synchronisation and the window stays out of it.
    const auto counters = values32(c, window, atoms.syncRequestCounter);
    if (counters.size() != 1) return nullptr;
    const xcb_sync_counter_t counter = xcb_generate_id(c);
    xcb_sync_create_counter(c, counter, syncValue(0));
    const std::array<std::uint32_t, 2> both{counters.front(), counter};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms.syncRequestCounter,
                        XCB_ATOM_CARDINAL, 32, both.size(), both.data());
    return std::unique_ptr<X11FrameSync>(new X11FrameSync(c, window, counter, atoms));
}

X11FrameSync::X11FrameSync(xcb_connection_t* connection, std::uint32_t window,
                           std::uint32_t counter, const HintAtoms& atoms)
    : connection_(connection), window_(window), counter_(counter), atoms_(atoms) {}

X11FrameSync::~X11FrameSync() {
    xcb_sync_destroy_counter(connection_, counter_);
}

void X11FrameSync::begin() {
    set(value_ + 1);
}

void X11FrameSync::end(bool answersRequest) {
    if (!answersRequest || !requested()) {
        set(value_ + 1);
    } else {
        set(std::max(value_ + 1, requested_));
        requested_ = 0;
    }
    xcb_flush(connection_); // the manager takes the frame in as soon as it can
}

void X11FrameSync::set(std::uint64_t value) {
    value_ = value;
    xcb_sync_set_counter(connection_, counter_, syncValue(value));
}

bool X11FrameSync::handle(const xcb_client_message_event_t& m) {
    if (m.window != window_ || m.format != 32) return false;
    const std::uint32_t* d = m.data.data32;
    if (m.type == atoms_.frameDrawn) {
        drawn_ = std::max(drawn_, joined(d[0], d[1]));
        return true;
    }
    // Asked with the extended flag, the frame that answers the configure ends at this (even)
    // value; the manager holds the window's contents back until it does.
    if (m.type == atoms_.protocols && d[0] == atoms_.syncRequest && d[4] != 0) {
        const std::uint64_t asked = joined(d[2], d[3]);
        if (asked > value_) requested_ = asked + (asked & 1u);
    }
    return false;
}

} // namespace platform::qt
