/*
 * Counts clipboard ownership changes through XFIXES events on a private connection. The
 * constructor subscribes and makes one round trip; each later call to changes drains the queued
 * events into running totals, which are never reset.
 */
#include "harness/SelectionWatch.h"

#include <xcb/xfixes.h>

#include <stdexcept>

namespace quorvel::e2e {

SelectionWatch::SelectionWatch(const std::string& display) : c_(connectTo(display)) {
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(c_.get(), &xcb_xfixes_id);
    if (!fixes || !fixes->present) throw std::runtime_error("no XFIXES extension");
    firstEvent_ = fixes->first_event;
    // XFIXES expects a client to negotiate the version before its other requests.
    Reply<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version_reply(
        c_.get(),
        xcb_xfixes_query_version(c_.get(), XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    xcb_xfixes_select_selection_input(c_.get(), rootOf(c_.get()), internAtom(c_.get(), "CLIPBOARD"),
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    (void)changes(); // the selection is in force once the server has answered
}

SelectionWatch::Changes SelectionWatch::changes() {
    // A round trip: every event the server sent before its reply is queued by then.
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(c_.get(), xcb_get_input_focus(c_.get()), nullptr));
    // Takes only events already queued, without reading the socket, which is enough after the
    // round trip above.
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_queued_event(c_.get())}) {
        // The top bit marks events sent by SendEvent, so it is masked off before comparing; the
        // extension's event codes start at firstEvent_.
        if ((event->response_type & 0x7F) != firstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) continue;
        const auto& e = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(*event);
        ++(e.owner == XCB_NONE ? seen_.toNobody : seen_.claims);
    }
    return seen_;
}

} // namespace quorvel::e2e
