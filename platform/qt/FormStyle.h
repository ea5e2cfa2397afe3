#pragma once

#include <QProxyStyle>

namespace platform::qt {

// The toolkit's style, but for the icon of the menu bar's extension button (shown only where
// the menus do not fit), which is made when first drawn: the style reads that icon from an image
// whose format the toolkit finds by loading and asking every image plugin installed, and every
// menu bar asks for it as it is made.
class FormStyle final : public QProxyStyle {
public:
    [[nodiscard]] QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                                     const QWidget* widget) const override;
};

} // namespace platform::qt
