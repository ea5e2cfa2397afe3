#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform::qt {

// The frame of a fixed tool window, drawn by the program itself: a thin border and a caption
// bar above the client area. Compositing managers cast a drop shadow beyond every frame they
// draw, just where the block beyond the lens's outer corner begins, and none beyond a window
// that draws its own; so the lens frames itself, and its outer rectangle is its own window's.
// A press on the caption hands the drag to the window manager, as its own caption would; where
// no manager takes it, the frame moves the window itself.
class ToolWindowFrame final : public QWidget {
public:
    static constexpr int kBorder = 1;
    static constexpr int kCaption = 14;

    // `buttonHeld` tells whether the pointer's first button is down now, as the server has it.
    ToolWindowFrame(QString caption, QSize client, std::function<bool()> buttonHeld,
                    QWidget* parent);

    [[nodiscard]] QWidget* clientArea() const { return client_; }
    // The outer size around a client area of `client`.
    [[nodiscard]] static QSize outerSize(QSize client);
    // Where the client area starts, from the outer top-left corner.
    [[nodiscard]] static QPoint clientOffset() { return {kBorder, kBorder + kCaption}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString caption_;
    std::function<bool()> buttonHeld_;
    QWidget* client_;
    std::optional<QPoint> held_; // the pointer's place on the window while the frame moves it
};

} // namespace platform::qt
