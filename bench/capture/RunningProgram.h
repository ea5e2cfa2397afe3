#pragma once

#include "app/Program.h"
#include "capture/Block.h"
#include "platform/qt/QtEngine.h"

#include <QObject>

#include <chrono>
#include <functional>

class QMainWindow;

namespace bench {

// The magnifier in this process on the current display, built as its main() builds
// it but driven from here: events are delivered only while we pump them, so a
// benchmark can run the capture tick on its own.
class RunningProgram {
public:
    RunningProgram(int& argc, char** argv);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Shows the main window as run() does and pumps events until both windows are on
    // the screen, the layout has followed the frames and the first capture is done.
    void start();
    // Sizes the main window for a view of about width x height and pumps events until
    // Form_Resize has laid out the view and a capture has filled it.
    void resizeViewTo(int width, int height);

    // The capture tick exactly as the watcher and the timer run it.
    void tick() {
        program_.shared.refreshFlag = 1;
        program_.form1.Timer1_Timer();
    }
    // The tick's screen read alone: the block copied into the buffer, as the tick
    // copies it, without the doubling.
    void readBlock(const Block& b);
    // Delivers what is pending: the view's repaint and its flush to the server.
    static void deliverEvents();
    // Waits until the server has handled all the program sent on the toolkit's
    // connection: a repaint's image is drawn by then.
    void awaitServer() const;

    [[nodiscard]] Block block() const;
    [[nodiscard]] bool usesSharedMemory();
    [[nodiscard]] long viewPaints() const { return paints_; }
    // The toolkit's own connection, the one the program's screen reads go through.
    [[nodiscard]] xcb_connection_t* connection() const { return engine_.connection(); }

private:
    class PaintCounter final : public QObject {
    public:
        explicit PaintCounter(RunningProgram& owner) : owner_(owner) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        RunningProgram& owner_;
    };

    [[nodiscard]] QMainWindow& mainWindow() const;
    [[nodiscard]] QMainWindow& lensWindow() const;
    [[nodiscard]] bool laidOutAndCaptured() const;
    void pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound);

    platform::qt::QtEngine engine_;
    app::Program program_;
    PaintCounter counter_;
    long paints_ = 0;
};

} // namespace bench
