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
    main_ = *found[0];
    lens_ = *found[1];
    mainFrame_ = *mainFrame;
    lensFrame_ = *lensFrame;
    return true;
}

std::optional<Box> MagnifierOnScreen::lensFrame() const {
    return outerBox(c_, lensFrame_);
}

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
    if (!client || !frame || client->x < 0 || client->y < 0) return false;
    const std::uint32_t* pixels = shm_.read(*client);
    if (!pixels) return false;
    if (viewTop_) return matchesAt(pixels, *client, *frame, lensFrame, *viewTop_);
    for (int top = 0; top <= kLongestMenuBar; ++top)
        if (matchesAt(pixels, *client, *frame, lensFrame, top)) {
            viewTop_ = top;
            return true;
        }
    return false;
}

} // namespace bench
