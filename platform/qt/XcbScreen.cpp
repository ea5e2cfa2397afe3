#include "platform/qt/XcbScreen.h"

#include "platform/Failure.h"
#include "platform/qt/XcbPtr.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <utility>

namespace platform::qt {

namespace {

constexpr std::uint32_t kAllPlanes = ~0u;

const xcb_screen_t* screenOfRoot(xcb_connection_t* connection, std::uint32_t root) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it))
        if (it.data->root == root) return it.data;
    throw Failure("the desktop window is no screen's root");
}

// A connection of the reader's own to the display, if it reaches the same server
// (the root window is there).
XcbConnection connectionOwnTo(const std::string& displayName, std::uint32_t root) {
    if (displayName.empty()) return {};
    XcbConnection own(xcb_connect(displayName.c_str(), nullptr));
    if (xcb_connection_has_error(own.get())) return {};
    XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(own.get(), xcb_get_geometry(own.get(), root), nullptr));
    if (!geometry || geometry->root != root) return {};
    return own;
}

} // namespace

ShmSegment::ShmSegment(xcb_connection_t* connection, std::size_t bytes)
    : connection_(connection), bytes_(bytes) {
    id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id_ < 0) throw Failure("no shared memory for the screen read");
    address_ = shmat(id_, nullptr, SHM_RDONLY);
    if (address_ == reinterpret_cast<void*>(-1)) {
        address_ = nullptr;
        shmctl(id_, IPC_RMID, nullptr);
        throw Failure("cannot attach the screen read's shared memory");
    }
    seg_ = xcb_generate_id(connection);
    // The server must have attached before the segment is marked for removal.
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        connection, xcb_shm_attach_checked(connection, seg_, std::uint32_t(id_), 0)));
    shmctl(id_, IPC_RMID, nullptr);
    if (error) {
        seg_ = 0;
        shmdt(address_);
        address_ = nullptr;
        throw Failure("the X server cannot attach shared memory");
    }
}

ShmSegment::~ShmSegment() {
    if (seg_) xcb_shm_detach(connection_, seg_);
    if (address_) shmdt(address_);
}

XcbScreen::XcbScreen(xcb_connection_t* shared, std::uint32_t root, const std::string& displayName)
    : own_(connectionOwnTo(displayName, root)), connection_(own_ ? own_.get() : shared),
      root_(root) {
    xcb_connection_t* connection = connection_;
    const xcb_screen_t* screen = screenOfRoot(connection, root);
    depth_ = screen->root_depth;
    visual_ = screen->root_visual;
    screen_ = {0, 0, screen->width_in_pixels, screen->height_in_pixels};
    askScreenSize(); // the setup tells the size at connection time only
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_shm_id);
    if (ext && ext->present) {
        XcbPtr<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
        shmUsable_ = version != nullptr;
    }
}

XcbScreen::~XcbScreen() = default;

HDC XcbScreen::acquire(HWND window) {
    if (window != root_) throw Failure("GetDC of a window that is not the desktop");
    return root_;
}

// The root window's pixels are read through the connection itself: there is
// nothing to give back.
void XcbScreen::release(HWND, HDC) {}

void XcbScreen::askScreenSize() {
    XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, root_), nullptr));
    if (geometry) screen_ = {0, 0, geometry->width, geometry->height};
}

const PixelConverter& XcbScreen::converter() {
    if (converter_) return *converter_;
    try {
        converter_.emplace(layoutOf(connection_, depth_, visual_));
    } catch (const Failure& failure) {
        // Every capture fails the same way from here on: say why once.
        if (!std::exchange(formatReported_, true))
            std::fprintf(stderr, "quorvel: %s\n", failure.what());
        throw;
    }
    return *converter_;
}

void XcbScreen::read(Rect area, PixelView target) {
    converter(); // a screen whose format cannot be read fails before any request
    if (intersect(area, screen_) != area) askScreenSize(); // the screen may have grown
    for (const Path path : {Path::Preferred, Path::Preferred, Path::Plain}) {
        const bool done = readOnScreenPart(area, target, path);
        dropQueuedEvents();
        if (done) return;
        askScreenSize(); // a refused read: most likely the screen shrank under the block
    }
    throw Failure("the screen read failed");
}

// Errors of requests whose reply nobody waits for (a detach, say) queue up on a
// connection of our own; nobody else reads them, and they are no one's concern.
void XcbScreen::dropQueuedEvents() {
    if (!own_) return; // the toolkit reads its connection's events itself
    while (XcbPtr<xcb_generic_event_t>(xcb_poll_for_queued_event(connection_))) {
    }
}

bool XcbScreen::readOnScreenPart(Rect area, PixelView target, Path path) {
    const Rect on = intersect(area, screen_);
    if (on != area) fillRect(target, {0, 0, area.width, area.height}, kBlack);
    if (on.empty()) return true;
    const PixelView part{target.row(on.y - area.y) + (on.x - area.x), on.width, on.height,
                         target.stride};
    if (path == Path::Preferred && shmUsable_) return readShm(on, part);
    return readPlain(on, part);
}

// A segment that cannot be made or attached turns shared memory off for good
// (e.g. a connection the server will not share memory with); a refused read does not.
ShmSegment* XcbScreen::segmentFor(std::size_t bytes) {
    if (segment_ && segment_->size() >= bytes) return segment_.get();
    segment_.reset();
    try {
        segment_ = std::make_unique<ShmSegment>(connection_, bytes);
    } catch (const Failure&) {
        shmUsable_ = false;
    }
    return segment_.get();
}

bool XcbScreen::readShm(Rect area, PixelView target) {
    const PixelConverter& format = converter();
    ShmSegment* segment = segmentFor(format.stride(area.width) * std::size_t(area.height));
    if (!segment) return readPlain(area, target);
    const auto cookie = xcb_shm_get_image(
        connection_, root_, std::int16_t(area.x), std::int16_t(area.y), std::uint16_t(area.width),
        std::uint16_t(area.height), kAllPlanes, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->seg(), 0);
    xcb_generic_error_t* rawError = nullptr;
    XcbPtr<xcb_shm_get_image_reply_t> reply(
        xcb_shm_get_image_reply(connection_, cookie, &rawError));
    XcbPtr<xcb_generic_error_t> error(rawError);
    if (!reply || reply->depth != depth_) return false;
    format.convert(segment->bytes(), std::min<std::size_t>(reply->size, segment->size()), target);
    return true;
}

bool XcbScreen::readPlain(Rect area, PixelView target) {
    const PixelConverter& format = converter();
    const auto cookie = xcb_get_image(
        connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(area.x), std::int16_t(area.y),
        std::uint16_t(area.width), std::uint16_t(area.height), kAllPlanes);
    xcb_generic_error_t* rawError = nullptr;
    XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection_, cookie, &rawError));
    XcbPtr<xcb_generic_error_t> error(rawError);
    if (!reply || reply->depth != depth_) return false;
    format.convert(xcb_get_image_data(reply.get()),
                   std::size_t(xcb_get_image_data_length(reply.get())), target);
    return true;
}

} // namespace platform::qt
