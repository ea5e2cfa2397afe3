/*
 * Runs the clipboard manager as a child process and observes it from two sides: the X server's
 * record of selection owners, and the text the child prints. The constructor learns the manager's
 * window from the owner of CLIPBOARD_MANAGER, and later ownership checks compare against that
 * window.
 */
#include "harness/ClipboardManager.h"

#include "harness/Wait.h"
#include "harness/Xcb.h"

#include <sstream>
#include <stdexcept>

namespace quorvel::e2e {

namespace {

xcb_window_t ownerOf(xcb_connection_t* c, const char* selection) {
    const Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, internAtom(c, selection)), nullptr));
    return reply ? reply->owner : XCB_NONE;
}

} // namespace

ClipboardManager::ClipboardManager(const XSession& session,
                                   const std::optional<std::filesystem::path>& holding, Saves saves)
    : session_(session) {
    std::vector<std::string> args{QUORVEL_CLIPBOARD_MANAGER};
    if (holding) args.insert(args.end(), {"--hold", holding->string()});
    if (saves == Saves::Never) args.emplace_back("--never-save");
    process_.emplace(session.launch(args));
    // it takes CLIPBOARD_MANAGER after everything else, the clipboard included
    const bool ready = waitUntil(
        [&] {
            // A dead process also ends the wait, so a failed start is reported at once instead of
            // after kPatience. That exit leaves window_ at XCB_NONE, which is why it is tested
            // again below.
            window_ = ownerOf(session_.connection(), "CLIPBOARD_MANAGER");
            return window_ != XCB_NONE || !process_->running();
        },
        kPatience);
    if (!ready || window_ == XCB_NONE)
        throw std::runtime_error("the clipboard manager did not start: " + output());
}

ClipboardManager::~ClipboardManager() {
    if (process_ && process_->running()) process_->terminate(5s);
}

// An unowned clipboard gives false, because the constructor does not finish with window_ at
// XCB_NONE.
bool ClipboardManager::holdsClipboard() const {
    return ownerOf(session_.connection(), "CLIPBOARD") == window_;
}

std::vector<std::string> ClipboardManager::ownerChanges() const {
    std::vector<std::string> changes;
    std::istringstream lines(process_->stdoutText());
    // The line "owner none" yields "none"; lines without the prefix are skipped.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("owner ", 0) == 0) changes.push_back(line.substr(6));
    return changes;
}

std::string ClipboardManager::output() const {
    return process_ ? process_->stderrText() + process_->stdoutText() : std::string();
}

} // namespace quorvel::e2e
