// The reference for idle cost: a plain Qt Widgets program with the magnifier's
// three timers (two of 1 ms, precise, and one of 100 ms) whose slots do nothing,
// as a program that never lets its timers sleep would run.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt timers"));
    window.setGeometry(700, 700, 120, 80);
    window.show();
    QTimer first;
    QTimer second;
    QTimer slow;
    for (QTimer* t : {&first, &second})
        t->setTimerType(Qt::PreciseTimer);
    first.setInterval(1);
    second.setInterval(1);
    slow.setInterval(100);
    for (QTimer* t : {&first, &second, &slow}) {
        QObject::connect(t, &QTimer::timeout, &window, [] {});
        t->start();
    }
    return QApplication::exec();
}
