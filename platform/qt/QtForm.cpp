#include "platform/qt/QtForm.h"

#include "platform/Failure.h"
#include "platform/Named.h"
#include "platform/Units.h"
#include "platform/qt/QtEngine.h"
#include "platform/qt/Resources.h"
#include "platform/qt/X11Hints.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <type_traits>

namespace platform::qt {

void FormWindow::closeEvent(QCloseEvent* event) {
    if (form_.closeRequested())
        event->accept();
    else
        event->ignore();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    form_.sizeOrStateMayHaveChanged();
}

void FormWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) form_.sizeOrStateMayHaveChanged();
}

namespace {

Qt::WindowFlags flagsFor(const FormDesign& d) {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags |= d.border == BorderStyle::FixedToolWindow ? Qt::Tool : Qt::Window;
    if (d.controlBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (d.controlBox && d.minButton) flags |= Qt::WindowMinimizeButtonHint;
    if (d.controlBox && d.maxButton) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

} // namespace

QtForm::QtForm(const FormDesign& design, QtEngine& engine) : design_(design), engine_(engine) {
    build();
    engine_.registerForm(this);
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
    auto* client = new QWidget(window_.get());
    if (design_.backColor) {
        QPalette palette = client->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(toPixel(*design_.backColor)));
        client->setPalette(palette);
        client->setAutoFillBackground(true);
    }
    window_->setCentralWidget(client);
    buildControls(client);
    buildMenus();
    placeClientArea();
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
                    pictures_.push_back(std::make_unique<QtPictureBox>(c, client));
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
                } else if constexpr (std::is_same_v<T, CommonDialogDesign>) {
                    dialogs_.emplace_back(c.name, std::make_unique<QtCommonDialog>());
                } else if constexpr (std::is_same_v<T, CommandButtonDesign>) {
                    auto* push = new QPushButton(QString::fromStdString(c.caption), client);
                    push->setGeometry(pixelsOf(c.rect));
                    auto& b = *buttons_.emplace_back(c.name, std::make_unique<QtButton>()).second;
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
        auto& item = *menus_.emplace_back(m.name, std::make_unique<QtMenuItem>()).second;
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
    const int menu = design_.menus.empty() ? 0 : window_->menuBar()->sizeHint().height();
    if (design_.border == BorderStyle::FixedToolWindow)
        window_->setFixedSize(client.width(), client.height());
    window_->setGeometry(client.x(), client.y() - menu, client.width(), client.height() + menu);
}

QRect QtForm::outer() const {
    return window_->frameGeometry();
}

TwipsRect QtForm::outerTwips() const {
    if (WindowState() == vbMinimized) return kMinimizedOuter;
    const QRect r = outer();
    return {pixelsToTwips(r.x()), pixelsToTwips(r.y()), pixelsToTwips(r.width()),
            pixelsToTwips(r.height())};
}

double QtForm::Left() const {
    return outerTwips().left;
}
double QtForm::Top() const {
    return outerTwips().top;
}
double QtForm::Width() const {
    return outerTwips().width;
}
double QtForm::Height() const {
    return outerTwips().height;
}

int QtForm::WindowState() const {
    const Qt::WindowStates s = window_->windowState();
    if (s & Qt::WindowMinimized) return vbMinimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return vbMaximized;
    return vbNormal;
}

void QtForm::load() {
    const auto window = std::uint32_t(window_->winId()); // the native window, not yet mapped
    setWindowManagerHints(engine_.connection(), window, design_);
    loaded_ = true;
    engine_.gate().deliver(design_.name + ".Form_Load", Form_Load);
    if (engine_.gate().ended()) return;
    for (auto& t : timers_)
        t->start();
}

void QtForm::Show(int modal) {
    if (!loaded_) load();
    if (engine_.gate().ended() || !loaded_) return;
    if (design_.startUpPosition == StartUpPosition::CenterScreen && !window_->isVisible()) {
        // the client area, known before the window manager adds a frame, so the form
        // opens at the same place every time
        QRect client = window_->geometry();
        client.moveCenter(window_->screen()->geometry().center());
        window_->setGeometry(client);
    }
    if (modal == 1) window_->setWindowModality(Qt::ApplicationModal);
    if (!window_->isVisible()) engine_.gate().activity.changed();
    window_->show();
    if (!shown_) {
        shown_ = true;
        sizeOrStateMayHaveChanged();
    }
    if (modal == 1) runModal();
}

void QtForm::runModal() {
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
}

void QtForm::Hide() {
    if (window_->isVisible()) engine_.gate().activity.changed();
    window_->hide();
}

bool QtForm::Visible() const {
    return window_->isVisible();
}

void QtForm::setVisible(bool visible) {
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
    window_->hide();
    window_->setWindowModality(Qt::NonModal);
    if (modalLoop_) modalLoop_->quit();
}

bool QtForm::closeRequested() {
    if (engine_.gate().ended()) return true;
    if (!design_.controlBox) return false; // the window has no way to close of its own
    Unload();
    return true;
}

void QtForm::sizeOrStateMayHaveChanged() {
    if (!shown_ || !loaded_) return;
    const QSize size = outer().size();
    const int state = WindowState();
    if (size == lastSize_ && state == lastState_) return;
    lastSize_ = size;
    lastState_ = state;
    engine_.gate().deliver(design_.name + ".Form_Resize", Form_Resize);
}

Timer& QtForm::timer(std::string_view name) {
    for (auto& t : timers_)
        if (t->name() == name) return *t;
    throw Failure(design_.name + " has no timer " + std::string(name));
}

PictureBox& QtForm::pictureBox(std::string_view name) {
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
    return findNamed(labels_, name, design_.name);
}
CommonDialog& QtForm::commonDialog(std::string_view name) {
    return findNamed(dialogs_, name, design_.name);
}

} // namespace platform::qt
