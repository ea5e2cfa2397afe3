/*
 * Shares a block of memory with the compositor through an anonymous file, so that its writes show
 * up here without a further copy. The constructor checks the size, makes and maps the file, and
 * only then creates Wayland objects, so its own throws leave none behind. The destructor gives
 * back the buffer and the mapping.
 */
#include "platform/qt/wayland/ShmBuffer.h"

#include "platform/qt/wayland/WaylandFailure.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

namespace platform::qt::wayland {

namespace {

// The file behind the memory, closed once the compositor holds its own handle.
struct MemoryFile {
    int fd;
    explicit MemoryFile(std::size_t size) : fd(memfd_create("quorvel-screen", MFD_CLOEXEC)) {
        if (fd < 0 || ftruncate(fd, off_t(size)) != 0) {
            // The destructor does not run when the constructor throws, so the descriptor is closed
            // here.
            if (fd >= 0) close(fd);
            throw WaylandFailure(Cause::NoFrame, "no shared memory for a screen copy");
        }
    }
    ~MemoryFile() { close(fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
};

} // namespace

ShmBuffer::ShmBuffer(wl_shm* shm, std::uint32_t format, int width, int height, int stride)
    : format_(format), width_(width), height_(height), stride_(stride),
      size_(std::size_t(stride) * std::size_t(height)) {
    // The protocol carries the pool's size as a signed 32-bit number, hence the upper limit.
    if (width <= 0 || height <= 0 || stride < width || size_ > std::size_t(INT32_MAX))
        throw WaylandFailure(Cause::BadFormat, "the compositor asked for a buffer of no sensible size");
    const MemoryFile file(size_);
    map_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, file.fd, 0);
    if (map_ == MAP_FAILED) {
        map_ = nullptr;
        throw WaylandFailure(Cause::NoFrame, "shared memory for a screen copy cannot be mapped");
    }
    // The request takes its own duplicate of the descriptor, so `file` may close on return.
    wl_shm_pool* pool = wl_shm_create_pool(shm, file.fd, std::int32_t(size_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    wl_shm_pool_destroy(pool); // the buffer keeps the pool's memory
}

ShmBuffer::~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (map_) munmap(map_, size_);
}

} // namespace platform::qt::wayland
