#include "platform/qt/FirstPaint.h"

#include <QImage>
#include <QWidget>

namespace platform::qt {

void drawOffScreen(QWidget& widget) {
    if (widget.size().isEmpty()) return;
    QImage scratch(widget.size(), QImage::Format_ARGB32_Premultiplied);
    widget.render(&scratch, QPoint(), QRegion(), QWidget::RenderFlags()); // it alone, as it paints
}

} // namespace platform::qt
