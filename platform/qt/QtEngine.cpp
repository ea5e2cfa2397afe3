#include "platform/qt/QtEngine.h"

#include "platform/Failure.h"
#include "platform/qt/DisplayCheck.h"
#include "platform/qt/DisplayName.h"
#include "platform/qt/FormStyle.h"
#include "platform/qt/QtForm.h"
#include "platform/qt/Resources.h"
#include "platform/qt/SessionBus.h"
#include "platform/qt/SessionCheck.h"
#include "platform/qt/ToolkitTexts.h"
#include "platform/qt/X11Hints.h"
#include "platform/qt/X11Withdrawal.h"
#include "platform/qt/XcbPtr.h"
#include "platform/qt/XcbScreen.h"
#include "platform/qt/wayland/ScreenModuleLoader.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <fontconfig/fontconfig.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace platform::qt {

namespace {

// How long the program waits, at its end, for a manager to let go of its windows: mutter on a
// loaded machine was seen 0.7 s behind.
constexpr std::chrono::milliseconds kLetGoBound{2000};

// Everything on the forms is fixed in pixels, so the toolkit must not scale.
void fixOnePixelPerPixel() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
    qputenv("QT_QPA_PLATFORM", "xcb"); // the screen is read through X11
}

// The root of the screen Qt's windows are on: the screen Qt chose when it opened
// its connection (from DISPLAY), as its Xlib display keeps it, or else found through
// a window of its own; never by parsing the display name again.
xcb_window_t rootWindow(xcb_connection_t* connection, void* xlibDisplay) {
    if (const std::uint32_t root = defaultRootOf(xlibDisplay)) return root;
    QWindow probe;
    probe.create();
    XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(
        connection, xcb_query_tree(connection, xcb_window_t(probe.winId())), nullptr));
    if (tree) return tree->root;
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

} // namespace

bool XEventWatcher::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    activity_.changed();
    const auto* event = static_cast<xcb_generic_event_t*>(message);
    const auto kind = event->response_type & 0x7F;
    if (kind == XCB_PROPERTY_NOTIFY) {
        const auto* property = static_cast<xcb_property_notify_event_t*>(message);
        if (property->atom == atoms_.frameExtents)
            toForm(property->window, [](QtForm& form) { form.frameExtentsChanged(); });
        else if (property->state == XCB_PROPERTY_NEW_VALUE &&
                 stateReportNeedless(property->window, property->atom, property->sequence))
            return true;
    } else if (kind == XCB_DESTROY_NOTIFY) {
        const auto* destroyed = static_cast<xcb_destroy_notify_event_t*>(message);
        stateReports_.forget(destroyed->window);
        toForm(destroyed->window, [](QtForm& form) { form.nativeWindowDestroyed(); });
    } else if (kind == XCB_CLIENT_MESSAGE) {
        const auto m = *static_cast<xcb_client_message_event_t*>(message);
        toForm(m.window, [m](QtForm& form) { form.clientMessage(m); });
    }
    return false;
}

bool XEventWatcher::stateReportNeedless(std::uint32_t window, std::uint32_t atom,
                                     std::uint16_t sequence) {
    const std::optional<StateProperty> property =
        atom == atoms_.wmState       ? std::optional(StateProperty::NetWmState)
        : atom == atoms_.icccmState ? std::optional(StateProperty::IcccmState)
                                    : std::nullopt;
    if (!property || !formOf(window)) return false;
    if (stateReports_.needless(window, *property, sequence)) return true;
    // The toolkit sends its read once this event goes on: after this request, which costs the
    // server nothing and the program no round trip.
    stateReports_.readAfter(window, *property, xcb_no_operation(connection_).sequence);
    return false;
}

QtForm* XEventWatcher::formOf(std::uint32_t window) const {
    for (QtForm* form : forms_) // one not built yet has no window an event can be about
        if (form->hasWindow() && form->window().internalWinId() == window) return form;
    return nullptr;
}

// Queued, so Qt has taken in the event itself before the form looks.
void XEventWatcher::toForm(std::uint32_t window, const std::function<void(QtForm&)>& what) const {
    if (QtForm* form = formOf(window))
        QMetaObject::invokeMethod(
            &form->window(), [form, what] { what(*form); }, Qt::QueuedConnection);
}

QtEngine::QtEngine(int& argc, char** argv)
    : timers_(gate_, [this](const std::function<void()>& wake) {
          QMetaObject::invokeMethod(app_.get(), wake, Qt::QueuedConnection);
      }) {
    fixOnePixelPerPixel();
    noSessionBusWhereNoneCanBeFound(); // before the threads below, which read the environment
    // The program has no options, and the toolkit's own (-platform, -display, -reverse,
    // -style...) would take it off X11, to another display than DISPLAY names, or mirror
    // the forms: the toolkit sees the program's name alone.
    toolkitArgv_[0] = argc > 0 && argv[0] ? argv[0] : toolkitName_.data();
    // The menu bar belongs to the window, as the form is drawn: the view lies right below
    // it. Asking the desktop for a global menu bar instead would also cost the start a
    // round trip to the session bus, or a failed attempt to launch one.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // The font configuration (every file under /etc/fonts and the caches) is read while the
    // toolkit starts, instead of when the menu bar first measures its captions.
    StartTask<void> fontsConfigured([] { (void)FcInit(); });
    {
        const StartWatch watch;
        app_ = std::make_unique<QApplication>(toolkitArgc_, toolkitArgv_.data());
    }
    auto* x11 = app_->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        throw Failure(notOnX11(QGuiApplication::platformName().toStdString()));
    connection_ = x11->connection();
    QApplication::setStyle(new FormStyle); // the application owns its style
    // The accessibility bridge connects to the session bus as the first window shows, and
    // the toolkit waits there until it has; connected on a thread while the forms are built,
    // that connection is ready by then.
    sessionBus_ = StartTask<void>([] { (void)QDBusConnection::sessionBus(); });
    // 9 points at 96 dpi whatever the display's dpi, in a family that has the
    // Japanese captions, so no fallback font has to be looked for and loaded
    fontsConfigured.wait(); // before the toolkit's own first look
    QApplication::setFont(fontOf({"IPAPGothic", 9, false}));
    // The toolkit's list of every installed face and the scripts each covers is made on a thread
    // while the forms are built, instead of at the menu bar's first measuring (the list is shared
    // by every thread and guarded by the toolkit).
    fontsListed_ = StartTask<void>([] { (void)QFontDatabase::families(); });
    root_ = rootWindow(connection_, x11->display());
    hintAtoms_ = internHintAtoms(connection_, root_);
    // The connection the forms' maps and moves are heard on is opened while the forms are
    // built, and asked there what the desktop offers, which the forms' loads and first shows
    // need (atoms are the same on every connection to the server).
    placementConnection_ = StartTask<PlacementConnection>(
        [display = displayNameOf(x11->display()), root = root_, atoms = hintAtoms_] {
            PlacementConnection made;
            made.own.reset(display.empty() ? nullptr : xcb_connect(display.c_str(), nullptr));
            if (made.own && xcb_connection_has_error(made.own.get())) made.own.reset();
            if (made.own) made.desktop = desktopFacts(made.own.get(), atoms, root);
            return made;
        });
    eventWatcher_ =
        std::make_unique<XEventWatcher>(connection_, hintAtoms_, forms_, gate_.activity);
    app_->installNativeEventFilter(eventWatcher_.get());
}

QtEngine::~QtEngine() {
    placementEvents_.reset();
    placementLookAgain_.reset();
    if (app_) app_->removeNativeEventFilter(eventWatcher_.get());
}

Placement& QtEngine::placement() {
    if (placement_) return *placement_;
    PlacementConnection made = placementConnection_.get();
    desktopAtStart_ = made.desktop;
    placement_ =
        std::make_unique<Placement>(connection_, std::move(made.own), root_, hintAtoms_.icccmState);
    if (placement_->descriptor() >= 0) {
        placementEvents_ =
            std::make_unique<QSocketNotifier>(placement_->descriptor(), QSocketNotifier::Read);
        QObject::connect(placementEvents_.get(), &QSocketNotifier::activated,
                         [this] { takePlacementEvents(); });
    }
    placementLookAgain_ = std::make_unique<QTimer>();
    placementLookAgain_->setInterval(Placement::kLookAgain);
    QObject::connect(placementLookAgain_.get(), &QTimer::timeout,
                     [this] { takePlacementEvents(); });
    return *placement_;
}

DesktopFacts QtEngine::desktop() {
    placement(); // the answer at start comes with the connection
    if (!looping_ && desktopAtStart_) return *desktopAtStart_;
    return desktopFacts(connection_, hintAtoms_, root_);
}

void QtEngine::placementsFollowed() {
    if (placement().followingAny() && !placementLookAgain_->isActive())
        placementLookAgain_->start();
}

void QtEngine::takePlacementEvents() {
    placement_->takeEvents();
    if (!placement_->followingAny()) placementLookAgain_->stop();
}

std::unique_ptr<Form> QtEngine::createForm(const FormDesign& design) {
    return std::make_unique<QtForm>(design, *this);
}

// The reader's own connection and its questions to the server are made on a thread
// while the forms are built and shown; the first capture takes the finished reader.
void QtEngine::startScreenReader() {
    auto* x11 = app_->nativeInterface<QNativeInterface::QX11Application>();
    screenMade_ = StartTask<std::unique_ptr<XcbScreen>>(
        [connection = connection_, root = root_, display = displayNameOf(x11->display())] {
            return std::make_unique<XcbScreen>(connection, root, display);
        });
}

Screen& QtEngine::screen() {
    // The screen is read once the forms are where the manager was asked to put them: the main
    // window still at a manager's own first place may lie over the block.
    if (placement_) placement_->awaitAll();
    if (waylandScreen_) return *waylandScreen_;
    if (!screen_) {
        if (!screenMade_.valid()) startScreenReader(); // a reader that failed is made again
        screen_ = screenMade_.get();
    }
    return *screen_;
}

int QtEngine::run(Form& startup) {
    if (screenIsUnreadable(connection_, root_)) {
        // Xwayland cannot give the root's pixels: the desktop shares them instead
        useJapaneseToolkitTexts(); // a message box may name why the sharing failed
        waylandScreen_ = wayland::loadScreen(root_);
        if (!waylandScreen_) return 1;
    } else {
        startScreenReader();
    }
    startup_ = &startup;
    startup.Show();
    if (gate_.ended()) return 0;
    looping_ = true;
    return QApplication::exec();
}

void QtEngine::End() {
    if (gate_.ended()) return;
    gate_.end();
    const std::vector<ShownWindow> shown = shownWindows(connection_, visibleWindows());
    for (QtForm* form : forms_)
        form->close();
    // The windows are destroyed as the program returns: not before the manager has let go of
    // those it had on the screen (see awaitWithdrawn); the others it let go of long ago.
    awaitWithdrawn(connection_, hintAtoms_.icccmState, shown, kLetGoBound);
    QCoreApplication::exit(0); // a normal teardown hands the clipboard to a manager
}

std::vector<std::uint32_t> QtEngine::visibleWindows() const {
    std::vector<std::uint32_t> visible;
    for (QtForm* form : forms_)
        if (form->Visible()) visible.push_back(std::uint32_t(form->window().internalWinId()));
    return visible;
}

void QtEngine::forget(QtForm* form) {
    std::erase(forms_, form);
    if (startup_ == form) startup_ = nullptr;
}

std::vector<QtForm*> QtEngine::holdAllBut(const QtForm* modal) {
    std::vector<QtForm*> held;
    for (QtForm* form : forms_) {
        if (form == modal) continue;
        form->hold();
        held.push_back(form);
    }
    return held;
}

bool QtEngine::mainWindowMinimised() const {
    return startup_ && startup_->WindowState() == vbMinimized;
}

} // namespace platform::qt
