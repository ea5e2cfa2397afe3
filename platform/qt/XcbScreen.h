#pragma once

#include "platform/Screen.h"
#include "platform/qt/XcbPixelFormat.h"
#include "platform/qt/XcbPtr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
    [[nodiscard]] const std::uint8_t* bytes() const {
        return static_cast<const std::uint8_t*>(address_);
    }
    [[nodiscard]] std::size_t size() const { return bytes_; }

private:
    xcb_connection_t* connection_;
    std::size_t bytes_;
    int id_ = -1;
    void* address_ = nullptr;
    std::uint32_t seg_ = 0;
};

// The screen read straight from the X server's root window: through MIT-SHM into
// one reused segment where the server offers it, else with a plain GetImage, in
// whatever pixel format the screen has. Only the part of a block that lies on the
// screen is asked for (the server refuses reads past its edges); the rest reads
// as black. The screen's size is asked for again whenever a block reaches past the
// size last known (the screen may have grown) and when a read is refused (it may
// have shrunk), so a resize at run time is followed.
//
// It reads on a connection of its own to `displayName`, so a reply never waits
// behind the toolkit's event traffic; where that connection cannot be made it
// reads on the toolkit's `shared` one.
class XcbScreen final : public Screen {
public:
    XcbScreen(xcb_connection_t* shared, std::uint32_t root, const std::string& displayName = {});
    ~XcbScreen() override;

    HWND GetDesktopWindow() override { return root_; }
    // False once the server has refused to share memory at all; a single refused
    // read does not count.
    [[nodiscard]] bool usesSharedMemory() const { return shmUsable_; }
    [[nodiscard]] Rect screenRect() const { return screen_; }

protected:
    HDC acquire(HWND window) override;
    void release(HWND window, HDC dc) override;
    void read(Rect area, PixelView target) override;

private:
    enum class Path { Preferred, Plain };
    void askScreenSize();
    bool readOnScreenPart(Rect area, PixelView target, Path path);
    bool readShm(Rect area, PixelView target);
    bool readPlain(Rect area, PixelView target);
    const PixelConverter& converter();
    ShmSegment* segmentFor(std::size_t bytes);
    void dropQueuedEvents();

    XcbConnection own_; // before the segment, which detaches through it
    xcb_connection_t* connection_;
    std::uint32_t root_;
    Rect screen_;
    bool shmUsable_ = false;
    std::unique_ptr<ShmSegment> segment_;
    int depth_ = 0;
    std::uint32_t visual_ = 0;
    std::optional<PixelConverter> converter_;
    bool formatReported_ = false;
};

} // namespace platform::qt
