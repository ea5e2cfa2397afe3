#include "platform/qt/ToolWindowFrame.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <utility>

namespace platform::qt {

namespace {

constexpr int kCaptionFontPixels = 11; // fixed in pixels, as the window's sizes are
const QColor kBorderColor{0x40, 0x40, 0x40};

} // namespace

ToolWindowFrame::ToolWindowFrame(QString caption, QSize client, std::function<bool()> buttonHeld,
                                 QWidget* parent)
    : QWidget(parent), caption_(std::move(caption)), buttonHeld_(std::move(buttonHeld)),
      client_(new QWidget(this)) {
    client_->setGeometry(QRect(clientOffset(), client));
    QFont font = this->font();
    font.setPixelSize(kCaptionFontPixels);
    font.setBold(true);
    setFont(font);
}

QSize ToolWindowFrame::outerSize(QSize client) {
    return client + QSize(2 * kBorder, 2 * kBorder + kCaption);
}

void ToolWindowFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBorderColor);
    const QRect caption(kBorder, kBorder, width() - 2 * kBorder, kCaption);
    painter.fillRect(caption, palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    const QString text = QFontMetrics(font()).elidedText(caption_, Qt::ElideRight, caption.width());
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// Only the caption and the border move the window: the client area takes no input of its own.
// The manager takes over a drag only while the button is held; a press read after the button is
// up (the program was busy) is followed by the drag's queued motion, which the frame replays.
void ToolWindowFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton ||
        client_->geometry().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    QWindow* native = window()->windowHandle();
    if (native && buttonHeld_() && native->startSystemMove()) return;
    held_ = event->globalPosition().toPoint() - window()->pos();
}

void ToolWindowFrame::mouseMoveEvent(QMouseEvent* event) {
    if (held_) window()->move(event->globalPosition().toPoint() - *held_);
}

void ToolWindowFrame::mouseReleaseEvent(QMouseEvent*) {
    held_.reset();
}

} // namespace platform::qt
