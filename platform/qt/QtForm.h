#pragma once

#include "platform/Design.h"
#include "platform/Form.h"
#include "platform/Named.h"
#include "platform/qt/FramePacer.h"
#include "platform/qt/QtControls.h"
#include "platform/qt/X11Hints.h"
#include "platform/qt/X11ScreenShows.h"

#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEventLoop;

namespace platform::qt {

class QtEngine;
class QtForm;

// The top-level window of a form; its client area is the central widget, below
// the menu bar where the form has one.
class FormWindow final : public QMainWindow {
public:
    explicit FormWindow(QtForm& form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QtForm& form_;
};

class QtForm final : public Form {
public:
    QtForm(const FormDesign& design, QtEngine& engine);
    ~QtForm() override;

    double Left() const override;
    double Top() const override;
    double Width() const override;
    double Height() const override;
    int WindowState() const override;
    void Show(int modal = 0) override;
    void Hide() override;
    bool Visible() const override;
    void setVisible(bool visible) override;
    void Unload() override;
    const Bitmap* Picture() const override { return nullptr; }
    Timer& timer(std::string_view name) override;
    PictureBox& pictureBox(std::string_view name) override;
    MenuItem& menu(std::string_view name) override;
    CommandButton& button(std::string_view name) override;
    Label& label(std::string_view name) override;
    CommonDialog& commonDialog(std::string_view name) override;

    [[nodiscard]] const FormDesign& design() const { return design_; }
    [[nodiscard]] QMainWindow& window() { return built(); }
    // Whether the window exists yet: an X event can only be about a window that does.
    [[nodiscard]] bool hasWindow() const { return window_ != nullptr; }
    // Delivers Form_Resize, once the events that came with this one are taken in, when the
    // outer size or the state differs from the last one delivered; the window manager's frame
    // arriving counts as a change of size.
    void sizeOrStateMayHaveChanged();
    // The window asks to close: a form without a control box refuses, any other unloads.
    void closeRequested();
    // The program ended: close without any event of its own.
    void close();
    // The manager reported a new frame for the window: the outer rectangle is read again.
    void frameExtentsChanged();
    // Another client destroyed the native window: a form that can close is closed, as if
    // the user had closed it.
    void nativeWindowDestroyed();
    // While another form is modal this one is disabled: it keeps the place, size and normal
    // state it has now, whatever the manager lets a person or another client do to it.
    void hold();
    void release();
    // A client message to the window: the compositor's reports of drawn frames among them.
    void clientMessage(const xcb_client_message_event_t& message) { frames_.handle(message); }

private:
    FormWindow& built() const; // building it first if it is not yet
    void build();
    [[nodiscard]] bool framesItself() const;
    [[nodiscard]] bool fixedSize() const; // its border lets no one resize it
    QWidget* buildClientArea();
    void buildControls(QWidget* client);
    void furnish();
    void buildMenus();
    void placeClientArea();
    void presentPlace();
    void checkPlaceShown();
    void placeShown(QPoint place);
    void presentSize();
    void checkSizeShown();
    void sizeShown();
    void stopSizeCheck();
    [[nodiscard]] std::vector<Rect> othersOuter() const; // the program's other windows shown
    void load();
    void runModal();
    void learnFrame(std::chrono::milliseconds bound);
    void prepareFirstPaint();
    [[nodiscard]] bool managed(); // whether a window manager runs, asked once per first show
    void frameLearned(const FrameExtents& frame);
    void centreOnScreen();
    void settlePlace();
    void awaitPlace() const;
    bool undoWhatTheDesignForbids(); // whether it undoes something
    void deliverSizeOrState();
    // Out of a minimised, maximised or full-screen state, shown again.
    void backToNormalState();
    void keepHeld();
    void insistOnPlace(QRect place, int tries, std::function<bool()> wanted);
    void putBack(); // a window of fixed size, to its size where the handlers last saw it
    void undone();
    [[nodiscard]] QRect outer() const;
    [[nodiscard]] TwipsRect outerTwips() const;

    FormDesign design_;
    QtEngine& engine_;
    std::unique_ptr<FormWindow> window_;
    FrameExtents frame_;         // the manager's last report; kept while it reports none
    bool frameDirty_ = true;     // a report came that is not read yet
    bool frameReported_ = false; // the manager has told a frame at least once
    bool frameAsked_ = false;    // the manager was asked for the frame before the map
    std::optional<bool> managed_;
    // Where the client area was when the program hid the window: managers that let a window go
    // put it elsewhere (mutter at its frame's corner), which is no move the user made.
    std::optional<QRect> hiddenClient_;
    std::optional<QRect> heldClient_; // where a disabled form stays while another is modal
    std::optional<QRect> seenClient_; // the client area as the handlers last saw it
    // Under a compositor that draws frames on request, a form is where the screen shows it: a
    // capture after a move reads the screen with the lens drawn at its new place, not still at
    // the old one inside the block.
    FramePacer frames_;
    QPoint framePlace_;                // the client area's top-left as the last frame put it
    std::optional<QPoint> drawnPlace_; // as the screen shows it
    // Under a compositor that reports no frames, the screen is looked at until it shows the lens
    // where it is, within a bound.
    bool compositor_ = false;
    QTimer placeCheck_;
    std::chrono::steady_clock::time_point placeCheckEnds_;
    // Under a compositor that reports no frames, a new size of a window the manager frames counts
    // (for the handlers, who read it as the window's Width and Height) once the screen shows the
    // window at it, within a bound: a capture after the main window is back from a maximise
    // reads the screen with the big window gone, not still over the block.
    bool sizeWatched_ = false;
    QTimer sizeCheck_;
    std::chrono::steady_clock::time_point sizeCheckEnds_;
    std::optional<QRect> shownOuter_; // the outer rectangle as the screen last showed it
    QRect checkedOuter_;              // the one the screen is looked at for
    // The screen where the window was and is no longer, as it was when the size changed; until
    // it shows something else there, the compositor has not drawn the change.
    std::optional<ScreenPixels> leftBehind_;
    bool loaded_ = false;
    bool furnished_ = false; // the menu bar made and the window put at its place
    bool shown_ = false;
    bool firstPaintPrepared_ = false;
    bool settleQueued_ = false; // a look at the size and state is due once the events are in
    bool undoing_ = false;      // the manager is asked to undo what the design forbids
    QSize lastSize_;
    int lastState_ = -1;
    QEventLoop* modalLoop_ = nullptr;
    std::vector<std::unique_ptr<QtTimer>> timers_;
    std::vector<std::unique_ptr<QtPictureBox>> pictures_;
    Named<QtMenuItem> menus_;
    Named<QtButton> buttons_;
    Named<QtLabel> labels_;
    Named<QtCommonDialog> dialogs_;
};

} // namespace platform::qt
