#include "platform/qt/QtClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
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

void QtClipboard::Clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboard::SetData(ConstPixelView picture) {
    const QImage image =
        QImage(reinterpret_cast<const uchar*>(picture.bits), picture.width, picture.height,
               qsizetype(picture.stride * qsizetype(sizeof(Pixel))), QImage::Format_RGB32)
            .copy();
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("image/png"), encoded(image, "PNG"));
    data->setData(QStringLiteral("image/bmp"), encoded(image, "BMP"));
    QGuiApplication::clipboard()->setMimeData(data.release()); // the clipboard owns it
}

} // namespace platform::qt
