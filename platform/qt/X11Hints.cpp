/*
 * Speaks to the window manager, the compositor and the X server over xcb, with the atoms interned
 * once at start and passed to nearly every call. The setters turn a form's design into window
 * properties and flush, without waiting for an answer. The readers send their queries first and
 * collect the replies afterwards, so a group of questions costs one round trip. A reply that is
 * missing or of the wrong shape becomes an empty value, never an error for the caller.
 */
#include "platform/qt/X11Hints.h"

#include "platform/qt/XcbPtr.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <initializer_list>
#include <vector>

namespace platform::qt {

// Decided by the border style alone; both the Motif decorations and the frame extents below follow
// this answer, so the two hints agree.
bool framesItself(const FormDesign& design) {
    return design.border == BorderStyle::FixedToolWindow;
}

namespace {

// Functions and decorations number their bits separately: 2 is the resize function but the border
// decoration, and 8 is minimise but the title. A bit must therefore go only into the field its
// prefix names.
enum MwmBits : std::uint32_t {
    MwmHintsFunctions = 1,
    MwmHintsDecorations = 2,
    MwmFuncResize = 2,
    MwmFuncMove = 4,
    MwmFuncMinimize = 8,
    MwmFuncMaximize = 16,
    MwmFuncClose = 32,
    MwmDecorBorder = 2,
    MwmDecorResizeH = 4,
    MwmDecorTitle = 8,
    MwmDecorMenu = 16,
    MwmDecorMinimize = 32,
    MwmDecorMaximize = 64,
};

// Every name asked for before the first answer is awaited: one round trip for all of them.
std::vector<xcb_atom_t> atoms(xcb_connection_t* c, std::initializer_list<const char*> names) {
    // Cookies keep the order of the names, and the replies are read in that order, so the atom at
    // index i belongs to name i.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* name : names)
        cookies.push_back(xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name));
    std::vector<xcb_atom_t> interned;
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
        XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
        // A failed reply still takes its place as XCB_ATOM_NONE; skipping it would shift every
        // later atom onto the wrong name.
        interned.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    }
    return interned;
}

// A disabled window offers the manager no function at all: no move, resize or minimise. A form
// that draws its own frame asks the manager for no decoration.
void setMotifHints(xcb_connection_t* c, const HintAtoms& a, xcb_window_t w, const FormDesign& d,
                   bool disabled) {
    const bool sizable = d.border == BorderStyle::Sizable;
    std::uint32_t functions = MwmFuncMove;
    std::uint32_t decorations = framesItself(d) ? 0u : MwmDecorBorder | MwmDecorTitle;
    if (sizable) {
        functions |= MwmFuncResize;
        decorations |= MwmDecorResizeH;
    }
    if (d.controlBox) {
        functions |= MwmFuncClose;
        decorations |= MwmDecorMenu;
        if (d.minButton) {
            functions |= MwmFuncMinimize;
            decorations |= MwmDecorMinimize;
        }
        if (d.maxButton) {
            functions |= MwmFuncMaximize;
            decorations |= MwmDecorMaximize;
        }
    }
    // Cleared only after the design's bits are gathered, so the decorations stay as they were. A
    // later call with `disabled` false rebuilds the functions from the design, and no earlier
    // state has to be saved.
    if (disabled) functions = 0;
    // The first word says which of the next two count; with the functions flag set, a zero there
    // means no function rather than the manager's default. A sizable form with control box and
    // both buttons sends 3, 62 (4+2+32+8+16) and 126 (2+8+4+16+32+64).
    const std::uint32_t hints[5] = {MwmHintsFunctions | MwmHintsDecorations, functions, decorations,
                                    0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, a.motifHints, a.motifHints, 32, 5, hints);
}

// A tool window outside the task bar and pager, kept above the normal windows: the lens is
// nobody's transient (see dropTransientFor), so without this a click on the main window would
// bury it under that window, where the user has placed it over it.
void setToolWindowStates(xcb_connection_t* c, const HintAtoms& a, xcb_window_t w) {
    const xcb_atom_t states[3] = {a.skipTaskbar, a.skipPager, a.above};
    // Appending keeps the states already in the property, where replacing would wipe them. Each
    // call adds the three again, so it belongs once in a window's setup, before mapping: a manager
    // takes later changes by client message.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, a.wmState, XCB_ATOM_ATOM, 32, 3, states);
}

// The frame a window draws itself, none beyond its own rectangle: the compositing managers that
// honour this (mutter, metacity) then cast no shadow of their own around it.
void setOwnFrameExtents(xcb_connection_t* c, const HintAtoms& a, xcb_window_t w) {
    // Four zeros are a statement of their own: an absent property would tell the manager nothing
    // about a frame drawn by the client.
    const std::uint32_t none[4] = {0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, a.gtkFrameExtents, XCB_ATOM_CARDINAL, 32, 4,
                        none);
}

} // namespace

namespace {

// Screens are numbered by their place in the connection's setup data, so the number is found by
// counting roots; a root that matches none counts as screen 0.
int screenNumberOf(xcb_connection_t* c, xcb_window_t root) {
    int screen = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == root) return screen;
        ++screen;
    }
    return 0;
}

} // namespace

HintAtoms internHintAtoms(xcb_connection_t* connection, std::uint32_t root) {
    // The compositing selection has one name per screen, for example _NET_WM_CM_S0 for the first,
    // so its atom depends on the root given.
    const std::string compositor = "_NET_WM_CM_S" + std::to_string(screenNumberOf(connection, root));
    const auto a = atoms(connection, {"_MOTIF_WM_HINTS", "_GTK_FRAME_EXTENTS", "_NET_WM_STATE",
                                      "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                      "_NET_WM_STATE_ABOVE", "_NET_FRAME_EXTENTS",
                                      "_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTING_WM_CHECK",
                                      "_NET_SUPPORTED", "_NET_WM_FRAME_DRAWN",
                                      "_NET_WM_SYNC_REQUEST_COUNTER", "WM_PROTOCOLS",
                                      "_NET_WM_SYNC_REQUEST", compositor.c_str(), "WM_STATE"});
    // Filled by position: the names above must stand in the order of HintAtoms' fields. Index 10,
    // _NET_WM_FRAME_DRAWN, lands in `frameDrawn`, the eleventh field. A new atom needs the same
    // place in the field list, the name list and here.
    return {a[0], a[1], a[2],  a[3],  a[4],  a[5],  a[6], a[7],
            a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15]};
}

void setWindowManagerHints(xcb_connection_t* connection, const HintAtoms& atoms,
                           std::uint32_t window, const FormDesign& design) {
    setMotifHints(connection, atoms, window, design, false);
    if (framesItself(design)) setOwnFrameExtents(connection, atoms, window);
    if (!design.showInTaskbar) setToolWindowStates(connection, atoms, window);
    // xcb only queues requests; the flush sends them, so the hints reach the server without
    // waiting for some later call.
    xcb_flush(connection);
}

void setDisabled(xcb_connection_t* connection, const HintAtoms& atoms, std::uint32_t window,
                 const FormDesign& design, bool disabled) {
    // The whole property is written again, so `design` must be the one the window was set up with,
    // or its decorations would change too.
    setMotifHints(connection, atoms, window, design, disabled);
    xcb_flush(connection);
}

void dropTransientFor(xcb_connection_t* connection, std::uint32_t window) {
    xcb_delete_property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_flush(connection);
}

bool firstButtonHeld(xcb_connection_t* connection, std::uint32_t window) {
    XcbPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr));
    // A failed query counts as not held. Each call waits for a round trip to the server.
    return pointer && (pointer->mask & XCB_BUTTON_MASK_1);
}

namespace {

std::optional<xcb_window_t> windowProperty(xcb_connection_t* c, xcb_get_property_cookie_t asked) {
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, asked, nullptr));
    // The length is in bytes, so 4 means exactly one 32-bit window id. An unset property comes
    // back with format 0 and gives nothing.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

std::vector<std::uint32_t> values32(xcb_connection_t* c, xcb_get_property_cookie_t asked) {
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, asked, nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // Bytes to values: a reply of 16 bytes gives 4. The values are copied out because the reply is
    // released on return.
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

} // namespace

void requestFrameExtents(xcb_connection_t* connection, const HintAtoms& atoms,
                         std::uint32_t root, std::uint32_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.requestFrameExtents;
    // Sent to the root with the substructure masks, the event reaches the manager, which selects
    // for them there; `message.window` tells it which window is meant. The answer comes later as a
    // property, so nothing is awaited here.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

std::optional<FrameExtents> frameExtents(xcb_connection_t* connection, const HintAtoms& atoms,
                                         std::uint32_t window) {
    // The list version returns one entry for each window asked about, so `front()` always exists
    // here.
    return frameExtents(connection, atoms, std::vector{window}).front();
}

std::vector<std::optional<FrameExtents>> frameExtents(xcb_connection_t* connection,
                                                      const HintAtoms& atoms,
                                                      const std::vector<std::uint32_t>& windows) {
    const xcb_atom_t extents = atoms.frameExtents;
    std::vector<xcb_get_property_cookie_t> cookies;
    // The length asked for counts 32-bit units: 4 covers the four widths.
    for (const std::uint32_t window : windows)
        cookies.push_back(xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4));
    std::vector<std::optional<FrameExtents>> frames;
    for (const xcb_get_property_cookie_t cookie : cookies) {
        XcbPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection, cookie, nullptr));
        // Four 32-bit widths make 16 bytes; anything else counts as not reported. The empty entry
        // keeps the results in step with `windows`.
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
            frames.emplace_back();
            continue;
        }
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        // The property's order is left, right, top, bottom, the same as the fields of
        // FrameExtents.
        frames.push_back(FrameExtents{int(v[0]), int(v[1]), int(v[2]), int(v[3])});
    }
    return frames;
}

std::vector<std::uint32_t> values32(xcb_connection_t* connection, std::uint32_t window,
                                   std::uint32_t property) {
    // At most the first 1024 values are read; a longer property is cut off there.
    return values32(connection, xcb_get_property(connection, 0, window, property,
                                                 XCB_GET_PROPERTY_TYPE_ANY, 0, 1024));
}

// A live manager names a check window on the root that names itself; a compositor owns the
// screen's compositing selection; the server reads a pixel of the root or refuses. The four
// questions about the root go out together.
DesktopFacts desktopFacts(xcb_connection_t* connection, const HintAtoms& atoms,
                          std::uint32_t root) {
    const xcb_atom_t check = atoms.supportingWmCheck;
    const auto checkAsked =
        xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1);
    const auto supportedAsked =
        xcb_get_property(connection, 0, root, atoms.supported, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    const auto ownerAsked = xcb_get_selection_owner(connection, atoms.compositorSelection);
    const auto pixelAsked =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, 1, 1, ~0u);
    const auto named = windowProperty(connection, checkAsked);
    const auto supported = values32(connection, supportedAsked);
    const XcbPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, ownerAsked, nullptr));
    // A refused read brings an error that the caller must free; `refused` takes it over for that
    // purpose only, and the missing image is what tells the outcome.
    xcb_generic_error_t* rawError = nullptr;
    const XcbPtr<xcb_get_image_reply_t> pixel(
        xcb_get_image_reply(connection, pixelAsked, &rawError));
    const XcbPtr<xcb_generic_error_t> refused(rawError);
    DesktopFacts facts;
    // A manager that has gone can leave its window id on the root. The named window is therefore
    // asked too, a second round trip, and must name itself; if it no longer exists, the empty
    // answer differs from `named`.
    facts.managerRuns =
        named && windowProperty(connection, xcb_get_property(connection, 0, *named, check,
                                                             XCB_ATOM_WINDOW, 0, 1)) == named;
    // The check for XCB_ATOM_NONE keeps an atom that could not be interned from matching a zero in
    // the list.
    facts.framesDrawn = atoms.frameDrawn != XCB_ATOM_NONE &&
                        std::find(supported.begin(), supported.end(), atoms.frameDrawn) !=
                            supported.end();
    facts.compositor = owner && owner->owner != XCB_WINDOW_NONE;
    facts.screenReadable = pixel != nullptr;
    return facts;
}

} // namespace platform::qt
