#pragma once

#include "platform/Screen.h"
#include "platform/qt/ShmImage.h"
#include "platform/qt/XcbPixelFormat.h"
#include "platform/qt/XcbPtr.h"
#include "platform/qt/XcbRender.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct xcb_connection_t;
struct xcb_shm_get_image_reply_t;

namespace platform::qt {

// The screen read straight from the X server's root window: through MIT-SHM where
// the server offers it, else with a plain GetImage, in whatever pixel format the
// screen has. On a screen whose pixels are the buffer's own (32-bit 0x??RRGGBB) a read
// into a picture area's shared image (ShmImage) is written there by the server itself:
// opaque, by the Render extension (RenderCopy), where the server has it; else, for
// whole rows of the image, by a GetImage, the pad byte made opaque after it. Any other
// read goes through one reused memory of the reader's own and is converted from there.
//
// Only the part of a block that lies on the screen is asked for (the server refuses
// reads past its edges); the rest reads as black. The screen's size is asked for again
// whenever a block reaches past the size last known (the screen may have grown) and
// when a read is refused (it may have shrunk), so a resize at run time is followed.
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
    void readInto(Rect area, ImageStorage& image, Rect into) override;

private:
    enum class Path { Preferred, Plain };
    // Where a read lands: `target`, which lies in `image` when that is shared.
    struct Destination {
        PixelView target;
        ShmImage* image = nullptr;
    };
    void readRetrying(Rect area, Destination to);
    void askScreenSize();
    bool readOnScreenPart(Rect area, Destination to, Path path);
    bool readIntoPicture(Rect area, PixelView target, const ShmImage& image);
    bool readStraight(Rect area, PixelView target, const ShmAttachment& attached,
                      std::size_t offset);
    bool readShm(Rect area, PixelView target);
    bool readPlain(Rect area, PixelView target);
    XcbPtr<xcb_shm_get_image_reply_t> shmGetImage(Rect area, std::uint32_t seg,
                                                  std::uint32_t offset);
    const PixelConverter& converter();
    const ShmAttachment* attachedScratch(std::size_t bytes);
    const ShmAttachment* attachedImage(const ShmImage& image);
    void forgetImage();
    bool refusedPictureSetup(unsigned int request);
    bool takeQueuedEvents(unsigned int copy);

    XcbConnection own_; // before the segment, which detaches through it
    xcb_connection_t* connection_;
    std::uint32_t root_;
    Rect screen_;
    bool shmUsable_ = false;
    // The reader's own memory, for reads that cannot land in a picture straight.
    std::unique_ptr<SharedMemory> scratch_;
    ShmAttachment scratchAttached_;
    std::unique_ptr<RenderCopy> render_; // none where the server cannot
    // The one picture image the server holds, let go of once that image is gone.
    std::weak_ptr<const SharedMemory> image_;
    ShmAttachment imageAttached_;
    RenderCopy::Target imageTarget_; // the image as Render draws into it
    int depth_ = 0;
    std::uint32_t visual_ = 0;
    std::optional<PixelConverter> converter_;
    bool formatReported_ = false;
};

} // namespace platform::qt
