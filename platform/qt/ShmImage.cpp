/*
 * Makes pixel memory that this process and the X server can both map. sharedImage picks an image's
 * storage: a ShmImage, whose view points into a SharedMemory mapping, or plain memory. A
 * ShmAttachment hands such memory to the server by descriptor and holds the segment id it gets on
 * that connection, which works only where takesSharedMemory says so.
 */
#include "platform/qt/ShmImage.h"

#include "platform/Failure.h"
#include "platform/qt/XcbPtr.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace platform::qt {

// A constructor that throws gets no destructor call, so a failure after memfd_create closes the
// descriptor here by hand. Zero bytes end in Failure too, since mmap refuses an empty length.
SharedMemory::SharedMemory(const char* name, std::size_t bytes) : bytes_(bytes) {
    fd_ = memfd_create(name, MFD_CLOEXEC);
    if (fd_ < 0) throw Failure("no shared memory for the screen read");
    if (ftruncate(fd_, off_t(bytes)) == 0) {
        address_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        if (address_ != MAP_FAILED) return;
    }
    address_ = nullptr;
    close(fd_);
    throw Failure("cannot map the screen read's shared memory");
}

SharedMemory::~SharedMemory() {
    if (!address_) return; // moved from
    munmap(address_, bytes_);
    close(fd_);
}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), address_(std::exchange(other.address_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)) {}

ShmAttachment::ShmAttachment(xcb_connection_t* connection, const SharedMemory& memory,
                             Answer answer)
    : connection_(connection) {
    // xcb closes the descriptor it sends; the memory keeps its own
    const int sent = fcntl(memory.descriptor(), F_DUPFD_CLOEXEC, 0);
    if (sent < 0) throw Failure("cannot hand the shared memory to the X server");
    const std::uint32_t seg = xcb_generate_id(connection);
    // No round trip here: seg_ is set before the server has answered, so a true operator bool does
    // not yet mean the attach succeeded.
    if (answer == Answer::AmongEvents) {
        sequence_ = xcb_shm_attach_fd(connection, seg, sent, 0).sequence;
        seg_ = seg;
        return;
    }
    const xcb_void_cookie_t attach = xcb_shm_attach_fd_checked(connection, seg, sent, 0);
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(connection, attach));
    if (error) throw Failure("the X server cannot attach shared memory");
    seg_ = seg;
    sequence_ = attach.sequence;
}

ShmAttachment::~ShmAttachment() {
    if (seg_) xcb_shm_detach(connection_, seg_);
}

ShmAttachment::ShmAttachment(ShmAttachment&& other) noexcept
    : connection_(other.connection_), seg_(std::exchange(other.seg_, 0)),
      sequence_(std::exchange(other.sequence_, 0)) {}

ShmAttachment& ShmAttachment::operator=(ShmAttachment&& other) noexcept {
    if (this != &other) {
        // The old segment is detached while connection_ still names the connection it was attached
        // on.
        if (seg_) xcb_shm_detach(connection_, seg_);
        connection_ = other.connection_;
        seg_ = std::exchange(other.seg_, 0);
        sequence_ = std::exchange(other.sequence_, 0);
    }
    return *this;
}

bool takesSharedMemory(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!ext || !ext->present) return false;
    XcbPtr<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    // Version 1.1 fails, 1.2 and 2.0 pass: the minor number counts only under major version 1.
    if (!version || version->major_version < 1 ||
        (version->major_version == 1 && version->minor_version < 2))
        return false;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address),
                       &length) == 0 &&
           address.ss_family == AF_UNIX;
}

namespace {

std::size_t bytesOf(int width, int height) {
    // Widened before multiplying: 30000 x 30000 x 4 is 3,600,000,000, more than a 32-bit int
    // holds.
    return std::size_t(width) * std::size_t(height) * sizeof(Pixel);
}

} // namespace

ShmImage::ShmImage(int width, int height)
    : memory_(std::make_shared<SharedMemory>("quorvel-picture", bytesOf(width, height))),
      view_{reinterpret_cast<Pixel*>(memory_->bytes()), width, height, width} {}

bool ShmImage::reshape(int width, int height) {
    if (!worthKeeping(bytesOf(width, height), memory_->size())) return false;
    // The move keeps the mapping at its address, so view_.bits stays valid; the old object is left
    // with null bytes and size 0 for whoever still holds it.
    memory_ = std::make_shared<SharedMemory>(std::move(*memory_));
    view_ = {view_.bits, width, height, width};
    return true;
}

std::unique_ptr<ImageStorage> sharedImage(int width, int height) {
    const std::size_t bytes = bytesOf(width, height);
    // At 4 bytes a pixel, 8192 x 8192 is exactly 256 MiB and still shared; one more row goes to
    // plain memory.
    if (width > 0 && height > 0 && bytes <= kMostSharedImageBytes) {
        try {
            return std::make_unique<ShmImage>(width, height);
        } catch (const Failure&) {
            // plain memory is as good for everything but a straight read
        }
    }
    return plainImage(width, height);
}

} // namespace platform::qt
