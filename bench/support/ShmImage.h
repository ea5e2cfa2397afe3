#pragma once

#include "support/Xcb.h"

#include <cstddef>
#include <cstdint>

namespace bench {

// A shared-memory segment the server fills with root pixels: one request per read
// and no copy through the socket, the cheapest way a client can look at the screen.
class ShmImage {
public:
    // On our own connection, or on any other (the toolkit's, to see what sharing it costs).
    ShmImage(const Connection& c, std::size_t maxPixels); // throws std::runtime_error
    ShmImage(xcb_connection_t* c, xcb_window_t root, std::size_t maxPixels);
    ~ShmImage();
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    // The block's pixels, packed rows of `area.width`; nullptr when the server refused.
    [[nodiscard]] const std::uint32_t* read(const Box& area);
    [[nodiscard]] std::size_t capacity() const { return maxPixels_; }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
    std::size_t maxPixels_;
    int id_ = -1;
    void* address_ = nullptr;
    std::uint32_t seg_ = 0;
};

} // namespace bench
