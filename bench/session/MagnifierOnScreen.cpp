/*
 * Reads the main window back off the screen and tests whether its view shows, doubled, the root
 * pixels beyond the lens. A successful locate has to come first, because it stores the window and
 * frame ids that the later queries use. Both public tests gather the lens, client and frame boxes
 * and hand them to shows, which reads the client area and lets matchesAt compare it.
 */
#include "session/MagnifierOnScreen.h"

#include "session/Clients.h"
#include "support/Pattern.h"

#include <algorithm>

namespace bench {

namespace {

// The main window's frame, caption and menu bar take 8 pixels of its outer width and
// 47 of its outer height; the rest is the view.
constexpr int kViewWidthLoss = 8;
constexpr int kViewHeightLoss = 47;
constexpr int kLongestMenuBar = 48;
constexpr int kFewestRowsCompared = 16;

} // namespace

MagnifierOnScreen::MagnifierOnScreen(const Connection& c, pid_t pid)
    : c_(c), pid_(pid),
      shm_(c, std::size_t(c.screen().width_in_pixels) * c.screen().height_in_pixels) {}

bool MagnifierOnScreen::locate() {
    if (main_ && lens_) return true;
    const auto found = findClients(c_, pid_, {"Quorvel", " Quorvel"});
    mainSeen_ = mainSeen_ || found[0];
    lensSeen_ = lensSeen_ || found[1];
    if (!found[0] || !found[1]) return false;
    const auto mainFrame = frameOf(c_, *found[0]);
    const auto lensFrame = frameOf(c_, *found[1]);
    if (!mainFrame || !lensFrame) return false;
    // Stored only when both windows and both frames are known, so the early return above cannot be
    // taken with half a set.
    main_ = *found[0];
    lens_ = *found[1];
    mainFrame_ = *mainFrame;
    lensFrame_ = *lensFrame;
    return true;
}

std::optional<Box> MagnifierOnScreen::lensFrame() const {
    return outerBox(c_, lensFrame_);
}

// A frame of 309 by 347 gives 300 columns and 300 rows to compare, fewer if the client area below
// top is smaller; under 16 either way is no match.
bool MagnifierOnScreen::matchesAt(const std::uint32_t* pixels, const Box& client, const Box& frame,
                                  const Box& lensFrame, int top) const {
    // An odd view width leaves its last column to the buffer's rounding; never compared.
    const int width = std::min(client.width, (frame.width - kViewWidthLoss) / 2 * 2);
    const int height = std::min(client.height - top, frame.height - kViewHeightLoss);
    if (width < kFewestRowsCompared || height < kFewestRowsCompared) return false;
    return showsDoubled(c_.screen(), pixels + std::ptrdiff_t(top) * client.width, client.width,
                        lensFrame.right(), lensFrame.bottom(), width, height);
}

bool MagnifierOnScreen::showsBlockBeyond(const Box& lensFrame) {
    const auto client = rootBox(c_, main_);
    const auto frame = outerBox(c_, mainFrame_);
    return client && frame && shows(lensFrame, *client, *frame);
}

bool MagnifierOnScreen::showsBlockBeyondLens() {
    xcb_connection_t* c = c_.get();
    // The four requests are sent before any reply is awaited; waiting after each would cost four
    // round trips.
    const auto lensAsked = xcb_get_geometry(c, lensFrame_);
    const auto clientAsked = xcb_get_geometry(c, main_);
    const auto originAsked = xcb_translate_coordinates(c, main_, c_.root(), 0, 0);
    const auto frameAsked = xcb_get_geometry(c, mainFrame_);
    const Reply<xcb_get_geometry_reply_t> lens(xcb_get_geometry_reply(c, lensAsked, nullptr));
    const Reply<xcb_get_geometry_reply_t> client(xcb_get_geometry_reply(c, clientAsked, nullptr));
    const Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, originAsked, nullptr));
    const Reply<xcb_get_geometry_reply_t> frame(xcb_get_geometry_reply(c, frameAsked, nullptr));
    // Tested only after all four replies are taken, since xcb keeps an unclaimed reply queued.
    if (!lens || !client || !origin || !frame) return false;
    return shows(outerBoxOf(*lens), rootBoxOf(*client, *origin), outerBoxOf(*frame));
}

bool MagnifierOnScreen::shows(const Box& lensFrame, const Box& client, const Box& frame) {
    if (client.x < 0 || client.y < 0) return false;
    const std::uint32_t* pixels = shm_.read(client);
    if (!pixels) return false;
    // Once a row has matched it is the only one tried, so later polls make one comparison instead
    // of up to 49.
    if (viewTop_) return matchesAt(pixels, client, frame, lensFrame, *viewTop_);
    for (int top = 0; top <= kLongestMenuBar; ++top)
        if (matchesAt(pixels, client, frame, lensFrame, top)) {
            viewTop_ = top;
            return true;
        }
    return false;
}

} // namespace bench
