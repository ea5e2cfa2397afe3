#include "platform/qt/XcbScreen.h"

#include "platform/Failure.h"
#include "platform/qt/XcbPtr.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform::qt {

namespace {

constexpr std::uint32_t kAllPlanes = ~0u;
static_assert(kMostSharedImageBytes <= UINT32_MAX, "a read's offset into a picture is 32 bits");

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

XcbScreen::XcbScreen(xcb_connection_t* shared, std::uint32_t root, const std::string& displayName)
    : own_(connectionOwnTo(displayName, root)), connection_(own_ ? own_.get() : shared),
      root_(root) {
    xcb_connection_t* connection = connection_;
    const xcb_screen_t* screen = screenOfRoot(connection, root);
    depth_ = screen->root_depth;
    visual_ = screen->root_visual;
    screen_ = {0, 0, screen->width_in_pixels, screen->height_in_pixels};
    askScreenSize(); // the setup tells the size at connection time only
    shmUsable_ = takesSharedMemory(connection);
    // Render reports a refusal and a resize only among the events of a connection of
    // our own: the root's configure events tell the new size, which a copy needs.
    if (own_ && shmUsable_) render_ = RenderCopy::on(connection, root, visual_);
    if (render_) {
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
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
    readRetrying(area, {target});
}

void XcbScreen::readInto(Rect area, ImageStorage& image, Rect into) {
    const PixelView whole = image.view();
    readRetrying(area, {{whole.row(into.y) + into.x, into.width, into.height, whole.stride},
                        dynamic_cast<ShmImage*>(&image)});
}

void XcbScreen::readRetrying(Rect area, Destination to) {
    converter(); // a screen whose format cannot be read fails before any request
    if (intersect(area, screen_) != area) askScreenSize(); // the screen may have grown
    for (const Path path : {Path::Preferred, Path::Preferred, Path::Plain}) {
        const bool done = readOnScreenPart(area, to, path);
        takeQueuedEvents(0);
        if (done) return;
        askScreenSize(); // a refused read: most likely the screen shrank under the block
    }
    throw Failure("the screen read failed");
}

// On a connection of our own nobody else reads the events: errors of requests whose
// reply nobody waits for (a detach, say), and the root's configure events where Render
// copies. Returns false when they say the copy whose sequence number is `copy` must be
// done again: refused, or made while the screen changed size.
bool XcbScreen::takeQueuedEvents(unsigned int copy) {
    if (!own_) return true; // the toolkit reads its connection's events itself
    bool stands = true;
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_queued_event(connection_)}) {
        const int type = event->response_type & 0x7F;
        if (type == 0) {
            const unsigned int refused =
                reinterpret_cast<const xcb_generic_error_t*>(event.get())->full_sequence;
            if ((copy && refused == copy) || refusedPictureSetup(refused)) stands = false;
        }
        if (type != XCB_CONFIGURE_NOTIFY) continue;
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
        const Rect size{0, 0, configure->width, configure->height};
        if (configure->window != root_ || size == screen_) continue;
        screen_ = size;
        stands = false;
    }
    return stands;
}

namespace {

// Whether `part` is whole rows of the packed image `image`, so one read can fill it.
bool isWholeRowsOf(PixelView part, PixelView image) {
    return image.stride == image.width && part.width == image.width &&
           (part.bits - image.bits) % image.stride == 0;
}

} // namespace

bool XcbScreen::readOnScreenPart(Rect area, Destination to, Path path) {
    const PixelView target = to.target;
    const Rect on = intersect(area, screen_);
    if (on != area) fillRect(target, {0, 0, area.width, area.height}, kBlack);
    if (on.empty()) return true;
    const PixelView part{target.row(on.y - area.y) + (on.x - area.x), on.width, on.height,
                         target.stride};
    if (path == Path::Plain || !shmUsable_) return readPlain(on, part);
    if (to.image && converter().isPixelLayout()) return readIntoPicture(on, part, *to.image);
    return readShm(on, part);
}

// Memory that cannot be made or attached turns shared memory off for good (e.g. a
// connection the server will not share memory with); a refused read does not.
const ShmAttachment* XcbScreen::attachedScratch(std::size_t bytes) {
    if (scratch_ && scratch_->size() >= bytes) return &scratchAttached_;
    scratchAttached_ = {};
    scratch_.reset();
    try {
        scratch_ = std::make_unique<SharedMemory>("quorvel-screen-read", bytes);
        scratchAttached_ = ShmAttachment(connection_, *scratch_);
        return &scratchAttached_;
    } catch (const Failure&) {
        scratch_.reset();
        shmUsable_ = false;
        return nullptr;
    }
}

// The server holds one picture image at a time: the one read into last. An image
// replaced by a resize is let go of at the next read. On a connection of our own the
// memory and its target are asked for without waiting: the read after them waits for the
// server once for all, and a refusal comes back among the events it takes in.
const ShmAttachment* XcbScreen::attachedImage(const ShmImage& image) {
    if (image_.lock() == image.memory()) return &imageAttached_;
    forgetImage();
    const auto answer = own_ ? ShmAttachment::Answer::AmongEvents : ShmAttachment::Answer::Awaited;
    try {
        imageAttached_ = ShmAttachment(connection_, *image.memory(), answer);
        image_ = image.memory();
    } catch (const Failure&) {
        shmUsable_ = false;
        return nullptr;
    }
    if (render_) {
        const PixelView pixels = image.pixels();
        imageTarget_ = render_->requestTarget(imageAttached_.seg(), pixels.width, pixels.height);
    }
    return &imageAttached_;
}

void XcbScreen::forgetImage() {
    imageTarget_ = {};
    imageAttached_ = {};
    image_.reset();
}

// Whether `request` was the picture's attachment or its target, refused: the read that
// used them is done again without them.
bool XcbScreen::refusedPictureSetup(unsigned int request) {
    if (imageAttached_ && request == imageAttached_.sequence()) {
        forgetImage();
        shmUsable_ = false;
        return true;
    }
    if (!imageTarget_.madeBy(request)) return false;
    imageTarget_ = {};
    render_.reset(); // a server that cannot draw into a picture's memory never will
    return true;
}

// On a connection of our own a refused read's error is queued as an event and dropped
// after the read; unchecked, the request costs xcb one allocation less. On the
// toolkit's connection the error must come back here, or the toolkit reports it.
XcbPtr<xcb_shm_get_image_reply_t> XcbScreen::shmGetImage(Rect area, std::uint32_t seg,
                                                         std::uint32_t offset) {
    const auto request = own_ ? xcb_shm_get_image_unchecked : xcb_shm_get_image;
    const auto cookie = request(connection_, root_, std::int16_t(area.x), std::int16_t(area.y),
                                std::uint16_t(area.width), std::uint16_t(area.height), kAllPlanes,
                                XCB_IMAGE_FORMAT_Z_PIXMAP, seg, offset);
    xcb_generic_error_t* rawError = nullptr;
    XcbPtr<xcb_shm_get_image_reply_t> reply(
        xcb_shm_get_image_reply(connection_, cookie, &rawError));
    XcbPtr<xcb_generic_error_t> error(rawError);
    if (reply && reply->depth != depth_) reply.reset();
    return reply;
}

// The server writes into the picture's own memory: by Render at any place in it, or
// by a GetImage where the block is whole rows of it.
bool XcbScreen::readIntoPicture(Rect area, PixelView target, const ShmImage& image) {
    const PixelView whole = image.pixels();
    const bool wholeRows = isWholeRowsOf(target, whole);
    if (!render_ && !wholeRows) return readShm(area, target);
    const ShmAttachment* attached = attachedImage(image);
    if (!attached) return readPlain(area, target);
    const std::ptrdiff_t offset = target.bits - whole.bits;
    if (imageTarget_) {
        const unsigned int copy = render_->copy(
            imageTarget_, area, {int(offset % whole.stride), int(offset / whole.stride)});
        return copy && takeQueuedEvents(copy);
    }
    if (wholeRows)
        return readStraight(area, target, *attached, std::size_t(offset) * sizeof(Pixel));
    return readShm(area, target); // Render turned out unable to draw into the picture
}

// Only the pad byte the server leaves is made opaque, in place.
bool XcbScreen::readStraight(Rect area, PixelView target, const ShmAttachment& attached,
                             std::size_t offset) {
    const XcbPtr<xcb_shm_get_image_reply_t> reply =
        shmGetImage(area, attached.seg(), std::uint32_t(offset));
    if (!reply) return false;
    if (reply->size < std::size_t(area.width) * std::size_t(area.height) * sizeof(Pixel))
        throw Failure("the screen read came back short");
    makeOpaque(target);
    return true;
}

bool XcbScreen::readShm(Rect area, PixelView target) {
    const PixelConverter& format = converter();
    const std::size_t bytes = format.stride(area.width) * std::size_t(area.height);
    const ShmAttachment* attached = attachedScratch(bytes);
    if (!attached) return readPlain(area, target);
    const XcbPtr<xcb_shm_get_image_reply_t> reply = shmGetImage(area, attached->seg(), 0);
    if (!reply) return false;
    format.convert(scratch_->bytes(), std::min<std::size_t>(reply->size, scratch_->size()), target);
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
