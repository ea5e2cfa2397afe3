/*
 * Paints a picture whose colours encode screen coordinates, works out from window geometry which
 * part of it the magnifier should show, and compares that with the pixels its main window holds.
 * Window rectangles are read from the X server at the moment of use, so a moved or resized window
 * needs no bookkeeping here, except for the menu height, which is taken once at startup. The rest
 * drives the desktop around the program through D-Bus and command-line tools. Failures there
 * mostly throw, while waits that run out come back as an empty or false result for the test to
 * assert on.
 */
#include "WaylandDesktop.h"

#include "harness/PixelFormat.h"
#include "harness/Process.h"
#include "harness/RootPattern.h"
#include "harness/Wait.h"
#include "harness/Windows.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace quorvel::e2e::wayland {

// Shows the window and paints it once. A compositor that later changes its size or place leaves
// the pattern out of step with the root coordinates, so the caller must then paint again.
PatternWindow::PatternWindow(xcb_connection_t* c, Rect area)
    : c_(c), area_(area), window_(xcb_generate_id(c)), gc_(xcb_generate_id(c)) {
    xcb_screen_t* s = firstScreen(c);
    // The values must stand in the order of their mask bits: the back pixel comes before the event
    // mask.
    const uint32_t values[] = {s->black_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, s->root, int16_t(area.x), int16_t(area.y),
                      uint16_t(area.width), uint16_t(area.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // The type is set before the window is mapped, because window managers decide on placement and
    // stacking when they first see the window.
    const xcb_atom_t type = internAtom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = internAtom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, type, XCB_ATOM_ATOM, 32, 1, &desktop);
    const std::string title = "pattern";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(title.size()), title.data());
    xcb_create_gc(c, gc_, window_, 0, nullptr);
    xcb_map_window(c, window_);
    xcb_flush(c);
    waitUntil([&] { return isViewable(c, window_); }, kPatience);
    paint();
}

// The connection is borrowed, so it must outlive this object. The flush sends the buffered
// requests now rather than with some later call.
PatternWindow::~PatternWindow() {
    xcb_free_gc(c_, gc_);
    xcb_destroy_window(c_, window_);
    xcb_flush(c_);
}

// Colours follow the client's present place on the root, not the area asked for at construction.
// With shift 3, the pixel at root x 100 gets the colour of x 103.
void PatternWindow::paint(int shift) {
    const PixelFormat pf = rootPixelFormat(c_);
    const Rect client = clientRect(c_, window_);
    // rows in bands small enough for one request
    const int band = std::max(1, int(200000 / pf.stride(client.width)));
    // At four bytes a pixel, a 1920-pixel row takes 7680 bytes, so a band has 26 rows and stays
    // below the core protocol's limit of about 262 kB a request. The minimum of one row keeps the
    // loop advancing however wide the window is.
    for (int y0 = 0; y0 < client.height; y0 += band) {
        const int rows = std::min(band, client.height - y0);
        std::vector<uint8_t> bytes(pf.stride(client.width) * std::size_t(rows));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < client.width; ++x)
                pf.store(bytes.data() + pf.stride(client.width) * std::size_t(y) +
                             pf.bytesPerPixel() * std::size_t(x),
                         pf.fromRgb(patternPixel(client.x + x + shift, client.y + y0 + y)));
        xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, uint16_t(client.width),
                      uint16_t(rows), 0, int16_t(y0), 0, pf.depth, uint32_t(bytes.size()),
                      bytes.data());
    }
    // A round trip: the server handles a connection's requests in order, so once this reply is
    // here the image requests before it have been processed. The reply itself is of no interest.
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

namespace {

const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

// Blocks for up to ten seconds. Both an error reply and a timeout arrive as something other than a
// reply message, and so turn into an exception.
QDBusMessage callRemoteDesktop(const QString& path, const QString& interface, const QString& method,
                               const QList<QVariant>& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(kRemoteDesktop, path, interface, method);
    m.setArguments(args);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error(method.toStdString() + " of mutter's remote desktop failed: " +
                                 reply.errorMessage().toStdString());
    return reply;
}

} // namespace

// The service answers with the object path of the new session, and later calls go to that path.
// Keys can be sent only after the session is started.
RemoteKeyboard::RemoteKeyboard() {
    const QDBusMessage made = callRemoteDesktop(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                                kRemoteDesktop, QStringLiteral("CreateSession"));
    session_ = made.arguments().value(0).value<QDBusObjectPath>().path();
    callRemoteDesktop(session_, kRemoteDesktop + QStringLiteral(".Session"), QStringLiteral("Start"));
}

RemoteKeyboard::~RemoteKeyboard() {
    // An exception leaving a destructor would end the whole test process, so a failed stop is
    // swallowed.
    try {
        callRemoteDesktop(session_, kRemoteDesktop + QStringLiteral(".Session"),
                          QStringLiteral("Stop"));
    } catch (const std::runtime_error&) {
        // the session ends with the connection anyway
    }
}

// The argument types matter, as D-Bus checks signatures: the keysym travels as an unsigned 32-bit
// integer and the state as a boolean.
void RemoteKeyboard::tap(unsigned keysym) {
    for (const bool down : {true, false})
        callRemoteDesktop(session_, kRemoteDesktop + QStringLiteral(".Session"),
                          QStringLiteral("NotifyKeyboardKeysym"), {keysym, down});
}

} // namespace quorvel::e2e::wayland

namespace quorvel::e2e::wayland {

namespace {

constexpr int kViewClientHeight = 299; // the main window's client area below its menus
constexpr int kShadow = 24;            // how far mutter's window shadows reach past a frame

// The size grows by twice the margin, as both sides move out: {100, 100, 50, 40} grown by 24 is
// {76, 76, 98, 88}.
Rect grown(Rect r, int by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

bool onAMonitor(const std::vector<Rect>& monitors, Point p) {
    for (const Rect& m : monitors)
        if (m.contains(p)) return true;
    return false;
}

} // namespace

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// "1280x800,1920x1200*2" gives {0, 0, 1280, 800} and {1280, 0, 960, 600}. An unset variable gives
// no monitors, and a size that is not a number makes stoi throw.
std::vector<Rect> monitorsOfSession() {
    std::vector<Rect> out;
    std::istringstream list(env("QUORVEL_WL_MONITORS"));
    int left = 0;
    for (std::string size; std::getline(list, size, ',');) {
        const auto cross = size.find('x');
        const auto star = size.find('*');
        const int scale = star == std::string::npos ? 1 : std::stoi(size.substr(star + 1));
        const int w = std::stoi(size.substr(0, cross)) / scale;
        // Without a star the count wraps to a huge number, which substr cuts to the end of the
        // string.
        const int h = std::stoi(size.substr(cross + 1, star - cross - 1)) / scale;
        out.push_back({left, 0, w, h});
        left += w;
    }
    return out;
}

void tool(std::vector<std::string> args) {
    const CommandResult r = run(args, kPatience);
    if (!r.ok()) {
        std::string line;
        for (const std::string& a : args) line += a + " ";
        throw std::runtime_error(line + "failed: " + r.err + r.out);
    }
}

// Must run before the program starts. The same token has to be in both places; the file is written
// only after the store has accepted it, and replaces an earlier one.
void storeChoice(const std::string& configHome, std::size_t monitors) {
    std::string token;
    // The kernel makes a new UUID for every read, so runs do not share a token.
    std::getline(std::ifstream("/proc/sys/kernel/random/uuid"), token);
    const CommandResult r = run({env("QUORVEL_WL_SEED"), token, std::to_string(monitors)}, kPatience);
    if (!r.ok()) throw std::runtime_error("storing the restore token failed: " + r.err);
    const auto dir = std::filesystem::path(configHome) / "quorvel";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "restore-token") << token << "\n";
}

// The lens's title differs from the main window's by its leading space. The menu height is the
// client height less the fixed view height, so a client 320 high gives 21; this holds only while
// the main window still has its opening size.
std::optional<Magnifier> waitForMagnifier(xcb_connection_t* c, std::chrono::milliseconds bound) {
    const auto main = waitForClient(c, "Quorvel", bound);
    const auto lens = waitForClient(c, " Quorvel", std::chrono::seconds(5));
    if (!main || !lens) return std::nullopt;
    if (!waitUntil([&] { return isViewable(c, *main) && isViewable(c, *lens); }, kPatience))
        return std::nullopt;
    return Magnifier{*main, *lens, clientRect(c, *main).height - kViewClientHeight};
}

// The property lists left, right, top, bottom. A client {100, 100, 400, 300} with extents 0, 0,
// 37, 0 becomes {100, 63, 400, 337}. Where the property does not hold four values, the X frame's
// rectangle serves instead.
Rect outerOf(xcb_connection_t* c, xcb_window_t w) {
    const Rect client = clientRect(c, w);
    const auto e = cardinalProperty(c, w, "_NET_FRAME_EXTENTS");
    if (e.size() != 4) return frameRect(c, w);
    return {client.x - int(e[0]), client.y - int(e[2]), client.width + int(e[0] + e[1]),
            client.height + int(e[2] + e[3])};
}

// The smaller limit wins on each axis, which keeps the view inside the client area. With an outer
// size of 400x366, a client of 400x320 and a menu of 21, the view is 392x299.
Rect viewOf(xcb_connection_t* c, const Magnifier& m) {
    const Rect client = clientRect(c, m.main);
    const Rect outer = outerOf(c, m.main);
    return {client.x, client.y + m.menuHeight, std::min(outer.width - 8, client.width),
            std::min(outer.height - 47, client.height - m.menuHeight)};
}

Point blockOriginOf(xcb_connection_t* c, const Magnifier& m) {
    const Rect f = outerOf(c, m.lens);
    return {f.right(), f.bottom()};
}

// mutter draws soft shadows past the program's own windows: what the view shows
// there is the screen as a person sees it, but not the pattern, so those few
// pixels are left out.
Comparison compareView(xcb_connection_t* c, const Magnifier& m, const std::vector<Rect>& monitors) {
    const Rect v = viewOf(c, m);
    const Point o = blockOriginOf(c, m);
    // Integer halving maps two neighbouring view pixels to one screen pixel: with the view at x 20
    // and the block at 500, both 24 and 25 come from 502.
    const auto source = [&](int rx, int ry) {
        return Point{o.x + (rx - v.x) / 2, o.y + (ry - v.y) / 2};
    };
    const auto expected = [&](int rx, int ry) {
        const Point p = source(rx, ry);
        return onAMonitor(monitors, p) ? patternPixel(p.x, p.y) : 0u;
    };
    Image shown = readWindow(c, m.main, v);
    // The grown rectangles also contain the windows themselves, so a block lying over the lens or
    // the main window is not checked there either.
    const Rect shadows[] = {grown(outerOf(c, m.lens), kShadow), grown(outerOf(c, m.main), kShadow)};
    for (int ry = v.y; ry < v.bottom(); ++ry)
        for (int rx = v.x; rx < v.right(); ++rx) {
            const Point p = source(rx, ry);
            for (const Rect& r : shadows)
                if (r.contains(p))
                    shown.pixels[std::size_t((ry - v.y) * v.width + (rx - v.x))] = expected(rx, ry);
        }
    return compare(shown, expected);
}

// A clipboard without a PNG yields data that does not decode, so the image stays null and the wait
// tries again. The bound applies to a single xclip run as well as to the wait.
QImage waitForClipboardPng(std::chrono::milliseconds bound) {
    QImage pasted;
    waitUntil(
        [&] {
            const CommandResult r =
                run({"xclip", "-selection", "clipboard", "-o", "-t", "image/png"}, bound);
            pasted = QImage::fromData(reinterpret_cast<const uchar*>(r.out.data()),
                                      int(r.out.size()), "PNG");
            return !pasted.isNull();
        },
        bound);
    return pasted;
}

Comparison compareViewWith(xcb_connection_t* c, xcb_window_t main, const Rect& view,
                           const QImage& pasted) {
    // The callback gets root coordinates, hence the subtraction. The picture must be at least as
    // large as the view. The mask drops QImage's alpha byte, leaving the colour alone to be
    // compared.
    return compare(readWindow(c, main, view), [&](int rx, int ry) {
        return std::uint32_t(pasted.pixel(rx - view.x, ry - view.y)) & 0xFFFFFFu;
    });
}

namespace {

const std::string kBackendName = "org.freedesktop.impl.portal.desktop.gnome";

// The serial of the first GetCurrentState call `sender` made, as dbus-monitor printed it.
std::optional<std::string> stateAskedBy(const std::string& monitored, const std::string& sender) {
    std::istringstream lines(monitored);
    for (std::string line; std::getline(lines, line);) {
        // The space after the name keeps ":1.4" from matching ":1.42".
        if (line.find("member=GetCurrentState") == std::string::npos ||
            line.find("sender=" + sender + " ") == std::string::npos)
            continue;
        // The leading space tells this field from "reply_serial=". The eight characters skipped
        // are the length of the searched text.
        const auto at = line.find(" serial=");
        if (at == std::string::npos) continue;
        return line.substr(at + 8, line.find(' ', at + 8) - (at + 8));
    }
    return std::nullopt;
}

// Serials are counted per connection, so the destination has to match too: another client's call
// may carry the same number.
bool answered(const std::string& monitored, const std::string& to, const std::string& serial) {
    std::istringstream lines(monitored);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("method return", 0) == 0 &&
            line.find("destination=" + to + " ") != std::string::npos &&
            line.find("reply_serial=" + serial) != std::string::npos)
            return true;
    return false;
}

// gdbus prints a tuple such as (':1.42',), from which the text between the first two quotes is
// taken. A name without an owner makes the call fail and gives an empty string.
std::string ownerOf(const std::string& name) {
    const CommandResult r = run({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                 "--object-path", "/org/freedesktop/DBus", "--method",
                                 "org.freedesktop.DBus.GetNameOwner", name},
                                kPatience);
    const auto open = r.out.find('\'');
    if (!r.ok() || open == std::string::npos) return "";
    return r.out.substr(open + 1, r.out.find('\'', open + 1) - open - 1);
}

void askForMonitors() {
    tool({"gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig",
          "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method",
          "org.gnome.Mutter.DisplayConfig.GetCurrentState"});
}

} // namespace

// The monitor has to be listening before the old service ends, or the new one's question could
// pass unseen. The bound applies to each wait separately, so the whole may take longer.
bool restartPortalBackend(int backend, std::chrono::milliseconds bound) {
    Process monitor({"dbus-monitor", "--session",
                     "type='method_call',interface='org.gnome.Mutter.DisplayConfig'",
                     "type='method_return'"});
    // The monitor sees the bus once it sees a question of the test's own.
    const auto seesOwnQuestion = [&] {
        // Asked again on every poll, since a question sent before dbus-monitor is attached leaves
        // no trace in its output.
        askForMonitors();
        return monitor.stdoutText().find("member=GetCurrentState") != std::string::npos;
    };
    if (!waitUntil(seesOwnQuestion, bound)) return false;
    const std::string old = ownerOf(kBackendName);
    if (::kill(backend, SIGTERM) != 0) return false;
    // Having no owner counts as a change too, so this passes as soon as the old process has left
    // the bus.
    if (!waitUntil([&] { return ownerOf(kBackendName) != old; }, bound)) return false;
    // Any call to the name has the bus start the service again.
    tool({"gdbus", "call", "--session", "--dest", kBackendName, "--object-path",
          "/org/freedesktop/portal/desktop", "--method", "org.freedesktop.DBus.Peer.Ping"});
    const std::string now = ownerOf(kBackendName);
    // Looking only for the new owner's question keeps the test's own calls, and those of the old
    // service, from being taken for it.
    const auto knowsTheMonitors = [&] {
        const std::string seen = monitor.stdoutText();
        const auto serial = stateAskedBy(seen, now);
        return serial && answered(seen, now, *serial);
    };
    return !now.empty() && waitUntil(knowsTheMonitors, bound);
}

testing::AssertionResult matched(const Comparison& c, const Process& program) {
    if (c.matches()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << c.describe() << "\nthe program's stderr:\n"
                                       << program.stderrText();
}

} // namespace quorvel::e2e::wayland
