/*
 * Reads a block of the screen in three ways and leaves it doubled in a view: through shared
 * memory, through a plain GetImage and through Qt's grabWindow. The two xcb paths share
 * doubleInto(), which takes the pixels as 32-bit values in rows without padding, and throw when a
 * read fails.
 */
#include "capture/References.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace bench {

void doubleInto(const std::uint32_t* source, int sourceWidth, int sourceHeight, std::uint32_t* view,
                int viewWidth, int viewHeight) {
    // View pixels beyond the doubled source keep their old contents; nothing clears them.
    const int rows = std::min(viewHeight, 2 * sourceHeight);
    const int columns = std::min(viewWidth, 2 * sourceWidth);
    for (int j = 0; j < rows; ++j) {
        // Halving j repeats each source row: view rows 6 and 7 both come from source row 3.
        const std::uint32_t* from = source + std::ptrdiff_t(j / 2) * sourceWidth;
        std::uint32_t* to = view + std::ptrdiff_t(j) * viewWidth;
        for (int k = 0; k < columns / 2; ++k) {
            to[2 * k] = from[k];
            to[2 * k + 1] = from[k];
        }
        // An odd width leaves a last pixel without a partner: with 5 columns the loop fills 0 to 3
        // and this sets column 4 from source pixel 2.
        if (columns % 2 != 0) to[columns - 1] = from[columns / 2];
    }
}

namespace {

// Repeated runs at one size find the vector already fitted, so the allocation is not part of their
// cost.
void fitView(std::vector<std::uint32_t>& view, const Block& b) {
    view.resize(std::size_t(b.viewWidth) * std::size_t(b.viewHeight));
}

} // namespace

FloorPath::FloorPath(const Connection& c) : FloorPath(c.get(), c.screen()) {}

FloorPath::FloorPath(xcb_connection_t* c, const xcb_screen_t& screen)
    : shm_(c, screen.root, std::size_t(screen.width_in_pixels) * screen.height_in_pixels) {}

void FloorPath::run(const Block& b) {
    fitView(view_, b);
    const std::uint32_t* pixels = shm_.read({b.x, b.y, b.bufferWidth, b.bufferHeight});
    if (!pixels) throw std::runtime_error("shared-memory GetImage failed");
    doubleInto(pixels, b.bufferWidth, b.bufferHeight, view_.data(), b.viewWidth, b.viewHeight);
}

void FloorPath::read(const Block& b) {
    if (!shm_.read({b.x, b.y, b.bufferWidth, b.bufferHeight}))
        throw std::runtime_error("shared-memory GetImage failed");
}

void PlainPath::run(const Block& b) {
    fitView(view_, b);
    const auto cookie = xcb_get_image(
        c_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, c_.root(), std::int16_t(b.x), std::int16_t(b.y),
        std::uint16_t(b.bufferWidth), std::uint16_t(b.bufferHeight), ~0u);
    const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c_.get(), cookie, nullptr));
    if (!reply) throw std::runtime_error("GetImage failed");
    // The pixels lie inside the reply's own memory, so `reply` has to live until the doubling is
    // done.
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
    doubleInto(pixels, b.bufferWidth, b.bufferHeight, view_.data(), b.viewWidth, b.viewHeight);
}

void GrabPath::run(const Block& b) {
    // A new image is made only when the size changes; otherwise the last run's is painted over.
    if (view_.width() != b.viewWidth || view_.height() != b.viewHeight)
        view_ = QImage(b.viewWidth, b.viewHeight, QImage::Format_RGB32);
    const QPixmap grabbed =
        QGuiApplication::primaryScreen()->grabWindow(0, b.x, b.y, b.bufferWidth, b.bufferHeight);
    QPainter painter(&view_);
    painter.drawImage(QRect(0, 0, 2 * b.bufferWidth, 2 * b.bufferHeight), grabbed.toImage());
}

} // namespace bench
