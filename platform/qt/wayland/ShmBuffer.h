#pragma once

#include <cstddef>
#include <cstdint>

struct wl_shm;
struct wl_buffer;

namespace platform::qt::wayland {

// A buffer in memory shared with the compositor, which writes a copied region
// into it; mapped for reading as long as it lives. Throws WaylandFailure.
class ShmBuffer {
public:
    ShmBuffer(wl_shm* shm, std::uint32_t format, int width, int height, int stride);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    [[nodiscard]] bool fits(std::uint32_t format, int width, int height, int stride) const {
        return format == format_ && width == width_ && height == height_ && stride == stride_;
    }
    [[nodiscard]] wl_buffer* buffer() const { return buffer_; }
    [[nodiscard]] const std::byte* data() const { return static_cast<const std::byte*>(map_); }

private:
    std::uint32_t format_;
    int width_;
    int height_;
    int stride_;
    std::size_t size_;
    void* map_ = nullptr;
    wl_buffer* buffer_ = nullptr;
};

} // namespace platform::qt::wayland
