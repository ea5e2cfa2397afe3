#include "platform/qt/XcbScreen.h"

#include "platform/Failure.h"
#include "platform/qt/XcbPtr.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform::qt {

namespace {

constexpr std::uint32_t kAllPlanes = ~0u;

// Copies rows of 32-bit pixels from a packed X image into the target.
void copyRows(const std::uint8_t* data, std::size_t length, int width, int height,
              PixelView target) {
    const std::size_t rowBytes = std::size_t(width) * sizeof(Pixel);
    if (length < rowBytes * std::size_t(height)) throw Failure("the X server sent a short image");
    for (int y = 0; y < height; ++y)
        std::memcpy(target.row(y), data + rowBytes * std::size_t(y), rowBytes);
}

void requireDepth(std::uint8_t depth) {
    if (depth != 24 && depth != 32)
        throw Failure("the screen's depth " + std::to_string(depth) + " is not supported");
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

XcbScreen::XcbScreen(xcb_connection_t* connection, std::uint32_t root,
                     std::function<Rect()> screenRect)
    : connection_(connection), root_(root), screenRect_(std::move(screenRect)) {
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

void XcbScreen::read(Rect area, PixelView target) {
    const Rect screen = screenRect_();
    const Rect on = intersect(area, screen);
    if (on.width != area.width || on.height != area.height)
        fillRect(target, {0, 0, area.width, area.height}, kBlack);
    if (on.empty()) return;
    const PixelView part{target.row(on.y - area.y) + (on.x - area.x), on.width, on.height,
                         target.stride};
    if (shmUsable_) {
        try {
            readShm(on, part);
            return;
        } catch (const Failure&) {
            shmUsable_ = false; // e.g. a connection the server will not share memory with
            segment_.reset();
        }
    }
    readPlain(on, part);
}

ShmSegment& XcbScreen::segmentFor(std::size_t bytes) {
    if (!segment_ || segment_->size() < bytes)
        segment_ = std::make_unique<ShmSegment>(connection_, bytes);
    return *segment_;
}

void XcbScreen::readShm(Rect area, PixelView target) {
    const std::size_t bytes = std::size_t(area.width) * std::size_t(area.height) * sizeof(Pixel);
    ShmSegment& segment = segmentFor(bytes);
    const auto cookie = xcb_shm_get_image(
        connection_, root_, std::int16_t(area.x), std::int16_t(area.y), std::uint16_t(area.width),
        std::uint16_t(area.height), kAllPlanes, XCB_IMAGE_FORMAT_Z_PIXMAP, segment.seg(), 0);
    xcb_generic_error_t* rawError = nullptr;
    XcbPtr<xcb_shm_get_image_reply_t> reply(
        xcb_shm_get_image_reply(connection_, cookie, &rawError));
    XcbPtr<xcb_generic_error_t> error(rawError);
    if (!reply) throw Failure("the shared-memory screen read failed");
    requireDepth(reply->depth);
    copyRows(reinterpret_cast<const std::uint8_t*>(segment.pixels()), reply->size, area.width,
             area.height, target);
}

void XcbScreen::readPlain(Rect area, PixelView target) {
    const auto cookie = xcb_get_image(
        connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(area.x), std::int16_t(area.y),
        std::uint16_t(area.width), std::uint16_t(area.height), kAllPlanes);
    xcb_generic_error_t* rawError = nullptr;
    XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(connection_, cookie, &rawError));
    XcbPtr<xcb_generic_error_t> error(rawError);
    if (!reply) throw Failure("the screen read failed");
    requireDepth(reply->depth);
    copyRows(xcb_get_image_data(reply.get()), std::size_t(xcb_get_image_data_length(reply.get())),
             area.width, area.height, target);
}

} // namespace platform::qt
