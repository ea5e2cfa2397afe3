#pragma once

#include "harness/Process.h"
#include "harness/XSession.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::e2e {

// A clipboard manager on a session's display, as a desktop runs one: it copies the
// images of every new owner of the clipboard, takes the clipboard back the moment it
// is left without an owner, and saves it for a program that exits (SAVE_TARGETS).
// Ready once constructed; throws if it cannot start.
class ClipboardManager {
public:
    // Never: SAVE_TARGETS goes unanswered, as with some desktop managers; a program
    // then waits for it at exit until it gives up.
    enum class Saves { OnRequest, Never };
    // `holding`: a PNG file the manager starts out holding, as if a program had copied
    // it and quit.
    explicit ClipboardManager(const XSession& session,
                              const std::optional<std::filesystem::path>& holding = {},
                              Saves saves = Saves::OnRequest);
    ~ClipboardManager();
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    // Whether the manager owns the clipboard now.
    [[nodiscard]] bool holdsClipboard() const;
    // Every change of the clipboard's owner it has seen: "none", "manager", "other".
    [[nodiscard]] std::vector<std::string> ownerChanges() const;
    [[nodiscard]] std::string output() const;

private:
    const XSession& session_;
    std::optional<Process> process_;
    xcb_window_t window_ = 0;
};

} // namespace quorvel::e2e
