// The portal conversation against a portal of the test's own on a private bus:
// what the program asks for, what it keeps, and how each answer the desktop can
// give ends.

#include "platform/qt/wayland/PortalSession.h"
#include "platform/qt/wayland/WaylandFailure.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <functional>
#include <memory>
#include <optional>

using namespace platform::qt::wayland;

namespace {

// Travels as one D-Bus structure of two int32 values, the shape in which a stream's position and
// size are sent.
struct IntPair {
    int a = 0;
    int b = 0;
};

// The structure calls bracket the two numbers into a single value. Without them they would go out
// as two separate integers, and the receiver could not read a pair.
QDBusArgument& operator<<(QDBusArgument& arg, const IntPair& p) {
    arg.beginStructure();
    arg << p.a << p.b;
    arg.endStructure();
    return arg;
}
// The portal here only sends pairs, but qDBusRegisterMetaType needs an operator in each direction.
const QDBusArgument& operator>>(const QDBusArgument& arg, IntPair& p) {
    arg.beginStructure();
    arg >> p.a >> p.b;
    arg.endStructure();
    return arg;
}

// One stream of Start's answer: its node and its place.
struct PortalStream {
    uint node = 0;
    platform::Rect place;
};

// Writes the node and then a string-to-variant map. For the place {-1024, -200, 1024, 768} the map
// holds position (-1024, -200) and size (1024, 768); the pairs must be registered types before
// this runs, or they cannot be marshalled inside a variant.
QDBusArgument& operator<<(QDBusArgument& arg, const PortalStream& s) {
    arg.beginStructure();
    QVariantMap props{
        {QStringLiteral("position"), QVariant::fromValue(IntPair{s.place.x, s.place.y})},
        {QStringLiteral("size"), QVariant::fromValue(IntPair{s.place.width, s.place.height})},
        {QStringLiteral("source_type"), 1u}};
    arg << s.node << props;
    arg.endStructure();
    return arg;
}
// Takes the map off the argument to reach the end of the structure, but keeps only the node; place
// stays as it was.
const QDBusArgument& operator>>(const QDBusArgument& arg, PortalStream& s) {
    arg.beginStructure();
    QVariantMap props;
    arg >> s.node >> props;
    arg.endStructure();
    return arg;
}

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope; that is why the unnamed
// namespace closes before it and opens again after.
Q_DECLARE_METATYPE(IntPair)
Q_DECLARE_METATYPE(PortalStream)

namespace {

const QString kDesktop = QStringLiteral("/org/freedesktop/portal/desktop");

// What the test portal answers, and what it was asked.
struct Script {
    // The response code of Start alone. The other requests are answered with 0, so a session gets
    // as far as Start before this takes effect.
    uint startCode = 0;
    QList<PortalStream> streams{{37, {0, 0, 1280, 720}}};
    QString newToken = QStringLiteral("0f9a3c4e-1111-4222-8333-944455556666");
    // When false, property reads and ScreenCast calls alike go unhandled, as if the desktop had no
    // such interface.
    bool screenCast = true;
    // filled in as the program asks
    QVariantMap selectOptions;
    // Set by the portal's thread while the test's thread waits or looks, so this and the other
    // fields are touched only under the lock.
    bool closed = false;
    int opened = 0;
};

// Answers calls on the desktop path and on the paths below it, in the thread that owns the
// connection. It holds references only, so the script and the lock must outlive it.
class TestPortal final : public QDBusVirtualObject {
public:
    TestPortal(Script& script, std::mutex& lock) : script_(script), lock_(lock) {}
    QString introspect(const QString&) const override { return {}; }

    // Returning true means a reply has been sent; false leaves it to Qt to answer with an error.
    // The lock is held for the whole call, so a test sees a message's effects completely or not at
    // all.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
        std::lock_guard guard(lock_);
        // property runs under the lock taken above and must not take it again, since std::mutex is
        // not recursive.
        if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties")) return property(m, bus);
        // The member name is not looked at: a call on the session interface counts as closing it.
        // The flag is set before the reply goes out, so a caller that waited for the reply finds
        // it set.
        if (m.interface() == QLatin1String("org.freedesktop.portal.Session")) {
            script_.closed = true;
            bus.send(m.createReply());
            return true;
        }
        if (m.interface() != QLatin1String("org.freedesktop.portal.ScreenCast") || !script_.screenCast)
            return false;
        const QString method = m.member();
        // Handled before the options are read, because this method answers directly with a
        // descriptor and has no request object or Response signal.
        if (method == QLatin1String("OpenPipeWireRemote")) {
            ++script_.opened;
            // Gives the program a real descriptor to own, with no PipeWire behind it.
            // QDBusUnixFileDescriptor duplicates what it is given, so the local one is closed here
            // once the reply is sent.
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            bus.send(m.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fd))));
            ::close(fd);
            return true;
        }
        // The options are the last argument of each remaining method, whatever comes before them.
        // They arrive still marshalled, hence the cast.
        const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().last());
        const QString token = options.value(QStringLiteral("handle_token")).toString();
        // Builds the request path from the caller's unique name and its own token: ":1.42" with
        // token "t1" gives /org/freedesktop/portal/desktop/request/1_42/t1. The caller can work
        // out the same path beforehand and listen there before it asks.
        QString sender = m.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString request = kDesktop + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
        // The handle goes out before the Response signal below, so the caller gets its reply first
        // and the outcome second.
        bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        uint code = 0;
        QVariantMap results;
        if (method == QLatin1String("CreateSession")) {
            // The handle lies under the desktop path, so a later call to close the session reaches
            // this same object through the SubPath registration.
            results.insert(QStringLiteral("session_handle"),
                           QString(kDesktop + QStringLiteral("/session/") + sender +
                                   QStringLiteral("/quorvel")));
        } else if (method == QLatin1String("SelectSources")) {
            script_.selectOptions = options;
        } else if (method == QLatin1String("Start")) {
            // The streams and the token are sent even with a code other than 0, so a program that
            // ignored the code would find a seemingly good answer and fail the refusal cases.
            code = script_.startCode;
            results.insert(QStringLiteral("streams"), QVariant::fromValue(script_.streams));
            results.insert(QStringLiteral("restore_token"), script_.newToken);
        }
        // Addressed to the caller alone, and sent from the path returned as the request handle; on
        // another path the caller would wait in vain.
        QDBusMessage response = QDBusMessage::createTargetedSignal(
            m.service(), request, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Response"));
        response << code << results;
        bus.send(response);
        return true;
    }

private:
    // The caller holds the lock. Argument 0 is the interface and argument 1 the property name:
    // "version" gives 4, another name gives 7, which has the lowest three bits set.
    bool property(const QDBusMessage& m, const QDBusConnection& bus) {
        if (!script_.screenCast) return false;
        const QString name = m.arguments().value(1).toString();
        const uint value = name == QLatin1String("version") ? 4u : 7u;
        // The wrapper makes the reply a D-Bus variant, as a property read returns; a bare uint
        // would have a different signature.
        bus.send(m.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
    Script& script_;
    std::mutex& lock_;
};

// A private bus for the suite (the program's session bus is made once per
// process), and the test portal on it in a thread of its own: the program's calls
// block its thread until the answer comes.
class PortalConversation : public testing::Test {
protected:
    // An early return leaves the address empty, which SetUp turns into a failure of each test, and
    // leaves thread null, which the teardown checks. The types are registered first because the
    // portal marshals them as soon as it answers Start.
    static void SetUpTestSuite() {
        qDBusRegisterMetaType<IntPair>();
        qDBusRegisterMetaType<PortalStream>();
        qDBusRegisterMetaType<QList<PortalStream>>();
        daemon = new QProcess;
        // Staying in the foreground keeps the daemon our child, so terminate reaches it; its
        // address comes on standard output, where the loop below reads it.
        daemon->start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!daemon->waitForStarted(10000)) return;
        // The address may come in pieces, so this waits for a whole line, up to ten seconds for
        // each piece.
        while (!daemon->canReadLine())
            if (!daemon->waitForReadyRead(10000)) return;
        address = QString::fromUtf8(daemon->readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        thread = new QThread;
        home = new QObject;
        // With home living in the new thread, the lambda connected below with home as its context
        // runs there, and so do the calls posted to home in the teardown.
        home->moveToThread(thread);
        std::atomic<bool> ready = false;
        QObject::connect(thread, &QThread::started, home, [&ready] {
            auto bus = QDBusConnection::connectToBus(address, QStringLiteral("quorvel-test-portal"));
            bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
            portal = new TestPortal(script, lock);
            // SubPath hands over calls to child paths too; without it the session handle would
            // lead nowhere.
            bus.registerVirtualObject(kDesktop, portal, QDBusConnection::SubPath);
            ready = true;
        });
        thread->start();
        // Waits at most 2000 times 5 ms, ten seconds, so that no test asks before the portal is
        // registered.
        for (int i = 0; i < 2000 && !ready; ++i)
            QThread::msleep(5); // bounded: the thread starts at once or never
    }

    // The connection is dropped first, in its own thread, and that thread has to end before the
    // portal and home are deleted, or a message could still arrive at a deleted object. The daemon
    // goes last.
    static void TearDownTestSuite() {
        if (thread) {
            QMetaObject::invokeMethod(home, [] {
                QDBusConnection::disconnectFromBus(QStringLiteral("quorvel-test-portal"));
                QThread::currentThread()->quit();
            });
            thread->wait(10000);
        }
        delete portal;
        delete home;
        delete thread;
        if (daemon) {
            daemon->terminate();
            daemon->waitForFinished(10000);
        }
        delete daemon;
    }

    // A failed assertion here makes googletest skip the test body. The fresh script keeps one
    // test's answers and records from reaching the next.
    void SetUp() override {
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon is needed";
        std::lock_guard guard(lock);
        script = Script{};
    }

    // A session asked for; the failure it ended in, if it did.
    static std::optional<WaylandFailure> ask(const std::optional<std::string>& token,
                                             std::unique_ptr<PortalSession>* kept = nullptr) {
        // With no place to keep it, the session is destroyed before this returns, so the portal
        // has been asked for everything and the session has ended. Exceptions other than
        // WaylandFailure pass through.
        try {
            auto session = std::make_unique<PortalSession>(token);
            if (kept) *kept = std::move(session);
            return std::nullopt;
        } catch (const WaylandFailure& f) {
            return f;
        }
    }

    // Returns a copy made under the lock, so what the portal records later does not show in it;
    // call again for newer values.
    static Script asked() {
        std::lock_guard guard(lock);
        return script;
    }

    // The function runs with the lock held, so it must not call asked or change itself, which
    // would deadlock.
    static void change(const std::function<void(Script&)>& how) {
        std::lock_guard guard(lock);
        how(script);
    }

    static inline QProcess* daemon = nullptr;
    static inline QString address;
    static inline QThread* thread = nullptr;
    static inline QObject* home = nullptr;
    static inline TestPortal* portal = nullptr;
    static inline Script script;
    static inline std::mutex lock;
};

} // namespace

// The second monitor lies left of and above the first, so its negative position must survive the
// way through the bus.
TEST_F(PortalConversation, AsksForEveryMonitorWithTheCursorHiddenAndKeepsTheChoice) {
    change([](Script& s) {
        s.streams = {{37, {0, 0, 1280, 720}}, {41, {-1024, -200, 1024, 768}}};
    });
    std::unique_ptr<PortalSession> session;
    const std::string token = "be9ca153-f3a1-4f17-81e9-d2628633ce62";
    // An empty optional means no failure, so false is success here.
    ASSERT_FALSE(ask(token, &session));
    const QVariantMap o = asked().selectOptions;
    EXPECT_EQ(o.value(QStringLiteral("types")).toUInt(), 1u) << "monitors";
    EXPECT_TRUE(o.value(QStringLiteral("multiple")).toBool()) << "all of them";
    EXPECT_EQ(o.value(QStringLiteral("cursor_mode")).toUInt(), 1u) << "hidden, as on X11";
    EXPECT_EQ(o.value(QStringLiteral("persist_mode")).toUInt(), 2u) << "remembered";
    EXPECT_EQ(o.value(QStringLiteral("restore_token")).toString().toStdString(), token);
    // The token kept is the one from Start's answer, not the one sent, so the next run must use
    // the new one.
    EXPECT_EQ(session->restoreToken(), asked().newToken.toStdString());
    ASSERT_EQ(session->monitors().size(), 2u);
    EXPECT_EQ(session->monitors()[0].node, 37u);
    EXPECT_EQ(session->monitors()[1].node, 41u);
    EXPECT_EQ(session->monitors()[1].logical, (platform::Rect{-1024, -200, 1024, 768}));
    EXPECT_EQ(asked().opened, 1);
}

// Looks for the key itself: an empty token sent along would fail this as well.
TEST_F(PortalConversation, WithoutAStoredTokenNoneIsSent) {
    ASSERT_FALSE(ask(std::nullopt));
    EXPECT_FALSE(asked().selectOptions.contains(QStringLiteral("restore_token")));
}

// The flag is read right after the reset, so the destructor must not return before the portal has
// taken the call.
TEST_F(PortalConversation, TheSessionIsClosedWhenTheReaderGoes) {
    std::unique_ptr<PortalSession> session;
    ASSERT_FALSE(ask(std::nullopt, &session));
    EXPECT_FALSE(asked().closed);
    session.reset();
    EXPECT_TRUE(asked().closed);
}

TEST_F(PortalConversation, EachWayTheDesktopSaysNoEndsInItsOwnCause) {
    const struct {
        const char* name;
        std::function<void(Script&)> desktop;
        Cause cause;
    } cases[] = {
        {"the user refuses (Start answers 1)", [](Script& s) { s.startCode = 1; }, Cause::Refused},
        {"the desktop fails (Start answers 2)", [](Script& s) { s.startCode = 2; },
         Cause::NotStarted},
        {"no monitor shared", [](Script& s) { s.streams.clear(); }, Cause::NotStarted},
        {"no ScreenCast portal", [](Script& s) { s.screenCast = false; }, Cause::NoPortal},
    };
    for (const auto& c : cases) {
        // SetUp ran once for the whole loop, so each case starts again from a fresh script;
        // otherwise the start code of one would still hold in the next.
        change([&](Script& s) {
            s = Script{};
            c.desktop(s);
        });
        const auto failure = ask(std::nullopt);
        // Asserted rather than expected, because the lines below dereference it.
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->cause(), c.cause) << c.name << ": " << failure->what();
        EXPECT_EQ(asked().opened, 0) << c.name << ": no PipeWire connection after a no";
    }
}

int main(int argc, char** argv) {
    // Must exist before the suite starts its process and bus connections, and outlive them.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
