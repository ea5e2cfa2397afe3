#include "platform/qt/QtControls.h"

#include "platform/Units.h"
#include "platform/qt/HelpViewer.h"
#include "platform/qt/ShmImage.h"

#include <QPaintEvent>
#include <QPainter>

namespace platform::qt {

QRect pixelsOf(const TwipsRect& r) {
    return {toInt32(r.left / kTwipsPerPixel), toInt32(r.top / kTwipsPerPixel),
            toInt32(r.width / kTwipsPerPixel), toInt32(r.height / kTwipsPerPixel)};
}

QtTimer::QtTimer(SleepingTimers& timers, const std::string& form, const TimerDesign& design,
                 QObject* owner)
    : SleepingTimer(timers, form, design.name), timer_(new QTimer(owner)) {
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(design.interval);
}

void QtCommonDialog::ShowHelp() {
    showHelp(HelpFile, unsigned(HelpCommand));
}

void PictureWidget::paintEvent(QPaintEvent* event) {
    const ConstPixelView image = box_.Image();
    // Wraps the persistent image without copying it; drawn at 1:1.
    const QImage frame(reinterpret_cast<const uchar*>(image.bits), image.width, image.height,
                       qsizetype(image.stride * qsizetype(sizeof(Pixel))), QImage::Format_RGB32);
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawImage(dirty.topLeft(), frame, dirty);
}

QtPictureBox::QtPictureBox(const PictureBoxDesign& design, QWidget* parent, FramePacer& frames)
    : PictureBox(design.name, toInt32(design.rect.width / kTwipsPerPixel),
                 toInt32(design.rect.height / kTwipsPerPixel), toPixel(design.backColor),
                 sharedImage),
      widget_(new PictureWidget(parent, *this)), frames_(frames) {
    widget_->setGeometry(pixelsOf(design.rect));
}

void QtPictureBox::raise() {
    widget_->raise();
}

void QtPictureBox::resized() {
    widget_->resize(Width(), Height());
}

// Where frames are paced, a change is painted within a frame of the form's, all at once and
// never while the compositor still takes the last frame in; elsewhere as the toolkit schedules.
void QtPictureBox::changed(Rect area) {
    if (!frames_.paced()) return widget_->update(area.x, area.y, area.width, area.height);
    unpainted_ += QRect(area.x, area.y, area.width, area.height);
    frames_.present([this] {
        if (unpainted_.isEmpty()) return;
        widget_->repaint(unpainted_);
        unpainted_ = QRegion();
    });
}

} // namespace platform::qt
