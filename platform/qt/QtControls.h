#pragma once

#include "platform/Activity.h"
#include "platform/CommonDialog.h"
#include "platform/Controls.h"
#include "platform/Design.h"
#include "platform/PictureBox.h"
#include "platform/SleepingTimers.h"
#include "platform/qt/FramePacer.h"

#include <QImage>
#include <QLabel>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace platform::qt {

// A form's timer on a precise QTimer, which the sleeping rule stops and starts.
class QtTimer final : public SleepingTimer {
public:
    QtTimer(SleepingTimers& timers, const std::string& form, const TimerDesign& design,
            QObject* owner);
    [[nodiscard]] int Interval() const override { return timer_->interval(); }
    QTimer& timer() { return *timer_; }

protected:
    void startNative() override { timer_->start(); }
    void stopNative() override { timer_->stop(); }

private:
    QTimer* timer_; // owned by the form's window
};

class QtMenuItem final : public MenuItem {};

class QtCommonDialog final : public CommonDialog {
public:
    void ShowHelp() override;
};
class QtButton final : public CommandButton {};

class QtLabel final : public Label {
public:
    explicit QtLabel(QLabel* label) : label_(label) {}
    [[nodiscard]] std::string Caption() const override { return label_->text().toStdString(); }

private:
    QLabel* label_;
};

// Shows a picture area's persistent image on screen, 1:1, repainting only what changed.
class PictureWidget final : public QWidget {
public:
    PictureWidget(QWidget* parent, const PictureBox& box) : QWidget(parent), box_(box) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PictureBox& box_;
};

class QtPictureBox final : public PictureBox {
public:
    // Its changes reach the screen as the form's frames (FramePacer).
    QtPictureBox(const PictureBoxDesign& design, QWidget* parent, FramePacer& frames);
    void raise();

protected:
    void resized() override;
    void changed(Rect area) override;

private:
    PictureWidget* widget_; // owned by the client area
    FramePacer& frames_;
    QRegion unpainted_; // changed since the last frame painted it
};

[[nodiscard]] QRect pixelsOf(const TwipsRect& rect);

} // namespace platform::qt
