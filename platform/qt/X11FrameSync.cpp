#include "platform/qt/X11FrameSync.h"

#include "platform/qt/XcbPtr.h"

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::qt {

namespace {

constexpr std::array<const char*, 5> kNames{"_NET_SUPPORTED", "_NET_WM_FRAME_DRAWN",
                                            "_NET_WM_SYNC_REQUEST_COUNTER", "WM_PROTOCOLS",
                                            "_NET_WM_SYNC_REQUEST"};

std::array<xcb_atom_t, kNames.size()> internAll(xcb_connection_t* c) {
    std::array<xcb_intern_atom_cookie_t, kNames.size()> cookies{};
    for (std::size_t i = 0; i < kNames.size(); ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(kNames[i])), kNames[i]);
    std::array<xcb_atom_t, kNames.size()> atoms{};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return atoms;
}

std::vector<std::uint32_t> values32(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    const XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_ATOM_ANY, 0, 1024), nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<xcb_window_t> rootOf(xcb_connection_t* c, xcb_window_t w) {
    const XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!geometry) return std::nullopt;
    return geometry->root;
}

xcb_sync_int64_t syncValue(std::uint64_t v) {
    return {std::int32_t(v >> 32), std::uint32_t(v & 0xFFFFFFFFu)};
}

std::uint64_t joined(std::uint32_t low, std::uint32_t high) {
    return std::uint64_t(high) << 32 | low;
}

} // namespace

std::unique_ptr<X11FrameSync> X11FrameSync::offeredFor(xcb_connection_t* c, std::uint32_t window) {
    const auto* sync = xcb_get_extension_data(c, &xcb_sync_id);
    if (!sync || !sync->present) return nullptr;
    const auto atoms = internAll(c);
    const auto root = rootOf(c, window);
    if (!root) return nullptr;
    const auto supported = values32(c, *root, atoms[0]);
    if (std::find(supported.begin(), supported.end(), atoms[1]) == supported.end()) return nullptr;
    // The toolkit's counter answers the managers that only know the basic protocol; without it
    // the toolkit takes no part in frame synchronisation and the window stays out of it.
    const auto counters = values32(c, window, atoms[2]);
    if (counters.size() != 1) return nullptr;
    const xcb_sync_counter_t counter = xcb_generate_id(c);
    xcb_sync_create_counter(c, counter, syncValue(0));
    const std::array<std::uint32_t, 2> both{counters.front(), counter};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms[2], XCB_ATOM_CARDINAL, 32,
                        both.size(), both.data());
    return std::unique_ptr<X11FrameSync>(
        new X11FrameSync(c, window, counter, {atoms[3], atoms[4], atoms[1]}));
}

X11FrameSync::X11FrameSync(xcb_connection_t* connection, std::uint32_t window,
                           std::uint32_t counter, Atoms atoms)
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
