/*
 * Reads blocks of the root window through a System V segment shared with the X server. The
 * constructor creates the segment, maps it here and has the server attach it; read() then asks for
 * one block at a time, which lands at the segment's start.
 */
#include "support/ShmImage.h"

#include <xcb/shm.h>

#include <stdexcept>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace bench {

ShmImage::ShmImage(const Connection& c, std::size_t maxPixels)
    : ShmImage(c.get(), c.root(), maxPixels) {}

ShmImage::ShmImage(xcb_connection_t* c, xcb_window_t root, std::size_t maxPixels)
    : c_(c), root_(root), maxPixels_(maxPixels) {
    // Four bytes a pixel, the size read() relies on when it checks an area against maxPixels_.
    id_ = shmget(IPC_PRIVATE, maxPixels * 4, IPC_CREAT | 0600);
    if (id_ < 0) throw std::runtime_error("shmget failed");
    address_ = shmat(id_, nullptr, 0);
    if (address_ == reinterpret_cast<void*>(-1)) {
        address_ = nullptr;
        shmctl(id_, IPC_RMID, nullptr);
        throw std::runtime_error("shmat failed");
    }
    seg_ = xcb_generate_id(c);
    const Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_shm_attach_checked(c, seg_, std::uint32_t(id_), 0)));
    // Marked for removal only once the server holds it, so a crash leaks nothing.
    shmctl(id_, IPC_RMID, nullptr);
    // The destructor does not run when a constructor throws, so the mapping is undone here.
    if (error) {
        shmdt(address_);
        throw std::runtime_error("the X server cannot attach shared memory");
    }
}

ShmImage::~ShmImage() {
    xcb_shm_detach(c_, seg_);
    xcb_flush(c_);
    shmdt(address_);
}

const std::uint32_t* ShmImage::read(const Box& area) {
    // Checked before the casts to 16 bits below, and so that the server never writes past the
    // segment.
    if (area.width <= 0 || area.height <= 0 ||
        std::size_t(area.width) * std::size_t(area.height) > maxPixels_)
        return nullptr;
    // Unchecked: a refused read still ends the wait, and xcb keeps no record for it.
    const auto cookie = xcb_shm_get_image_unchecked(
        c_, root_, std::int16_t(area.x), std::int16_t(area.y), std::uint16_t(area.width),
        std::uint16_t(area.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg_, 0);
    xcb_generic_error_t* rawError = nullptr;
    const Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(c_, cookie, &rawError));
    const Reply<xcb_generic_error_t> error(rawError);
    if (!reply) return nullptr;
    // The reply has come, so the pixels are in place; they last until the next read() overwrites
    // them or this object is destroyed.
    return static_cast<const std::uint32_t*>(address_);
}

} // namespace bench
