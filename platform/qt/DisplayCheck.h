#pragma once

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::qt {

// Why the program has no DISPLAY to go to, in one line for the user, or nothing when
// one is named. Whether a server answers there is left to the toolkit's own connection
// (see StartWatch), so the display is connected to once.
[[nodiscard]] std::optional<std::string> displayProblem();

// The line for a toolkit that started on something other than an X11 connection: the
// screen can only be read through X11.
[[nodiscard]] std::string notOnX11(const std::string& platformName);

// While it lives, the toolkit's messages are held back. A fatal one, which would abort
// the program (no server on the display, the X11 platform unable to start), ends it
// instead with one line of ours on stderr and exit code 1. Once the toolkit is up the
// held messages go out as they would have, and its messages flow as before.
class StartWatch {
public:
    StartWatch();
    ~StartWatch();
    StartWatch(const StartWatch&) = delete;
    StartWatch& operator=(const StartWatch&) = delete;

private:
    struct Held {
        QtMsgType type;
        QString text;
        std::string file, function, category;
        int line;
    };
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    // The toolkit's handler is a bare function; this is how it finds the watch.
    static StartWatch* watching_;
    QtMessageHandler previous_ = nullptr;
    std::mutex mutex_; // the toolkit may start threads of its own that log
    std::vector<Held> held_;
    bool connectionRefused_ = false;
};

} // namespace platform::qt
