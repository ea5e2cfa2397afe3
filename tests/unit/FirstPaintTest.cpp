// Windows drawn off the screen before their first paint, on the toolkit's offscreen platform with
// the machine's own fonts.
#include "platform/Design.h"
#include "platform/qt/FirstPaint.h"
#include "platform/qt/Resources.h"
#include "platform/qt/ToolWindowFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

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

// The glyphs loaded from the moment a window is exposed, which paints it on the screen, until
// the first paint of `drawn` on it.
class OnScreen : public QObject {
public:
    OnScreen(QWidget& window, QWidget& drawn) : window_(window.windowHandle()) {
        window_->installEventFilter(this);
        drawn.installEventFilter(this);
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

struct Window {
    std::unique_ptr<QMainWindow> window;
    QWidget* drawsText; // the widget whose text the window's first paint draws
};

struct WindowCase {
    std::string name;
    std::function<Window()> make;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

// The lens: its own frame with an 11-pixel bold caption, which nothing else is drawn in.
Window lens() {
    auto window = std::make_unique<QMainWindow>();
    window->setAttribute(Qt::WA_TranslucentBackground);
    const QSize client{49, 43};
    auto* frame = new ToolWindowFrame(QStringLiteral(" Quorvel"), client, [] { return false; },
                                      window.get());
    window->setCentralWidget(frame);
    window->resize(ToolWindowFrame::outerSize(client));
    return {std::move(window), frame};
}

// The main window: the menu bar's Japanese captions.
Window mainWindow() {
    auto window = std::make_unique<QMainWindow>();
    auto* bar = new QMenuBar(window.get());
    for (const char* caption : {"編集(&E)", "ヘルプ(&H)"})
        bar->addMenu(QString::fromUtf8(caption));
    window->setMenuBar(bar);
    window->setCentralWidget(new QWidget(window.get()));
    window->resize(306, 317);
    return {std::move(window), bar};
}

const WindowCase kWindows[] = {{"Lens", lens}, {"MainWindow", mainWindow}};

class DrawnOffScreen : public testing::TestWithParam<WindowCase> {};

// Its text drawn off the screen while the program waits for the manager, the window's first
// paint on the screen, which the view's first picture waits behind, loads no glyph.
TEST_P(DrawnOffScreen, FirstPaintOnTheScreenLoadsNoGlyph) {
    const Window w = GetParam().make();
    w.window->show();
    OnScreen screen(*w.window, *w.drawsText);
    platform::qt::drawOffScreen(*w.drawsText);
    ASSERT_FALSE(screen.exposed);

    QElapsedTimer waited;
    waited.start();
    while (!screen.painted && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(screen.painted);
    EXPECT_EQ(glyphLoads() - screen.loadsWhenExposed, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, DrawnOffScreen, testing::ValuesIn(kWindows),
                         [](const auto& named) { return named.param.name; });

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    const QApplication app(argc, argv);
    QApplication::setFont(platform::qt::fontOf({"IPAPGothic", 9, false}));
    return RUN_ALL_TESTS();
}
