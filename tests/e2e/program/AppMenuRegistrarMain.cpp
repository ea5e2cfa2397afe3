// Stands in for a desktop's global menu bar: owns the registrar's name on the session bus
// that DBUS_SESSION_BUS_ADDRESS names, which is all a toolkit looks for before it moves a
// window's menus out of the window. Prints "ready" once it owns the name.
#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!QDBusConnection::sessionBus().registerService(
            QStringLiteral("com.canonical.AppMenu.Registrar"))) {
        std::fputs("cannot own the registrar's name\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
