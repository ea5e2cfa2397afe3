// The reference for start-up and memory: the least a Qt Widgets window with a menu
// bar of two menus costs, placed where the magnifier's main window goes. Its client
// area is one flat colour, so another client can tell when it is on the screen.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.menuBar()->addMenu(QStringLiteral("&Edit"))->addAction(QStringLiteral("&Copy"));
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    auto* client = new QWidget(&window);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, QColor(0x3C, 0x6E, 0x9A));
    client->setPalette(palette);
    client->setAutoFillBackground(true);
    window.setCentralWidget(client);
    window.setGeometry(27, 40, 306, 318);
    window.show();
    return QApplication::exec();
}
