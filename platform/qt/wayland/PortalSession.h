#pragma once

#include "platform/Pixels.h"

#include <QDBusUnixFileDescriptor>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

namespace platform::qt::wayland {

// One monitor the desktop shares: its PipeWire node and its place in logical
// pixels (Xwayland's root coordinates).
struct SharedMonitor {
    std::uint32_t node = 0;
    Rect logical;
};

// A ScreenCast session of the desktop portal: asked for at construction
// (CreateSession, SelectSources of every monitor with the cursor hidden, Start,
// OpenPipeWireRemote), closed at destruction. Throws WaylandFailure.
class PortalSession final : public QObject {
    Q_OBJECT
public:
    explicit PortalSession(const std::optional<std::string>& restoreToken);
    ~PortalSession() override;
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    [[nodiscard]] const std::vector<SharedMonitor>& monitors() const { return monitors_; }
    // The token to pass next time, when the desktop gave one.
    [[nodiscard]] const std::optional<std::string>& restoreToken() const { return newToken_; }
    // The PipeWire connection the portal opened for this session.
    [[nodiscard]] const QDBusUnixFileDescriptor& pipeWire() const { return pipeWire_; }
    // True once the desktop has closed the session (the stream's end).
    [[nodiscard]] bool closed() const { return closed_; }

private Q_SLOTS:
    void onResponse(uint code, const QVariantMap& results);
    void onClosed();

private:
    QVariantMap request(const char* method, const QList<QVariant>& args, QVariantMap options,
                        int boundMs);
    void readStreams(const QVariantMap& results);

    QString session_;
    int requests_ = 0;
    std::optional<uint> code_;
    QVariantMap results_;
    std::vector<SharedMonitor> monitors_;
    std::optional<std::string> newToken_;
    QDBusUnixFileDescriptor pipeWire_;
    bool closed_ = false;
    QEventLoop* waiting_ = nullptr; // the wait for an answer, while there is one
};

} // namespace platform::qt::wayland
