#pragma once

#include "platform/Screen.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct xcb_connection_t;

namespace platform::qt {

// A shared-memory segment the X server writes screen pixels into. It is private
// to this user (mode 0600) and marked for removal as soon as the server has
// attached it, so it never outlives the program, however the program ends.
class ShmSegment {
public:
    ShmSegment(xcb_connection_t* connection, std::size_t bytes); // throws Failure
    ~ShmSegment();
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    [[nodiscard]] std::uint32_t seg() const { return seg_; }
    [[nodiscard]] const Pixel* pixels() const { return static_cast<const Pixel*>(address_); }
    [[nodiscard]] std::size_t size() const { return bytes_; }

private:
    xcb_connection_t* connection_;
    std::size_t bytes_;
    int id_ = -1;
    void* address_ = nullptr;
    std::uint32_t seg_ = 0;
};

// The screen read straight from the X server's root window: through MIT-SHM into
// one reused segment where the server offers it, else with a plain GetImage. Only
// the part of a block that lies on the screen is asked for (the server refuses
// reads past its edges); the rest reads as black.
class XcbScreen final : public Screen {
public:
    // `screenRect` tells the root window's current size in pixels.
    XcbScreen(xcb_connection_t* connection, std::uint32_t root, std::function<Rect()> screenRect);
    ~XcbScreen() override;

    HWND GetDesktopWindow() override { return root_; }
    [[nodiscard]] bool usesSharedMemory() const { return shmUsable_; }

protected:
    HDC acquire(HWND window) override;
    void release(HWND window, HDC dc) override;
    void read(Rect area, PixelView target) override;

private:
    void readShm(Rect area, PixelView target);
    void readPlain(Rect area, PixelView target);
    ShmSegment& segmentFor(std::size_t bytes);

    xcb_connection_t* connection_;
    std::uint32_t root_;
    std::function<Rect()> screenRect_;
    bool shmUsable_ = false;
    std::unique_ptr<ShmSegment> segment_;
};

} // namespace platform::qt
