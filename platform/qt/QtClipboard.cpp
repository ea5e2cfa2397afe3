#include "platform/qt/QtClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QMimeData>

namespace platform::qt {

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

// QClipboard::clear() would give the clipboard to nobody, and a manager would take
// it back before the SetData that follows; so the clear waits until the event is over.
void QtClipboard::Clear() {
    if (clearPending_) return;
    clearPending_ = true;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            if (clearPending_) take(std::make_unique<QMimeData>());
        },
        Qt::QueuedConnection);
}

void QtClipboard::SetData(ConstPixelView picture) {
    auto data = std::make_unique<QMimeData>();
    if (!isEmpty(picture)) {
        const QImage image =
            QImage(reinterpret_cast<const uchar*>(picture.bits), picture.width, picture.height,
                   qsizetype(picture.stride * qsizetype(sizeof(Pixel))), QImage::Format_RGB32)
                .copy();
        data->setData(QStringLiteral("image/png"), encoded(image, "PNG"));
        data->setData(QStringLiteral("image/bmp"), encoded(image, "BMP"));
    }
    take(std::move(data));
}

// Replaces what the clipboard held in one claim, stamped with the time of the event.
void QtClipboard::take(std::unique_ptr<QMimeData> data) {
    clearPending_ = false;
    QGuiApplication::clipboard()->setMimeData(data.release()); // the clipboard owns it
}

} // namespace platform::qt
