// The lens's own frame on the toolkit's offscreen platform, with the machine's own fonts.
#include "platform/qt/ToolWindowFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

int& glyphLoads() {
    static int loads = 0;
    return loads;
}

} // namespace

// Every glyph FreeType loads for the toolkit (to measure or to draw it) is counted on its way
// there. The types are FreeType's as the ABI passes them: a face pointer, two 32-bit integers.
extern "C" int FT_Load_Glyph(void* face, unsigned int glyph, int flags) {
    using Load = int (*)(void*, unsigned int, int);
    static const auto load = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "FT_Load_Glyph"));
    ++glyphLoads();
    return load(face, glyph, flags);
}

namespace {

using platform::qt::ToolWindowFrame;

const QSize kClient{49, 43}; // the lens's client area

// Counts the glyphs loaded from the moment the frame's window is exposed, which paints it on
// the screen; a paint off the screen (into an image) does not count as that.
class OnScreen : public QObject {
public:
    explicit OnScreen(ToolWindowFrame& frame) : window_(frame.windowHandle()) {
        window_->installEventFilter(this);
        frame.installEventFilter(this);
    }
    bool exposed = false;
    bool painted = false;
    int loadsWhenExposed = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && !exposed) {
            exposed = true;
            loadsWhenExposed = glyphLoads();
        } else if (watched != window_ && event->type() == QEvent::Paint && exposed) {
            painted = true;
        }
        return false;
    }

private:
    QObject* window_;
};

// The caption's bold face and its glyphs are made as the event loop starts, so the lens's
// first paint on the screen, which the main window's first paint comes after, makes none.
TEST(ToolWindowFrame, FirstPaintOnTheScreenLoadsNoGlyph) {
    ToolWindowFrame frame(QStringLiteral(" Quorvel"), kClient, [] { return false; }, nullptr);
    frame.resize(ToolWindowFrame::outerSize(kClient));
    frame.show();
    OnScreen screen(frame);
    // what the event loop's first pass runs before it takes in the window's expose
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(screen.exposed);

    QElapsedTimer waited;
    waited.start();
    while (!screen.painted && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(screen.painted);
    EXPECT_EQ(glyphLoads() - screen.loadsWhenExposed, 0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    const QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
