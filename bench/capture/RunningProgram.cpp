/*
 * Runs the real program inside the benchmark and pumps its events by hand. start() comes first: it
 * shows the main window and waits for a settled layout; resizeViewTo() changes the size and waits
 * again. Both waits go through pumpUntil() and laidOutAndCaptured(). After that block() gives the
 * geometry that the reference paths work on, while an application-wide event filter counts the
 * view's repaints.
 */
#include "capture/RunningProgram.h"

#include "core/Geometry.h"
#include "platform/Units.h"
#include "platform/qt/QtControls.h"
#include "platform/qt/QtForm.h"
#include "platform/qt/XcbScreen.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <stdexcept>

namespace bench {

namespace {

using namespace std::chrono_literals;

// The cast is to a reference, so a form that is not a QtForm throws std::bad_cast instead of
// yielding null.
QMainWindow& windowOf(platform::Form& form) {
    return dynamic_cast<platform::qt::QtForm&>(form).window();
}

// A nested event loop runs for the whole time, so timers and window events that arrive meanwhile
// are delivered too, not just those already pending.
void pumpFor(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

bool RunningProgram::PaintCounter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        // The view is recognised by widget type and current size, as the filter sees the events of
        // every widget in the application.
        const auto* widget = dynamic_cast<platform::qt::PictureWidget*>(watched);
        const platform::PictureBox& view = owner_.program_.form1.Picture2;
        if (widget && widget->width() == view.Width() && widget->height() == view.Height())
            ++owner_.paints_;
    }
    // False lets the event travel on to its widget; true would swallow the paint.
    return false;
}

RunningProgram::RunningProgram(int& argc, char** argv)
    : engine_(argc, argv), program_(engine_), counter_(*this) {
    qApp->installEventFilter(&counter_);
}

RunningProgram::~RunningProgram() {
    // Done before the members are destroyed, so the windows' teardown no longer passes through the
    // counter.
    qApp->removeEventFilter(&counter_);
}

QMainWindow& RunningProgram::mainWindow() const {
    return windowOf(*program_.form1Window);
}

QMainWindow& RunningProgram::lensWindow() const {
    return windowOf(*program_.form3Window);
}

void RunningProgram::deliverEvents() {
    QCoreApplication::processEvents();
}

// The X server handles one connection's requests in order, so the reply to this small request
// shows that the earlier ones are done. xcb allocates the reply with malloc and leaves freeing it
// to the caller.
void RunningProgram::awaitServer() const {
    xcb_connection_t* c = connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

bool RunningProgram::laidOutAndCaptured() const {
    using namespace core::layout;
    using platform::toInt32;
    const platform::Form& main = *program_.form1Window;
    const platform::PictureBox& view = program_.form1.Picture2;
    const platform::PictureBox& buffer = program_.form1.Picture1;
    for (QMainWindow* w : {&mainWindow(), &lensWindow()})
        if (!w->isVisible() || !w->windowHandle() || !w->windowHandle()->isExposed()) return false;
    // The lens draws its own frame; the main window's comes from the window manager.
    if (mainWindow().frameGeometry() == mainWindow().geometry()) return false;
    // tick() raises refreshFlag to ask for a capture, so 0 means that none is waiting. The sizes
    // are compared with the layout formulas for the window's present size, so a resize that the
    // picture boxes have not yet followed fails here.
    return program_.shared.refreshFlag == 0 && view.Width() == toInt32(viewWidth(main.Width())) &&
           view.Height() == toInt32(viewHeight(main.Height())) &&
           buffer.Width() == toInt32(bufferWidth(main.Width())) &&
           buffer.Height() == toInt32(bufferHeight(main.Height()));
}

// The condition has to hold on two looks a while apart: a frame or a resize that
// arrives late would otherwise change the layout under the benchmark.
void RunningProgram::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    // A look that fails sets the count back to 0, so success takes two in a row and at least 300
    // ms. The bound is checked before each look, so the last one may end a little past it.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int heldFor = 0;
    while (heldFor < 2) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the magnifier did not settle");
        pumpFor(150ms);
        heldFor = done() ? heldFor + 1 : 0;
    }
}

void RunningProgram::start() {
    program_.form1Window->Show();
    pumpUntil([this] { return laidOutAndCaptured(); }, 20s);
}

void RunningProgram::resizeViewTo(int width, int height) {
    QMainWindow& main = mainWindow();
    // QWidget::resize() takes the size without the frame, so the frame's share is subtracted. For
    // a view of 1200x1000 and a frame adding 2 and 30 pixels, the outer size is 1208x1047 and the
    // call is resize(1206, 1017).
    const QSize frame = main.frameGeometry().size() - main.geometry().size();
    // The view is the outer size less 8 pixels across and 47 down.
    main.resize(width + 8 - frame.width(), height + 47 - frame.height());
    pumpUntil(
        [&] {
            // Two pixels either way are accepted, so the view may differ slightly from the
            // request; block() gives the size actually reached.
            const platform::PictureBox& view = program_.form1.Picture2;
            return laidOutAndCaptured() && std::abs(view.Width() - width) <= 2 &&
                   std::abs(view.Height() - height) <= 2;
        },
        20s);
}

// The origin follows the lens window and the sizes follow the picture boxes, so a Block is a
// snapshot: take a new one after either window moves or changes size.
Block RunningProgram::block() const {
    const platform::Form& lens = *program_.form3Window;
    const platform::Point origin =
        core::blockOrigin(lens.Left(), lens.Width(), lens.Top(), lens.Height());
    const platform::PictureBox& buffer = program_.form1.Picture1;
    const platform::PictureBox& view = program_.form1.Picture2;
    return {origin.x, origin.y, buffer.Width(), buffer.Height(), view.Width(), view.Height()};
}

// Reads through the program's own Screen into the buffer's device context, so the figure covers
// the program's read path rather than a bare GetImage.
void RunningProgram::readBlock(const Block& b) {
    platform::Screen& screen = engine_.screen();
    const platform::HWND desktop = screen.GetDesktopWindow();
    platform::ScreenDC dc = screen.GetDC(desktop);
    screen.BitBlt(program_.form1.Picture1.hDC(), 0, 0, b.bufferWidth, b.bufferHeight, dc, b.x, b.y,
                  platform::SRCCOPY);
    screen.ReleaseDC(desktop, dc);
}

bool RunningProgram::usesSharedMemory() {
    // A pointer cast, so another kind of screen gives false instead of throwing.
    const auto* screen = dynamic_cast<platform::qt::XcbScreen*>(&engine_.screen());
    return screen && screen->usesSharedMemory();
}

} // namespace bench
