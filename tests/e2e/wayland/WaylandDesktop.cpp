#include "WaylandDesktop.h"

#include "harness/PixelFormat.h"
#include "harness/RootPattern.h"
#include "harness/Windows.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <stdexcept>
#include <vector>

namespace quorvel::e2e::wayland {

PatternWindow::PatternWindow(xcb_connection_t* c, Rect area)
    : c_(c), area_(area), window_(xcb_generate_id(c)), gc_(xcb_generate_id(c)) {
    xcb_screen_t* s = firstScreen(c);
    const uint32_t values[] = {s->black_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, s->root, int16_t(area.x), int16_t(area.y),
                      uint16_t(area.width), uint16_t(area.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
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

PatternWindow::~PatternWindow() {
    xcb_free_gc(c_, gc_);
    xcb_destroy_window(c_, window_);
    xcb_flush(c_);
}

void PatternWindow::paint(int shift) {
    const PixelFormat pf = rootPixelFormat(c_);
    const Rect client = clientRect(c_, window_);
    // rows in bands small enough for one request
    const int band = std::max(1, int(200000 / pf.stride(client.width)));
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
    free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

namespace {

const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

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

RemoteKeyboard::RemoteKeyboard() {
    const QDBusMessage made = callRemoteDesktop(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                                kRemoteDesktop, QStringLiteral("CreateSession"));
    session_ = made.arguments().value(0).value<QDBusObjectPath>().path();
    callRemoteDesktop(session_, kRemoteDesktop + QStringLiteral(".Session"), QStringLiteral("Start"));
}

RemoteKeyboard::~RemoteKeyboard() {
    try {
        callRemoteDesktop(session_, kRemoteDesktop + QStringLiteral(".Session"),
                          QStringLiteral("Stop"));
    } catch (const std::runtime_error&) {
        // the session ends with the connection anyway
    }
}

void RemoteKeyboard::tap(unsigned keysym) {
    for (const bool down : {true, false})
        callRemoteDesktop(session_, kRemoteDesktop + QStringLiteral(".Session"),
                          QStringLiteral("NotifyKeyboardKeysym"), {keysym, down});
}

Image readWindow(xcb_connection_t* c, xcb_window_t w, const Rect& area) {
    const Rect client = clientRect(c, w);
    const PixelFormat pf = rootPixelFormat(c);
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(area.x - client.x),
                      int16_t(area.y - client.y), uint16_t(area.width), uint16_t(area.height), ~0u),
        nullptr));
    if (!reply) throw std::runtime_error("GetImage of a window was refused");
    const uint8_t* data = xcb_get_image_data(reply.get());
    const std::size_t stride = pf.stride(area.width);
    Image image{area, {}};
    for (int row = 0; row < area.height; ++row)
        for (int column = 0; column < area.width; ++column)
            image.pixels.push_back(pf.toRgb(pf.load(data + stride * std::size_t(row) +
                                                    pf.bytesPerPixel() * std::size_t(column))));
    return image;
}

} // namespace quorvel::e2e::wayland
