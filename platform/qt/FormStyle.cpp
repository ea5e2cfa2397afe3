/*
 * Puts off making the menu bar's extension icons until they are needed. standardIcon returns a
 * QIcon around a DeferredIcon that holds only a function; the engine's paint, pixmap and size
 * calls all go through icon(), which runs that function once and keeps the result. Other icons
 * come straight from QProxyStyle.
 */
#include "platform/qt/FormStyle.h"

#include <QIconEngine>
#include <QPainter>

#include <functional>
#include <optional>

namespace platform::qt {

namespace {

// An icon made by `make` the first time anything asks it for pixels or sizes.
class DeferredIcon final : public QIconEngine {
public:
    explicit DeferredIcon(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Copies made_ along with make_: a clone taken before the first use makes its own icon later,
    // one taken afterwards starts with the finished icon. The caller owns the new engine.
    [[nodiscard]] QIconEngine* clone() const override { return new DeferredIcon(*this); }

private:
    QIcon& icon() {
        if (!made_) made_ = make_();
        return *made_;
    }

    std::function<QIcon()> make_;
    std::optional<QIcon> made_;
};

} // namespace

// The deferred call goes to the base style, as asking this one again would only return another
// deferred icon. It captures a bare pointer, so the base style has to exist still when the icon is
// first used.
QIcon FormStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                              const QWidget* widget) const {
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The widget and the option are the caller's for this call only; the icon outlives them.
    return QIcon(new DeferredIcon(
        [style = baseStyle(), icon] { return style->standardIcon(icon, nullptr, nullptr); }));
}

} // namespace platform::qt
