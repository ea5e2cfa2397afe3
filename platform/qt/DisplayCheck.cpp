/*
 * Words the reasons the program cannot use an X11 display and takes over Qt's messages during
 * startup. StartWatch installs handle as the message handler, which stores ordinary messages in
 * held_ and ends the process on a fatal one. Its destructor puts the earlier handler back and
 * replays what was held, in order.
 */
#include "platform/qt/DisplayCheck.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace platform::qt {

namespace {

std::string displayName() {
    const char* display = std::getenv("DISPLAY");
    return display ? display : "";
}

std::string cannotConnect(const std::string& display) {
    return "X ディスプレイ " + display + " に接続できません (cannot connect to the X display " +
           display + ")";
}

std::string firstLineOf(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0).trimmed().toStdString();
}

// Reached from handle with the watch's mutex held; _Exit runs no destructors or exit handlers, so
// nothing waits on that lock.
[[noreturn]] void endWith(const std::string& line) {
    std::fprintf(stderr, "quorvel: %s\n", line.c_str());
    std::fflush(stderr);
    // Nothing has been built yet that needs tearing down; an abort would only add a core.
    std::_Exit(1);
}

std::string orEmpty(const char* text) {
    return text ? text : "";
}

} // namespace

std::optional<std::string> displayProblem() {
    // displayName turns an unset variable into an empty string, so unset and empty count alike.
    if (displayName().empty())
        return "X ディスプレイが設定されていません (DISPLAY is not set; Quorvel needs an X11 "
               "session)";
    return std::nullopt;
}

std::string notOnX11(const std::string& platformName) {
    return "X11 に接続していません (Quorvel needs an X11 connection; the toolkit runs on \"" +
           platformName + "\")";
}

StartWatch* StartWatch::watching_ = nullptr;

StartWatch::StartWatch() {
    // Set before the handler is installed, since handle dereferences it on the first message.
    watching_ = this;
    previous_ = qInstallMessageHandler(&StartWatch::handle);
}

StartWatch::~StartWatch() {
    // Must precede the replay, or qt_message_output would lead back into handle instead of the
    // earlier handler.
    qInstallMessageHandler(previous_);
    std::vector<Held> held;
    {
        const std::lock_guard lock(mutex_);
        held.swap(held_);
        watching_ = nullptr;
    }
    for (const Held& m : held) {
        // The context only borrows these character pointers, which stay valid because held
        // outlives the call.
        const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(),
                                         m.category.c_str());
        qt_message_output(m.type, context, m.text);
    }
}

void StartWatch::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    StartWatch& watch = *watching_;
    const std::lock_guard lock(watch.mutex_);
    if (type == QtFatalMsg)
        endWith(watch.connectionRefused_
                    ? cannotConnect(displayName())
                    : "X11 で画面を開けません (the X11 platform could not start: " +
                          firstLineOf(text) + ")");
    // The xcb platform says this just before the toolkit gives up on its plugin.
    if (text.startsWith(QLatin1String("could not connect to display")))
        watch.connectionRefused_ = true;
    // The context's strings are copied because they are only lent for this call, and Qt leaves
    // them null where it records no source position.
    watch.held_.push_back({type, text, orEmpty(context.file), orEmpty(context.function),
                           orEmpty(context.category), context.line});
}

} // namespace platform::qt
