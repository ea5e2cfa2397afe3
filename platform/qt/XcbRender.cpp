/*
 * Has the X server copy parts of the root window into pixmaps laid over shared memory. on() asks
 * the server in blocking round trips what it supports and gives null at the first thing lacking;
 * the object it returns then makes targets with requestTarget() and fills them with copy(). Those
 * later requests go out unchecked, so a refusal arrives as an event, which the caller matches by
 * the sequence numbers kept in the target or returned by copy(). The pictures and pixmaps are
 * freed over the connection, which is only borrowed and must outlive them.
 */
#include "platform/qt/XcbRender.h"

#include "platform/qt/XcbPtr.h"

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <utility>

namespace platform::qt {

namespace {

constexpr std::uint8_t kArgbDepth = 32;

// Render gives each mask as it stands after the shift: red_shift 16 with red_mask 0xFF means bits
// 16 to 23, so the accepted layout is 0xAARRGGBB.
bool isArgb32(const xcb_render_pictforminfo_t& f) {
    const xcb_render_directformat_t& d = f.direct;
    return f.type == XCB_RENDER_PICT_TYPE_DIRECT && f.depth == kArgbDepth && d.alpha_shift == 24 &&
           d.alpha_mask == 0xFF && d.red_shift == 16 && d.red_mask == 0xFF && d.green_shift == 8 &&
           d.green_mask == 0xFF && d.blue_shift == 0 && d.blue_mask == 0xFF;
}

// The 32-bit ARGB format and the root visual's format, 0 for what the server lacks.
std::pair<std::uint32_t, std::uint32_t> formatsOf(const xcb_render_query_pict_formats_reply_t* r,
                                                  std::uint32_t visual) {
    std::uint32_t argb = 0;
    for (auto f = xcb_render_query_pict_formats_formats_iterator(r); f.rem;
         xcb_render_pictforminfo_next(&f))
        if (isArgb32(*f.data)) argb = f.data->id;
    for (auto s = xcb_render_query_pict_formats_screens_iterator(r); s.rem;
         xcb_render_pictscreen_next(&s))
        for (auto d = xcb_render_pictscreen_depths_iterator(s.data); d.rem;
             xcb_render_pictdepth_next(&d))
            for (auto v = xcb_render_pictdepth_visuals_iterator(d.data); v.rem;
                 xcb_render_pictvisual_next(&v))
                if (v.data->visual == visual) return {argb, v.data->format};
    return {argb, 0};
}

// The connection must have MIT-SHM: xcb shuts down a connection on which a request of an absent
// extension is sent. XcbScreen calls on() only after takesSharedMemory() has said yes.
bool sharesPixmaps(xcb_connection_t* connection) {
    XcbPtr<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    return version && version->shared_pixmaps;
}

} // namespace

RenderCopy::Target::~Target() {
    free();
}

// The source's ids become 0, so its destructor frees nothing and each id keeps one owner.
RenderCopy::Target::Target(Target&& other) noexcept
    : connection_(other.connection_), pixmap_(std::exchange(other.pixmap_, 0)),
      picture_(std::exchange(other.picture_, 0)), requests_(std::exchange(other.requests_, {})) {}

RenderCopy::Target& RenderCopy::Target::operator=(Target&& other) noexcept {
    if (this != &other) {
        // The old ids go first, through the connection they were made on, before both are
        // overwritten.
        free();
        connection_ = other.connection_;
        pixmap_ = std::exchange(other.pixmap_, 0);
        picture_ = std::exchange(other.picture_, 0);
        requests_ = std::exchange(other.requests_, {});
    }
    return *this;
}

void RenderCopy::Target::free() noexcept {
    if (picture_) xcb_render_free_picture(connection_, picture_);
    if (pixmap_) xcb_free_pixmap(connection_, pixmap_);
    picture_ = pixmap_ = 0;
}

std::unique_ptr<RenderCopy> RenderCopy::on(xcb_connection_t* connection, std::uint32_t root,
                                           std::uint32_t visual) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_render_id);
    if (!ext || !ext->present || !sharesPixmaps(connection)) return nullptr;
    XcbPtr<xcb_render_query_pict_formats_reply_t> formats(xcb_render_query_pict_formats_reply(
        connection, xcb_render_query_pict_formats(connection), nullptr));
    if (!formats) return nullptr;
    const auto [argb, rootFormat] = formatsOf(formats.get(), visual);
    if (!argb || !rootFormat) return nullptr;
    // The root with every window on it, as a screen read sees it.
    const std::uint32_t picture = xcb_generate_id(connection);
    const std::uint32_t mode = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    // Checked, unlike the requests below: a refusal is returned here rather than queued as an
    // event, and the id then names nothing that needs freeing.
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        connection, xcb_render_create_picture_checked(connection, picture, root, rootFormat,
                                                      XCB_RENDER_CP_SUBWINDOW_MODE, &mode)));
    if (error) return nullptr;
    return std::make_unique<RenderCopy>(connection, root, picture, argb);
}

RenderCopy::~RenderCopy() {
    xcb_render_free_picture(connection_, rootPicture_);
}

// Width and height must fit 16 bits. The pixmap starts at byte 0 of the segment, with 4 bytes to a
// pixel.
RenderCopy::Target RenderCopy::requestTarget(std::uint32_t seg, int width, int height) const {
    const std::uint32_t pixmap = xcb_generate_id(connection_);
    const unsigned int made =
        xcb_shm_create_pixmap(connection_, pixmap, root_, std::uint16_t(width),
                              std::uint16_t(height), kArgbDepth, seg, 0)
            .sequence;
    const std::uint32_t picture = xcb_generate_id(connection_);
    const unsigned int drawn =
        xcb_render_create_picture(connection_, picture, pixmap, argb_, 0, nullptr).sequence;
    // Both numbers are kept because a refused pixmap makes the picture request fail too, and
    // either error must lead back to this target.
    return {connection_, pixmap, picture, {made, drawn}};
}

// Unchecked, with a round trip after it: a refusal is queued as an event before the
// round trip's reply, and xcb keeps no record of the copy itself.
unsigned int RenderCopy::copy(const Target& target, Rect area, Point to) const {
    const unsigned int sequence =
        xcb_render_composite(connection_, XCB_RENDER_PICT_OP_SRC, rootPicture_, XCB_NONE,
                             target.picture(), std::int16_t(area.x), std::int16_t(area.y), 0, 0,
                             std::int16_t(to.x), std::int16_t(to.y), std::uint16_t(area.width),
                             std::uint16_t(area.height))
            .sequence;
    // The server handles a connection's requests in order, so this reply means the copy has been
    // dealt with; which window has the focus doesn't matter.
    const XcbPtr<xcb_get_input_focus_reply_t> done(xcb_get_input_focus_reply(
        connection_, xcb_get_input_focus_unchecked(connection_), nullptr));
    return done ? sequence : 0;
}

} // namespace platform::qt
