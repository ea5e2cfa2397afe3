#include "platform/qt/X11Hints.h"

#include "platform/qt/XcbPtr.h"

#include <xcb/xcb.h>

#include <cstring>
#include <vector>

namespace platform::qt {

namespace {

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

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void setMotifHints(xcb_connection_t* c, xcb_window_t w, const FormDesign& d) {
    const bool sizable = d.border == BorderStyle::Sizable;
    std::uint32_t functions = MwmFuncMove;
    std::uint32_t decorations = MwmDecorBorder | MwmDecorTitle;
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
    const std::uint32_t hints[5] = {MwmHintsFunctions | MwmHintsDecorations, functions, decorations,
                                    0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, hints);
}

void setSkipTaskbar(xcb_connection_t* c, xcb_window_t w) {
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip[2] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, state, XCB_ATOM_ATOM, 32, 2, skip);
}

} // namespace

void setWindowManagerHints(xcb_connection_t* connection, std::uint32_t window,
                           const FormDesign& design) {
    setMotifHints(connection, window, design);
    if (!design.showInTaskbar) setSkipTaskbar(connection, window);
    xcb_flush(connection);
}

std::uint32_t frameExtentsAtom(xcb_connection_t* connection) {
    return atom(connection, "_NET_FRAME_EXTENTS");
}

} // namespace platform::qt
