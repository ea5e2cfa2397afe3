/*
 * Turns the cause of a failure into the text a user reads, and shows it. Each text is one string:
 * the Japanese part, a blank line, then the English part. The message box gets the whole string,
 * while stderr gets only what follows the last blank line, so a new text needs that separator and
 * must keep blank lines out of its English part.
 */
#include "platform/qt/wayland/WaylandFailure.h"

#include <QMessageBox>
#include <QString>

#include <cstdio>

namespace platform::qt::wayland {

std::string messageFor(Cause cause) {
    switch (cause) {
    case Cause::NoPortal:
        return "画面共有のポータルが見つかりません。xdg-desktop-portal と、デスクトップの"
               "バックエンド (xdg-desktop-portal-gnome、xdg-desktop-portal-kde、"
               "xdg-desktop-portal-wlr のいずれか) をインストールしてください。\n\n"
               "No screen-sharing portal was found. Install xdg-desktop-portal and your "
               "desktop's backend (xdg-desktop-portal-gnome, -kde or -wlr).";
    case Cause::Refused:
        return "画面の共有が許可されませんでした。拡大するには、共有する画面を選んでください。\n\n"
               "Sharing the screen was refused. To magnify, choose a screen to share.";
    case Cause::NotStarted:
        return "デスクトップが画面の共有を始められませんでした。PipeWire (pipewire と "
               "wireplumber) が動いているか確かめてください。\n\n"
               "The desktop could not start sharing the screen. Check that PipeWire "
               "(pipewire and wireplumber) is running.";
    case Cause::NoPipeWire:
        return "PipeWire に接続できません。pipewire をインストールして起動してください。\n\n"
               "Cannot connect to PipeWire. Install and start pipewire.";
    case Cause::StreamEnded:
        return "デスクトップが画面の共有を終了しました。\n\n"
               "The desktop ended the screen sharing.";
    case Cause::BadFormat:
        return "デスクトップが読み取れない形式で画面を送っています。\n\n"
               "The desktop sends the screen in a format that cannot be read.";
    case Cause::NoFrame:
        return "デスクトップから画面が届きません。\n\n"
               "No picture of the screen arrives from the desktop.";
    case Cause::NoModule:
        return "Wayland の画面を読み取る部品 (quorvel-wayland.so) を読み込めません。"
               "Quorvel をインストールし直してください。\n\n"
               "The part of Quorvel that reads the screen of a Wayland desktop "
               "(quorvel-wayland.so) cannot be loaded. Reinstall Quorvel.";
    }
    // Reached only by a value outside the enumerators; the box is then empty and stderr carries
    // just the detail.
    return {};
}

void tell(Cause cause, const std::string& detail) {
    const std::string message = messageFor(cause);
    const auto english = message.rfind("\n\n");
    // Written before the box opens, since the box holds this call until the user closes it. The +
    // 2 steps over the two newlines that rfind found.
    std::fprintf(stderr, "quorvel: %s (%s)\n",
                 english == std::string::npos ? message.c_str() : message.c_str() + english + 2,
                 detail.c_str());
    // Needs a running QApplication. fromStdString reads UTF-8, so the Japanese literals must be
    // compiled as UTF-8.
    QMessageBox::critical(nullptr, QStringLiteral("Quorvel"), QString::fromStdString(message));
}

} // namespace platform::qt::wayland
