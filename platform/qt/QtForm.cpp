#include "platform/qt/QtForm.h"

#include "platform/Failure.h"
#include "platform/Named.h"
#include "platform/RectDifference.h"
#include "platform/Units.h"
#include "platform/qt/FirstPaint.h"
#include "platform/qt/QtEngine.h"
#include "platform/qt/Resources.h"
#include "platform/qt/ToolWindowFrame.h"
#include "platform/qt/X11Hints.h"
#include "platform/qt/X11Placement.h"
#include "platform/qt/X11ScreenShows.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <type_traits>
#include <variant>

namespace platform::qt {

// The form hides its window itself as it closes, and the native window is kept until the program
// ends: accepted, the event would have the toolkit destroy it at once, while a manager running
// behind may still be working on it (see awaitWithdrawn).
void FormWindow::closeEvent(QCloseEvent* event) {
    form_.closeRequested();
    event->ignore();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    form_.sizeOrStateMayHaveChanged();
}

void FormWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    form_.sizeOrStateMayHaveChanged();
}

void FormWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) form_.sizeOrStateMayHaveChanged();
}

namespace {

// How long a form waits for the manager to tell its frame: before the map, for managers that
// answer the request; after it, for those that tell only once they frame the window.
constexpr std::chrono::milliseconds kFrameBeforeMap{200};
constexpr std::chrono::milliseconds kFrameAfterMap{1000};
// How often, and how many times, a disabled form asks its place back that a manager refused.
constexpr std::chrono::milliseconds kHeldPlaceRetry{50};
constexpr int kHeldPlaceTries = 40;
// How long the handlers wait, at most, for a manager to carry out an undo.
constexpr std::chrono::milliseconds kUndoBound{500};
// How often, and how long at most, the screen is looked at for a lens moved under a compositor
// that reports no frames: such compositors draw within a refresh or two.
constexpr std::chrono::milliseconds kPlaceShownPoll{2};
constexpr std::chrono::milliseconds kPlaceShownBound{100};
// The same for a new size of a window the manager frames: its pixels are many more, and kwin's
// compositor draws 75-130 ms late on a light load, later under load (199 ms seen at load 60), so
// the bound is as long as a silent compositor holds a paced frame back (FramePacer); it is
// reached where another window lies over the window.
constexpr std::chrono::milliseconds kSizeShownPoll{5};
constexpr std::chrono::milliseconds kSizeShownBound{1000};

Rect rectOf(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

Qt::WindowFlags flagsFor(const FormDesign& d) {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags |= d.border == BorderStyle::FixedToolWindow ? Qt::Tool : Qt::Window;
    if (d.controlBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (d.controlBox && d.minButton) flags |= Qt::WindowMinimizeButtonHint;
    if (d.controlBox && d.maxButton) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

} // namespace

// The window and its controls are built when first needed, so a form that only waits
// to be shown (the about box) costs the start nothing; its menu bar is made as it loads.
// Buttons, common dialogs and menu items have no widget behind their handlers, so they exist
// from the start for binding.
QtForm::QtForm(const FormDesign& design, QtEngine& engine) : design_(design), engine_(engine) {
    for (const auto& control : design_.controls) {
        if (const auto* b = std::get_if<CommandButtonDesign>(&control))
            buttons_.emplace_back(b->name, std::make_unique<QtButton>());
        else if (const auto* d = std::get_if<CommonDialogDesign>(&control))
            dialogs_.emplace_back(d->name, std::make_unique<QtCommonDialog>());
    }
    for (const MenuDesign& m : design_.menus)
        menus_.emplace_back(m.name, std::make_unique<QtMenuItem>());
    engine_.registerForm(this);
    placeCheck_.setInterval(kPlaceShownPoll);
    QObject::connect(&placeCheck_, &QTimer::timeout, &placeCheck_, [this] { checkPlaceShown(); });
    sizeCheck_.setInterval(kSizeShownPoll);
    QObject::connect(&sizeCheck_, &QTimer::timeout, &sizeCheck_, [this] { checkSizeShown(); });
}

FormWindow& QtForm::built() const {
    // Building changes no state a caller can see, only when the widgets come to exist.
    if (!window_) const_cast<QtForm*>(this)->build();
    return *window_;
}

QtForm::~QtForm() {
    engine_.forget(this);
}

void QtForm::build() {
    window_ = std::make_unique<FormWindow>(*this);
    window_->setWindowFlags(flagsFor(design_));
    window_->setWindowTitle(QString::fromStdString(design_.caption));
    if (design_.icon) window_->setWindowIcon(pixmapOf(*design_.icon));
    if (!design_.showInTaskbar)
        window_->setAttribute(Qt::WA_ShowWithoutActivating); // the capture shows it again
    QWidget* client = buildClientArea();
    if (design_.backColor) {
        QPalette palette = client->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(toPixel(*design_.backColor)));
        client->setPalette(palette);
        client->setAutoFillBackground(true);
    }
    buildControls(client);
}

// The menu bar (whose captions are the start's costliest text to lay out) and the place that
// depends on its height: made as the form loads, after its Form_Load, so the main window's
// are made while the manager takes in the lens that its Form_Load shows.
void QtForm::furnish() {
    if (furnished_) return;
    furnished_ = true;
    buildMenus();
    placeClientArea();
}

bool QtForm::framesItself() const {
    return platform::qt::framesItself(design_);
}

QWidget* QtForm::buildClientArea() {
    if (!framesItself()) {
        auto* client = new QWidget(window_.get());
        window_->setCentralWidget(client);
        return client;
    }
    // A window with an alpha channel: xfwm4 casts no shadow beyond a window it does not frame
    // only when it is translucent or shaped. Every pixel the frame paints is opaque.
    window_->setAttribute(Qt::WA_TranslucentBackground);
    auto* frame = new ToolWindowFrame(
        QString::fromStdString(design_.caption), pixelsOf(design_.client).size(),
        [this] { return firstButtonHeld(engine_.connection(), std::uint32_t(window_->winId())); },
        window_.get());
    window_->setCentralWidget(frame);
    return frame->clientArea();
}

void QtForm::buildControls(QWidget* client) {
    std::vector<QtPictureBox*> onTop;
    for (const auto& control : design_.controls) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, TimerDesign>) {
                    auto& t = *timers_.emplace_back(std::make_unique<QtTimer>(
                        engine_.sleepingTimers(), design_.name, c, window_.get()));
                    QObject::connect(&t.timer(), &QTimer::timeout, window_.get(),
                                     [&t] { t.fired(); });
                } else if constexpr (std::is_same_v<T, PictureBoxDesign>) {
                    pictures_.push_back(std::make_unique<QtPictureBox>(c, client, frames_));
                    if (c.onTop) onTop.push_back(pictures_.back().get());
                } else if constexpr (std::is_same_v<T, ImageDesign>) {
                    auto* image = new QLabel(client);
                    const QRect r = pixelsOf(c.rect);
                    image->setGeometry(r);
                    if (c.border) image->setFrameShape(QFrame::Box);
                    const QPixmap pixmap = pixmapOf(c.picture);
                    const QSize inner = r.size() - QSize(2, 2) * image->frameWidth();
                    image->setPixmap(c.stretch ? pixmap.scaled(inner, Qt::IgnoreAspectRatio,
                                                               Qt::FastTransformation)
                                               : pixmap);
                } else if constexpr (std::is_same_v<T, LabelDesign>) {
                    auto* label = new QLabel(QString::fromStdString(c.caption), client);
                    if (design_.font) label->setFont(fontOf(*design_.font));
                    label->move(pixelsOf(c.rect).topLeft());
                    label->adjustSize(); // a label sizes itself to its text
                    labels_.emplace_back(c.name, std::make_unique<QtLabel>(label));
                } else if constexpr (std::is_same_v<T, CommandButtonDesign>) {
                    auto* push = new QPushButton(QString::fromStdString(c.caption), client);
                    push->setGeometry(pixelsOf(c.rect));
                    auto& b = findNamed(buttons_, c.name, design_.name);
                    QObject::connect(
                        push, &QPushButton::clicked, window_.get(), [this, &b, name = c.name] {
                            engine_.gate().deliver(design_.name + "." + name + "_Click", b.Click);
                        });
                }
            },
            control);
    }
    for (QtPictureBox* box : onTop) // later siblings are otherwise drawn above earlier ones
        box->raise();
}

void QtForm::buildMenus() {
    QMenu* current = nullptr;
    for (const MenuDesign& m : design_.menus) {
        auto& item = findNamed(menus_, m.name, design_.name);
        const QString caption = QString::fromStdString(m.caption);
        if (m.level == 0) {
            current = window_->menuBar()->addMenu(caption);
            continue;
        }
        if (!current) throw Failure("menu item " + m.name + " has no menu");
        if (m.caption == "-") {
            current->addSeparator();
            continue;
        }
        QAction* action = current->addAction(caption);
        QObject::connect(action, &QAction::triggered, window_.get(), [this, &item, name = m.name] {
            engine_.gate().deliver(design_.name + "." + name + "_Click", item.Click);
        });
    }
}

// The client area goes exactly where the design puts it, whatever frame the window
// manager adds (Qt places a top-level's client with static gravity).
void QtForm::placeClientArea() {
    const QRect client = pixelsOf(design_.client);
    if (framesItself()) {
        const QRect outer(client.topLeft() - ToolWindowFrame::clientOffset(),
                          ToolWindowFrame::outerSize(client.size()));
        window_->setFixedSize(outer.size());
        window_->setGeometry(outer);
        return;
    }
    const int menu = design_.menus.empty() ? 0 : window_->menuBar()->sizeHint().height();
    window_->setGeometry(client.x(), client.y() - menu, client.width(), client.height() + menu);
}

// The client area and the frame the manager reported, read by this program itself: Qt learns a
// frame only after the window maps and the manager configures it, so its own frame geometry is
// the bare client area for the first captures. A form that frames itself is its own outer
// rectangle, and some managers report a frame they would have drawn; so its frame is what a
// manager that frames it anyway really puts around it, measured while it is mapped (a window
// let go sits on the root, which is no change of the frame the user sees next time) and once
// the manager has placed it: while it still takes the window in there is no frame to measure
// yet, and the server is busy with the manager's work.
QRect QtForm::outer() const {
    const FormWindow& window = built();
    if (frameDirty_ && !framesItself()) {
        auto* self = const_cast<QtForm*>(this);
        self->frameDirty_ = false;
        if (auto reported = frameExtents(engine_.connection(), engine_.atoms(),
                                         std::uint32_t(window.winId()))) {
            self->frame_ = *reported;
            self->frameReported_ = true;
        }
    } else if (frameDirty_ && shown_ && window.isVisible() &&
               !engine_.placement().following(std::uint32_t(window.winId()))) {
        auto* self = const_cast<QtForm*>(this);
        self->frameDirty_ = false;
        self->frame_ = drawnFrame(engine_.connection(), std::uint32_t(window.winId()));
    }
    QRect client = window.geometry();
    if (heldClient_)
        client = *heldClient_;
    else if (hiddenClient_ && !window.isVisible())
        client = *hiddenClient_;
    else if (drawnPlace_)
        client.moveTopLeft(*drawnPlace_);
    return client.adjusted(-frame_.left, -frame_.top, frame_.right, frame_.bottom);
}

// Once a frame is known, a hidden window's report is not its frame: managers clear it as they
// let the window go. Before that it is the late answer to the request made before the map.
void QtForm::frameExtentsChanged() {
    if ((framesItself() || frameReported_) && !window_->isVisible()) return;
    frameDirty_ = true;
    sizeOrStateMayHaveChanged();
}

// Waits, within a bound, for the manager's report of the frame, so the outer rectangle is right
// from the first capture on; without a manager there is no frame to wait for. The other forms
// that asked for theirs and have none yet are read in the same round trips, so forms loaded one
// inside the other (the lens in the main window's Form_Load) wait for the manager once.
void QtForm::learnFrame(std::chrono::milliseconds bound) {
    const auto window = std::uint32_t(window_->winId());
    if (framesItself() || frameReported_ || !managed()) return;
    std::vector<QtForm*> forms{this};
    std::vector<std::uint32_t> windows{window};
    for (QtForm* other : engine_.forms())
        if (other != this && other->frameAsked_ && !other->frameReported_) {
            forms.push_back(other);
            windows.push_back(std::uint32_t(other->window_->winId()));
        }
    for (QtForm* form : engine_.forms()) // while the manager is busy (see prepareFirstPaint)
        form->prepareFirstPaint();
    const auto reported = engine_.placement().awaitFrameExtents(engine_.atoms(), windows, bound);
    for (std::size_t i = 0; i < forms.size(); ++i)
        if (reported[i]) forms[i]->frameLearned(*reported[i]);
}

// The first time the program waits for the manager while a window is on the screen, the
// window's text is drawn off the screen once, so its first paint (at the start the lens's and
// the main window's, which the view's first picture waits behind) finds its faces and glyphs
// made (see drawOffScreen).
void QtForm::prepareFirstPaint() {
    if (firstPaintPrepared_ || !window_ || !window_->isVisible()) return;
    firstPaintPrepared_ = true;
    // what the first paint draws text with: the menu bar's captions, a frame's own caption
    if (QWidget* bar = window_->menuWidget()) drawOffScreen(*bar);
    if (framesItself()) drawOffScreen(*window_->centralWidget());
}

bool QtForm::managed() {
    if (!managed_) managed_ = engine_.desktop().managerRuns;
    return *managed_;
}

void QtForm::frameLearned(const FrameExtents& frame) {
    frame_ = frame;
    frameReported_ = true;
    frameDirty_ = false;
}

void QtForm::nativeWindowDestroyed() {
    if (!loaded_ || !design_.controlBox) return;
    Unload();
}

TwipsRect QtForm::outerTwips() const {
    if (WindowState() == vbMinimized) return kMinimizedOuter;
    QRect r = outer();
    if (sizeCheck_.isActive() && shownOuter_) r.setSize(shownOuter_->size());
    return {pixelsToTwips(r.x()), pixelsToTwips(r.y()), pixelsToTwips(r.width()),
            pixelsToTwips(r.height())};
}

// The place is read once the manager has carried out the request made after the map.
double QtForm::Left() const {
    awaitPlace();
    return outerTwips().left;
}
double QtForm::Top() const {
    awaitPlace();
    return outerTwips().top;
}
double QtForm::Width() const {
    return outerTwips().width;
}
double QtForm::Height() const {
    return outerTwips().height;
}

int QtForm::WindowState() const {
    if (heldClient_)
        return vbNormal; // a disabled form stays as it was; what a manager did is undone
    const Qt::WindowStates s = built().windowState();
    if (s & Qt::WindowMinimized) return vbMinimized;
    // a window without a maximise button that a manager maximised anyway is being put back,
    // which is no change the handlers see (the lens's guard would hide the lens meanwhile)
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return design_.maxButton ? vbMaximized : vbNormal;
    return vbNormal;
}

// Form_Load runs before the native window is made: what it shows (the lens) goes to the
// manager first, and this form is furnished and made while the manager is busy with that.
void QtForm::load() {
    loaded_ = true;
    engine_.gate().deliver(design_.name + ".Form_Load", Form_Load);
    if (engine_.gate().ended() || !loaded_) return;
    built();
    furnish();
    const auto window = std::uint32_t(window_->winId()); // the native window, not yet mapped
    setWindowManagerHints(engine_.connection(), engine_.atoms(), window, design_);
    const DesktopFacts desktop = engine_.desktop();
    if (desktop.framesDrawn)
        frames_.attach(X11FrameSync::offeredFor(engine_.connection(), engine_.atoms(), window));
    frames_.whenDrawn([this] { placeShown(framePlace_); });
    frames_.redrawWith([this] { window_->repaint(); });
    compositor_ = !frames_.paced() && framesItself() && desktop.compositor;
    sizeWatched_ =
        !frames_.paced() && !framesItself() && desktop.compositor && desktop.screenReadable;
    // A centred form's place depends on its frame, so the manager is asked for it before the
    // map (answered before the form's show asks). A form placed by its client area learns its
    // frame as the manager frames it: openbox answers the question by taking in a stand-in of
    // the window, as costly as the map itself, and the map waits behind it.
    if (!framesItself() && design_.startUpPosition == StartUpPosition::CenterScreen) {
        requestFrameExtents(engine_.connection(), engine_.atoms(), engine_.root(), window);
        frameAsked_ = true;
    }
    for (auto& t : timers_)
        t->start();
}

void QtForm::Show(int modal) {
    if (!loaded_) load();
    if (engine_.gate().ended() || !loaded_) return;
    // A form outside the task bar belongs with the main window: while that is minimised it
    // stays off the screen, so the lens is not mapped for the moment until its guard hides it
    // again, and no manager is asked to take it back and let it go in a loop.
    if (!design_.showInTaskbar && modal != 1 && engine_.mainWindowMinimised()) return;
    if (!shown_) {
        managed_.reset(); // asked again for each first show: a manager may have come or gone
        // Before the map: the manager is busy framing after.
        if (frameAsked_) learnFrame(kFrameBeforeMap);
        // The forms shown before this one are on the screen, and in place, first: the lens
        // before the main window. This form's preparation ran while their maps were in flight.
        engine_.placement().awaitAll();
        for (QtForm* other : engine_.forms()) // placed now: framed anew, if the manager frames it
            if (other != this && other->shown_ && other->framesItself()) other->frameDirty_ = true;
    }
    if (design_.startUpPosition == StartUpPosition::CenterScreen && !window_->isVisible())
        centreOnScreen();
    if (modal == 1) window_->setWindowModality(Qt::ApplicationModal);
    const bool minimised = window_->windowState() & Qt::WindowMinimized;
    const bool maps = !window_->isVisible() || minimised; // else showing changes nothing
    if (!window_->isVisible()) engine_.gate().activity.changed();
    // A form outside the task bar that something minimised has no way back but this: it is
    // shown in its normal state, or the manager would map it iconic again.
    if (!design_.showInTaskbar && minimised)
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    const std::optional<QRect> place = window_->isVisible() ? std::nullopt : hiddenClient_;
    if (place) window_->setGeometry(*place);
    hiddenClient_.reset();
    // A form that frames itself, mapped again: openbox tells its place as (0, 0) within the frame
    // it keeps around the window, and the toolkit keeps that; the manager's answer to the place
    // asked for once more comes after it and tells the true one, before Show returns.
    const bool placedAgain = maps && shown_ && place && framesItself();
    const auto id = std::uint32_t(window_->winId());
    if (placedAgain || !shown_) engine_.placement().follow(id, kFrameAfterMap);
    window_->show();
    presentPlace();
    // Whether a manager runs is asked while the map is in flight; without one the window is
    // where it was put.
    if (!shown_ && !managed()) engine_.placement().forget(id);
    if (placedAgain) {
        engine_.placement().placeOnceMapped(id, {place->x(), place->y()});
        engine_.placement().await(id);
        frameDirty_ = true; // framed anew, if the manager frames it
    }
    // Shown without an owner, as the design says, so no manager minimises it with the main
    // window; its guard hides it then. The toolkit names an owner as it maps the window, so
    // the capture that shows an already visible lens sends nothing.
    if (maps && design_.border == BorderStyle::FixedToolWindow)
        dropTransientFor(engine_.connection(), std::uint32_t(window_->winId()));
    if (!shown_) {
        shown_ = true;
        learnFrame(kFrameAfterMap); // as the manager tells it on framing the window
        settlePlace();
        deliverSizeOrState();
    }
    if (modal == 1) runModal();
}

// The outer rectangle is centred, with the frame the manager reported before the map, so the
// form opens at the same place every time.
void QtForm::centreOnScreen() {
    const QPoint centre = window_->screen()->geometry().center();
    QRect client = window_->geometry();
    client.moveCenter(centre - QPoint(frame_.right - frame_.left, frame_.bottom - frame_.top) / 2);
    window_->setGeometry(client);
}

// Once the manager has mapped the window, where the form opens is asked for again (see
// Placement); a centred form is centred anew first, since some managers tell the frame only now.
// That goes on while the program runs: what needs the place waits for it (awaitPlace).
void QtForm::settlePlace() {
    const auto window = std::uint32_t(window_->winId());
    if (!engine_.placement().following(window)) return; // no manager: it is where it was put
    if (design_.startUpPosition == StartUpPosition::CenterScreen) centreOnScreen();
    const QPoint client = window_->geometry().topLeft();
    engine_.placement().placeOnceMapped(window, {client.x(), client.y()});
    engine_.placementsFollowed();
    if (framesItself()) frameDirty_ = true; // in a frame once mapped, if the manager adds one
}

void QtForm::awaitPlace() const {
    if (!window_) return;
    const auto window = std::uint32_t(window_->winId());
    if (engine_.placement().following(window)) engine_.placement().await(window);
}

// The other forms are disabled while the modal one is open, as the forms engine does it: Qt
// keeps input from them, and hold() keeps the managers from moving, sizing or minimising them,
// which they offer by caption drags, keys and requests from other clients.
void QtForm::runModal() {
    const std::vector<QtForm*> held = engine_.holdAllBut(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    for (QtForm* form : held)
        form->release();
}

void QtForm::hold() {
    if (!window_ || !window_->isVisible() || (window_->windowState() & Qt::WindowMinimized)) return;
    heldClient_ = window_->geometry();
    setDisabled(engine_.connection(), engine_.atoms(), std::uint32_t(window_->winId()), design_,
                true);
}

void QtForm::release() {
    if (!heldClient_) return;
    heldClient_.reset();
    setDisabled(engine_.connection(), engine_.atoms(), std::uint32_t(window_->winId()), design_,
                false);
}

// Undone from the event loop, once Qt has taken in what the manager did.
void QtForm::keepHeld() {
    if (!heldClient_) return;
    QMetaObject::invokeMethod(
        window_.get(),
        [this] {
            if (!heldClient_ || !window_->isVisible()) return;
            backToNormalState();
            if (window_->geometry() != *heldClient_) window_->setGeometry(*heldClient_);
            insistOnPlace(*heldClient_, kHeldPlaceTries,
                          [this] { return heldClient_.has_value(); });
        },
        Qt::QueuedConnection);
}

// A manager in the middle of its own move of a window ignores the request to put it back (kwin),
// and Qt takes its own request for the window's place: the server is asked where it is, and it
// is asked back again, while it is still wanted there, until it is there.
void QtForm::insistOnPlace(QRect place, int tries, std::function<bool()> wanted) {
    if (tries == 0) return;
    QTimer::singleShot(kHeldPlaceRetry, window_.get(), [this, place, tries, wanted] {
        if (!wanted() || !window_->isVisible()) return;
        const auto at =
            rootOrigin(engine_.connection(), engine_.root(), std::uint32_t(window_->winId()));
        if (!at || *at == RootPoint{place.x(), place.y()}) return;
        window_->setGeometry(QRect(QPoint(at->x, at->y), place.size())); // where it is
        window_->setGeometry(place);
        insistOnPlace(place, tries - 1, wanted);
    });
}

void QtForm::Hide() {
    if (!window_) return; // never built, never shown
    if (window_->isVisible()) {
        engine_.gate().activity.changed();
        hiddenClient_ = window_->geometry();
    }
    engine_.placement().forget(std::uint32_t(window_->winId()));
    window_->hide();
}

bool QtForm::Visible() const {
    return window_ && window_->isVisible();
}

// Every capture shows the lens: a form already mapped in its normal state has nothing to change
// but, where frames are paced, the place its next frame tells the compositor.
void QtForm::setVisible(bool visible) {
    if (visible && shown_ && loaded_ && window_->isVisible() &&
        !(window_->windowState() & Qt::WindowMinimized))
        return presentPlace();
    if (visible)
        Show();
    else
        Hide();
}

void QtForm::Unload() {
    if (!loaded_) return;
    engine_.gate().deliver(design_.name + ".Form_Unload", Form_Unload);
    close();
}

void QtForm::close() {
    for (auto& t : timers_)
        t->stop();
    loaded_ = false;
    shown_ = false;
    lastState_ = -1;
    if (modalLoop_) modalLoop_->quit();
    if (!window_) return;
    window_->hide();
    window_->setWindowModality(Qt::NonModal);
}

void QtForm::closeRequested() {
    if (engine_.gate().ended()) return; // closed already
    if (!design_.controlBox) return;    // the window has no way to close of its own
    Unload();
}

// What the design forbids stays forbidden where a manager ignores the hints: some maximise a
// window without a maximise button (a double-click on the caption), some minimise one without a
// minimise button (openbox's window menu; a modal box so hidden would leave every window dead),
// some let another client resize a window of fixed size. Undone from the event loop, once Qt has
// taken the change in; the handlers never see it, so a layout made for a size the window never
// keeps does not leave the view without its picture. A form outside the task bar (the lens) is
// left to the capture, which shows it again, and to the main window's minimise, which takes it
// along.
bool QtForm::undoWhatTheDesignForbids() {
    const Qt::WindowStates s = window_->windowState();
    const bool maximised = s & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const bool minimised = (s & Qt::WindowMinimized) && !design_.minButton && design_.showInTaskbar;
    // While an undo is under way the window keeps the size it had until the manager has
    // carried it out: a resize asked for then goes out with the place the manager gave it for
    // the forbidden state (kwin's and i3's full screen at the screen's corner), and the manager,
    // having put the window back, takes it there.
    const bool resized = fixedSize() && !undoing_ && !(s & Qt::WindowMinimized) &&
                         window_->size() != window_->minimumSize();
    if (!(maximised && !design_.maxButton) && !minimised && !resized) return false;
    QMetaObject::invokeMethod(
        window_.get(),
        [this, maximised, minimised] {
            if (maximised || minimised)
                backToNormalState();
            else
                putBack();
        },
        Qt::QueuedConnection);
    // a manager that refuses the undo leaves the window where it is once the bound has passed
    if (!undoing_)
        QTimer::singleShot(kUndoBound, window_.get(), [this] {
            undoing_ = false;
            sizeOrStateMayHaveChanged();
        });
    undoing_ = true;
    return true;
}

// A window of fixed size that a manager resized regardless gets its size back where the handlers
// last saw it: the toolkit would ask for it at its place of the moment, which after a full screen
// (icewm, fluxbox make one of a window of fixed size) is the screen's corner, and the manager
// carries that out after it has put the window back.
void QtForm::putBack() {
    if (!seenClient_) return window_->resize(window_->minimumSize());
    window_->setGeometry(QRect(seenClient_->topLeft(), window_->minimumSize()));
}

// The size and state are back; the place may not be: some managers leave a window of fixed size
// at the screen's corner where they made it full screen (kwin). Looked at once the manager is
// done, so no request of the program's meets the manager between two frames (fluxbox then puts
// the client a border's width off). Only a window of fixed size: where the handlers last saw it
// is never a size it must not have, any other being undone, while a resizable one was seen
// maximised where the manager told its size before its state. Asked back as long as a disabled
// form's place: on a loaded machine kwin carries the end of the full screen out 1.5 s late, at
// the corner, after the undo's bound; a place asked back only until then left the lens there,
// and the handlers took the corner for the user's move.
void QtForm::undone() {
    if (seenClient_ && fixedSize())
        insistOnPlace(*seenClient_, kHeldPlaceTries, [] { return true; });
}

bool QtForm::fixedSize() const {
    return window_->minimumSize() == window_->maximumSize();
}

void QtForm::backToNormalState() {
    const Qt::WindowStates changed =
        Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!(window_->windowState() & changed)) return;
    window_->setWindowState(window_->windowState() & ~changed);
    window_->show();
}

// Under a compositor a moved window is where the screen shows it. Where the compositor draws
// frames on request, a frame of the window's own tells it the new place and the screen shows
// it there once that frame is drawn; elsewhere the screen is looked at until it shows the lens
// (whose pixels the program knows are opaque and on top) at its new place.
void QtForm::presentPlace() {
    if (!window_->isVisible()) return;
    const QPoint place = window_->geometry().topLeft();
    if (frames_.paced()) {
        if (place != framePlace_)
            frames_.present([this] { framePlace_ = window_->geometry().topLeft(); });
        return;
    }
    if (!compositor_ || place == drawnPlace_ || placeCheck_.isActive()) return;
    placeCheckEnds_ = std::chrono::steady_clock::now() + kPlaceShownBound;
    placeCheck_.start();
}

void QtForm::checkPlaceShown() {
    const bool shown = screenShowsWindow(engine_.connection(), std::uint32_t(window_->winId()));
    if (!shown && std::chrono::steady_clock::now() < placeCheckEnds_) return;
    placeCheck_.stop();
    placeShown(window_->geometry().topLeft());
}

// The form's new place is news to the timers that sleep while nothing changes (no X event
// need come with it).
void QtForm::placeShown(QPoint place) {
    if (place == drawnPlace_) return;
    drawnPlace_ = place;
    engine_.gate().activity.changed();
}

// A window the manager frames, under a compositor that reports no frames, has its new size looked
// for on the screen: its own pixels where it is now, and something else where it was and is no
// longer (at the same corner, a smaller window's pixels are the bigger one's too). A size that
// comes back to the one the screen shows needs no look, nor one the screen has not shown yet.
void QtForm::presentSize() {
    if (!sizeWatched_) return;
    if (!window_->isVisible() || (window_->windowState() & Qt::WindowMinimized))
        return stopSizeCheck();
    const QRect now = outer();
    if (!shownOuter_ || now.size() == shownOuter_->size()) {
        stopSizeCheck();
        shownOuter_ = now;
        return;
    }
    if (sizeCheck_.isActive() && now == checkedOuter_) return;
    if (!sizeCheck_.isActive()) // changes in a row (a drag of the border) count by the bound
        sizeCheckEnds_ = std::chrono::steady_clock::now() + kSizeShownBound;
    checkedOuter_ = now;
    std::vector<Rect> cut = othersOuter();
    cut.push_back(rectOf(now));
    const std::vector<Rect> left = without(rectOf(*shownOuter_), cut);
    leftBehind_.reset();
    if (!left.empty()) leftBehind_.emplace(engine_.connection(), left);
    sizeCheck_.start();
}

void QtForm::checkSizeShown() {
    if (!window_->isVisible()) return stopSizeCheck();
    if (leftBehind_ && leftBehind_->changed()) leftBehind_.reset();
    const bool shown =
        !leftBehind_ && screenShowsWindowAt(engine_.connection(), std::uint32_t(window_->winId()),
                                            rectOf(window_->geometry()), othersOuter());
    if (!shown && std::chrono::steady_clock::now() < sizeCheckEnds_) return;
    sizeShown();
}

// The handlers see the new size now: the change watcher (no X event need come with it) and the
// layout that waited for it.
void QtForm::sizeShown() {
    stopSizeCheck();
    shownOuter_ = outer();
    engine_.gate().activity.changed();
    sizeOrStateMayHaveChanged();
}

void QtForm::stopSizeCheck() {
    sizeCheck_.stop();
    leftBehind_.reset();
    if (!window_->isVisible() || (window_->windowState() & Qt::WindowMinimized))
        shownOuter_.reset();
}

std::vector<Rect> QtForm::othersOuter() const {
    std::vector<Rect> others;
    for (const QtForm* form : engine_.forms())
        if (form != this && form->window_ && form->window_->isVisible())
            others.push_back(rectOf(form->outer()));
    return others;
}

// A manager tells a change in several events (fvwm and xfwm4 the full screen's size before its
// state, then the frame it takes away, and the steps back once the program undoes it): those
// that come together are taken in at once, and while an undo is under way the steps back are no
// change either. Were each step delivered, the layouts for sizes the window never keeps would
// wipe the view, and the change watcher, which never saw them, would not capture it again once
// the window is back at its size.
void QtForm::sizeOrStateMayHaveChanged() {
    if (!shown_ || !loaded_) return;
    presentPlace(); // at once: the compositor shows the new place with the next frame
    presentSize();
    if (settleQueued_) return;
    settleQueued_ = true;
    QMetaObject::invokeMethod(
        window_.get(),
        [this] {
            settleQueued_ = false;
            deliverSizeOrState();
        },
        Qt::QueuedConnection);
}

void QtForm::deliverSizeOrState() {
    if (!shown_ || !loaded_) return;
    presentPlace();
    presentSize();
    if (heldClient_) return keepHeld(); // no change the program sees: it is undone
    if (undoWhatTheDesignForbids()) return;
    const QSize size = outer().size();
    const int state = WindowState();
    const bool unchanged = size == lastSize_ && state == lastState_;
    if (undoing_ && !unchanged) return;
    if (undoing_)
        undone();
    else
        seenClient_ = window_->geometry();
    undoing_ = false;
    // Laid out once the screen shows the new size, which the layout reads (sizeShown)
    if (unchanged || sizeCheck_.isActive()) return;
    lastSize_ = size;
    lastState_ = state;
    engine_.gate().deliver(design_.name + ".Form_Resize", Form_Resize);
}

Timer& QtForm::timer(std::string_view name) {
    built();
    for (auto& t : timers_)
        if (t->name() == name) return *t;
    throw Failure(design_.name + " has no timer " + std::string(name));
}

PictureBox& QtForm::pictureBox(std::string_view name) {
    built();
    for (auto& p : pictures_)
        if (p->name() == name) return *p;
    throw Failure(design_.name + " has no picture box " + std::string(name));
}

MenuItem& QtForm::menu(std::string_view name) {
    return findNamed(menus_, name, design_.name);
}
CommandButton& QtForm::button(std::string_view name) {
    return findNamed(buttons_, name, design_.name);
}
Label& QtForm::label(std::string_view name) {
    built();
    return findNamed(labels_, name, design_.name);
}
CommonDialog& QtForm::commonDialog(std::string_view name) {
    return findNamed(dialogs_, name, design_.name);
}

} // namespace platform::qt
