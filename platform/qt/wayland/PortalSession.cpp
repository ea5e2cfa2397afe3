/*
 * Asks the desktop portal over D-Bus for a screen sharing session and collects what a capture
 * needs: the monitors' nodes and places, a restore token and a PipeWire descriptor. The
 * constructor runs the steps in the order the portal demands, each building on the session handle
 * from the first. Most steps answer later by a signal, so request() turns call and signal into one
 * bounded wait, which the slots end through code_, closed_ and waiting_.
 */
#include "platform/qt/wayland/PortalSession.h"

#include "platform/qt/wayland/WaylandFailure.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace platform::qt::wayland {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

constexpr uint kMonitorSources = 1;
constexpr uint kCursorHidden = 1;
constexpr uint kPersistUntilRevoked = 2;
// The user may take their time over the desktop's dialog; the other steps answer
// at once or never.
constexpr int kQuickBoundMs = 15000;
constexpr int kDialogBoundMs = 300000;

QDBusMessage call(const QString& method, const QList<QVariant>& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, method);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, kQuickBoundMs);
}

// Any failure gives an invalid QVariant, which toUInt() turns into 0. The constructor thus reads a
// missing version as no portal and a missing mask as nothing offered.
QVariant portalProperty(const QString& name) {
    QDBusMessage m = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    m.setArguments({kScreenCast, name});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, kQuickBoundMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// The object path the portal gives the request with this token, known before the
// call so the answer cannot slip past.
QString requestPath(const QString& token) {
    // The portal builds the path from the caller's bus name without its colon and with dots made
    // underscores: ":1.42" with token "quorvel3" ends in "/request/1_42/quorvel3".
    QString sender = QDBusConnection::sessionBus().baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

Rect rectOf(const QVariantMap& props) {
    Rect r;
    if (props.contains(QStringLiteral("position"))) {
        // The const matters: QDBusArgument's const overloads read a structure, while the others
        // would begin writing one.
        const auto arg = props.value(QStringLiteral("position")).value<QDBusArgument>();
        arg.beginStructure();
        arg >> r.x >> r.y;
        arg.endStructure();
    }
    if (props.contains(QStringLiteral("size"))) {
        const auto arg = props.value(QStringLiteral("size")).value<QDBusArgument>();
        arg.beginStructure();
        arg >> r.width >> r.height;
        arg.endStructure();
    }
    return r;
}

} // namespace

PortalSession::PortalSession(const std::optional<std::string>& restoreToken) {
    const QVariant version = portalProperty(QStringLiteral("version"));
    if (!version.isValid())
        throw WaylandFailure(Cause::NoPortal, "no org.freedesktop.portal.ScreenCast on the session bus");
    const uint sources = portalProperty(QStringLiteral("AvailableSourceTypes")).toUInt();
    if (!(sources & kMonitorSources))
        throw WaylandFailure(Cause::NoPortal, "the ScreenCast portal offers no monitors");

    QVariantMap created = request("CreateSession", {},
                                  {{QStringLiteral("session_handle_token"), QStringLiteral("quorvel")}},
                                  kQuickBoundMs);
    session_ = created.value(QStringLiteral("session_handle")).toString();
    if (session_.isEmpty()) throw WaylandFailure(Cause::NoPortal, "CreateSession gave no session");
    // Subscribed before the remaining steps, so that a session closed while the user's dialog is
    // open ends that wait at once.
    QDBusConnection::sessionBus().connect(kService, session_,
                                          QStringLiteral("org.freedesktop.portal.Session"),
                                          QStringLiteral("Closed"), this, SLOT(onClosed()));

    QVariantMap select{{QStringLiteral("types"), kMonitorSources},
                       {QStringLiteral("multiple"), true}};
    // The hidden cursor is asked for only when the portal lists it; otherwise the option is left
    // out and the desktop's default holds.
    if (portalProperty(QStringLiteral("AvailableCursorModes")).toUInt() & kCursorHidden)
        select.insert(QStringLiteral("cursor_mode"), kCursorHidden);
    // These options exist from version 4 of the interface on. Persistence is asked for even
    // without an old token, since that is how a first session can get one.
    if (version.toUInt() >= 4) {
        select.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
        if (restoreToken)
            select.insert(QStringLiteral("restore_token"), QString::fromStdString(*restoreToken));
    }
    const QDBusObjectPath session(session_);
    request("SelectSources", {QVariant::fromValue(session)}, select, kQuickBoundMs);
    const QVariantMap started =
        request("Start", {QVariant::fromValue(session), QString()}, {}, kDialogBoundMs);
    readStreams(started);
    const QString token = started.value(QStringLiteral("restore_token")).toString();
    if (!token.isEmpty()) newToken_ = token.toStdString();

    const QDBusMessage remote = call(QStringLiteral("OpenPipeWireRemote"),
                                     {QVariant::fromValue(session), QVariantMap{}});
    if (remote.type() != QDBusMessage::ReplyMessage || remote.arguments().isEmpty())
        throw WaylandFailure(Cause::NoPipeWire,
                             "OpenPipeWireRemote failed: " + remote.errorMessage().toStdString());
    // The member keeps the descriptor open for as long as this session object lives.
    pipeWire_ = remote.arguments().first().value<QDBusUnixFileDescriptor>();
    if (!pipeWire_.isValid()) throw WaylandFailure(Cause::NoPipeWire, "no PipeWire descriptor");
}

PortalSession::~PortalSession() {
    if (session_.isEmpty() || closed_) return;
    QDBusMessage m = QDBusMessage::createMethodCall(
        kService, session_, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"));
    // Bounded to two seconds and its reply ignored, so a desktop that does not answer cannot hold
    // up destruction for long.
    QDBusConnection::sessionBus().call(m, QDBus::Block, 2000);
}

// Calls a portal method that answers through a Request object and waits, with a
// bound, for that answer; a refusal or an error throws.
QVariantMap PortalSession::request(const char* method, const QList<QVariant>& args,
                                   QVariantMap options, int boundMs) {
    // Counting up gives each request its own path: the first is "quorvel1", the next "quorvel2",
    // so a late answer to one step is not taken for another's.
    const QString token = QStringLiteral("quorvel%1").arg(++requests_);
    const QString path = requestPath(token);
    auto bus = QDBusConnection::sessionBus();
    const QString request = QStringLiteral("org.freedesktop.portal.Request");
    bus.connect(kService, path, request, QStringLiteral("Response"), this,
                SLOT(onResponse(uint, QVariantMap)));
    options.insert(QStringLiteral("handle_token"), token);
    QList<QVariant> all = args;
    all.append(options);
    // Cleared before the call, or the 0 left by the step before would pass for this step's answer
    // and skip the wait.
    code_.reset();
    const QDBusMessage reply = call(QString::fromLatin1(method), all);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        bus.disconnect(kService, path, request, QStringLiteral("Response"), this,
                       SLOT(onResponse(uint, QVariantMap)));
        throw WaylandFailure(Cause::NoPortal, std::string(method) + " failed: " +
                                                  reply.errorMessage().toStdString());
    }
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    waiting_ = &loop;
    // Checked first because a quit() before exec() has no effect, and the loop would then sleep
    // until the timer. User input is held back so that a click cannot start something else inside
    // this wait; timers and D-Bus signals still arrive.
    if (!code_ && !closed_) loop.exec(QEventLoop::ExcludeUserInputEvents);
    waiting_ = nullptr;
    bus.disconnect(kService, path, request, QStringLiteral("Response"), this,
                   SLOT(onResponse(uint, QVariantMap)));
    // An answer counts even if the session closed right after it. Without one, closed_ tells a
    // session that ended from a wait that ran out.
    if (!code_)
        throw WaylandFailure(closed_ ? Cause::StreamEnded : Cause::NoPortal,
                             std::string(method) + " got no answer");
    // 1 is the user's "no"; anything else is the desktop failing on its side
    if (*code_ == 1) throw WaylandFailure(Cause::Refused, std::string(method) + " was refused");
    if (*code_ != 0)
        throw WaylandFailure(Cause::NotStarted, std::string(method) + " ended with " +
                                                    std::to_string(*code_));
    return results_;
}

void PortalSession::onResponse(uint code, const QVariantMap& results) {
    code_ = code;
    // Copied, since the reference is good only during the slot, and request() reads it after the
    // loop has ended.
    results_ = results;
    if (waiting_) waiting_->quit();
}

// Nothing sets closed_ back: later requests no longer wait, and the destructor does not close the
// session again.
void PortalSession::onClosed() {
    closed_ = true;
    if (waiting_) waiting_->quit();
}

void PortalSession::readStreams(const QVariantMap& results) {
    const auto streams = results.value(QStringLiteral("streams")).value<QDBusArgument>();
    streams.beginArray();
    while (!streams.atEnd()) {
        uint node = 0;
        QVariantMap props;
        streams.beginStructure();
        // The fields must be taken in the order they were sent, node first, and the properties
        // read even if they turn out empty, to reach the structure's end.
        streams >> node >> props;
        streams.endStructure();
        SharedMonitor m{node, rectOf(props)};
        monitors_.push_back(m);
    }
    streams.endArray();
    // Start can report success and still list no stream, which would leave nothing to capture.
    if (monitors_.empty()) throw WaylandFailure(Cause::NotStarted, "Start shared no monitor");
}

} // namespace platform::qt::wayland
