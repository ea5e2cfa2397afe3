/*
 * Builds a real window from a form's design and turns its messages into the form's events. The
 * constructor makes the window, then the controls, then the menus; the first Show loads the form,
 * starts its timers and delivers the first Resize. After that formProc passes each message to
 * handle, which sends clicks, ticks and size changes on through the engine's gate. The flags
 * loaded_, shown_ and modal_ decide which events may still go out. Closing hides the window and
 * resets the flags but keeps the window, so a later Show loads the form afresh.
 */
#include "platform/win32/Win32Form.h"

#include "platform/Failure.h"
#include "platform/Units.h"
#include "platform/win32/Resources.h"
#include "platform/win32/Wide.h"
#include "platform/win32/Win32Engine.h"
#include "platform/win32/Xpm.h"

#include <algorithm>
#include <type_traits>

namespace platform::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"QuorvelForm";
// Menu items count up from 100 and buttons from 1000, and both arrive as WM_COMMAND, so the two
// ranges must not meet.
constexpr WORD kFirstMenuCommand = 100;
constexpr WORD kFirstButtonCommand = 1000;

// The form's own colour for the back, as the forms engine takes it.
constexpr OleColor kButtonFace = 0x00F0F0F0;

// WS_CLIPCHILDREN keeps the form's own erasing and painting off its child windows. A fixed tool
// window gets neither a sizing frame nor the minimise and maximise boxes, and those boxes also
// need the control box, since Windows shows them only beside a system menu.
DWORD styleFor(const FormDesign& d) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    if (d.controlBox) style |= WS_SYSMENU;
    if (d.border == BorderStyle::FixedToolWindow) return style;
    style |= WS_THICKFRAME;
    if (d.controlBox && d.minButton) style |= WS_MINIMIZEBOX;
    if (d.controlBox && d.maxButton) style |= WS_MAXIMIZEBOX;
    return style;
}

DWORD exStyleFor(const FormDesign& d) {
    // A window kept out of the task bar (the lens) never takes the activation either:
    // otherwise minimising the main window hands the activation to the lens, the lens
    // hides, and the activation falls back on the minimised main window, which a
    // window manager then restores at once.
    if (!d.showInTaskbar) return WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    if (d.border == BorderStyle::FixedToolWindow) return WS_EX_TOOLWINDOW;
    return WS_EX_APPWINDOW;
}

LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // While CreateWindowExW runs, window_ is still empty, so the messages of creation go to
    // DefWindowProcW. Passing them on would let handle work with a null window.
    if (form && form->window() == window) return form->handle(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void Win32Form::registerClass(HINSTANCE instance) {
    WNDCLASSEXW cls = windowClass(instance, formProc, kFormClass);
    // Without CS_DBLCLKS Windows sends this class no double-click messages.
    cls.style = CS_DBLCLKS;
    if (!RegisterClassExW(&cls)) throw Failure("RegisterClassExW of the form failed");
}

Win32Form::Win32Form(const FormDesign& design, Win32Engine& engine)
    : design_(design), engine_(engine) {
    // Registered only once build has succeeded: if it throws, the destructor does not run, and the
    // engine would keep a pointer to a form that is gone.
    build();
    engine_.registerForm(this);
}

// The engine forgets the form first, so that End and the modal Show no longer reach it while its
// parts go.
Win32Form::~Win32Form() {
    engine_.forget(this);
    pictures_.clear(); // the children go before their parent
}

void Win32Form::build() {
    style_ = styleFor(design_);
    exStyle_ = exStyleFor(design_);
    backBrush_.reset(CreateSolidBrush(design_.backColor.value_or(kButtonFace)));
    font_ = design_.font ? fontOf(*design_.font) : systemUiFont();
    // The client area goes exactly where the design puts it: the outer rectangle is
    // worked out from the real styles and the menu bar.
    startOuter_ = pixelsOf(design_.client);
    // The menu bar is attached only at the end of build, so its height is counted in here by the
    // flag. The outer size stays right when SetMenu later takes that row.
    if (!AdjustWindowRectEx(&startOuter_, style_, design_.menus.empty() ? FALSE : TRUE, exStyle_))
        throw Failure("AdjustWindowRectEx failed");
    window_.reset(CreateWindowExW(
        exStyle_, kFormClass, widen(design_.caption).c_str(), style_, startOuter_.left,
        startOuter_.top, startOuter_.right - startOuter_.left, startOuter_.bottom - startOuter_.top,
        nullptr, nullptr, GetModuleHandleW(nullptr), this));
    if (!window_) throw Failure("CreateWindowExW of " + design_.name + " failed");
    // Placed once more now that the window answers for itself: creation enlarges a
    // window smaller than the system's minimum tracking size, as the lens is.
    SetWindowPos(window_.get(), nullptr, startOuter_.left, startOuter_.top,
                 startOuter_.right - startOuter_.left, startOuter_.bottom - startOuter_.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (design_.icon) {
        SendMessageW(window_.get(), WM_SETICON, ICON_SMALL,
                     reinterpret_cast<LPARAM>(programIcon(GetSystemMetrics(SM_CXSMICON))));
        SendMessageW(window_.get(), WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(programIcon(GetSystemMetrics(SM_CXICON))));
    }
    // Boxes to be raised are collected and lifted after every control exists. They go up in design
    // order, so the last one ends highest.
    std::vector<Win32PictureBox*> onTop;
    for (const auto& control : design_.controls)
        buildControl(control, onTop);
    for (Win32PictureBox* box : onTop)
        SetWindowPos(box->window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    buildMenus();
}

void Win32Form::buildControl(const ControlDesign& control, std::vector<Win32PictureBox*>& onTop) {
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, TimerDesign>) {
                // Made with the first timer, because it needs the window. The timers keep a
                // reference to it; it is declared before them in the class and so outlives them.
                if (!systemTimers_) systemTimers_ = std::make_unique<SystemTimers>(window_.get());
                // The number is taken before the timer is added: the first gets 1, the second 2.
                // Zero is not used, and tick finds the timer again by this number.
                timers_.push_back(std::make_unique<Win32Timer>(engine_.sleepingTimers(),
                                                               design_.name, c, *systemTimers_,
                                                               UINT_PTR(timers_.size() + 1)));
            } else if constexpr (std::is_same_v<T, PictureBoxDesign>) {
                pictures_.push_back(std::make_unique<Win32PictureBox>(c, window_.get()));
                if (c.onTop) onTop.push_back(pictures_.back().get());
            } else if constexpr (std::is_same_v<T, ImageDesign>) {
                const RECT r = pixelsOf(c.rect);
                // With a border the picture moves in by one pixel on each side: an area 34 pixels
                // wide stretches it to 32 and draws it in columns 1 to 32, so columns 0 and 33
                // stay black.
                const int border = c.border ? 1 : 0;
                const Pixel back = toPixel(design_.backColor.value_or(kButtonFace));
                const Bitmap& picture = pictureOf(c.picture);
                const int width = r.right - r.left, height = r.bottom - r.top;
                Bitmap drawn(width, height, kBlack); // the border, where there is one
                const Bitmap inner =
                    c.stretch ? stretchedOver(picture, width - 2 * border, height - 2 * border,
                                              back)
                              : stretchedOver(picture, picture.width(), picture.height(), back);
                // The second test in each loop cuts off an unstretched picture that is larger than
                // its area, which would otherwise be written past the end of drawn.
                for (int y = 0; y < inner.height() && y + border < height; ++y)
                    for (int x = 0; x < inner.width() && x + border < width; ++x)
                        drawn.view().row(y + border)[x + border] = inner.at(x, y);
                images_.push_back({{r.left, r.top}, std::move(drawn)});
            } else if constexpr (std::is_same_v<T, LabelDesign>) {
                const RECT r = pixelsOf(c.rect);
                // A label is text that paint draws, not a child window; the Win32Label beside it
                // serves callers who ask for the caption.
                drawnLabels_.push_back({{r.left, r.top}, widen(c.caption)});
                labels_.emplace_back(c.name, std::make_unique<Win32Label>(c.caption));
            } else if constexpr (std::is_same_v<T, CommonDialogDesign>) {
                dialogs_.emplace_back(c.name, std::make_unique<Win32CommonDialog>(window_.get()));
            } else if constexpr (std::is_same_v<T, CommandButtonDesign>) {
                const RECT r = pixelsOf(c.rect);
                // Counted over the buttons alone: 1000, 1001 and so on. The same number is the
                // child window's id, which GetDlgItem in Show looks up.
                const auto id = WORD(kFirstButtonCommand + buttons_.size());
                HWND push = CreateWindowExW(
                    0, L"BUTTON", widen(c.caption).c_str(),
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, r.left, r.top,
                    r.right - r.left, r.bottom - r.top, window_.get(),
                    reinterpret_cast<HMENU>(UINT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
                if (!push) throw Failure("CreateWindowExW of a button failed");
                SendMessageW(push, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
                // The button lives on the heap, so the address of its Click kept in commands_
                // stays good when buttons_ grows.
                auto& b = *buttons_.emplace_back(c.name, std::make_unique<Win32Button>()).second;
                commands_.push_back({id, design_.name + "." + c.name + "_Click", &b.Click});
                // Zero means no default button yet, so the first button of the design keeps the
                // place.
                if (defaultButton_ == 0) defaultButton_ = id;
            }
        },
        control);
}

// Turns the flat list of menu entries into a bar with popups. An entry at level 0 opens a new
// popup, and every entry at another level joins the latest one, so there are no deeper submenus.
void Win32Form::buildMenus() {
    if (design_.menus.empty()) return;
    HMENU bar = CreateMenu();
    HMENU current = nullptr;
    for (const MenuDesign& m : design_.menus) {
        // Headings and separators get an item too, so that menu finds them by name, but they enter
        // no command and a choice in the menu cannot click them.
        auto& item = *menus_.emplace_back(m.name, std::make_unique<Win32MenuItem>()).second;
        const std::wstring caption = widen(m.caption);
        if (m.level == 0) {
            current = CreatePopupMenu();
            // With MF_POPUP the id argument carries the popup's handle, and the popup is then
            // destroyed along with the bar.
            AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(current),
                        caption.c_str());
            continue;
        }
        // An entry below level 0 needs a heading before it; a design that starts with one is
        // refused.
        if (!current) throw Failure("menu item " + m.name + " has no menu");
        if (m.caption == "-") {
            AppendMenuW(current, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        // Counted over all commands, and the buttons are already among them: after one button the
        // first menu item gets 101. The ids stay below the buttons' range while there are fewer
        // than 900 commands.
        const auto id = WORD(kFirstMenuCommand + commands_.size());
        AppendMenuW(current, MF_STRING, id, caption.c_str());
        commands_.push_back({id, design_.name + "." + m.name + "_Click", &item.Click});
    }
    SetMenu(window_.get(), bar); // the window owns the menu from here on
}

TwipsRect Win32Form::outerTwips() const {
    // Windows parks a minimised window at a place off the screen, so its real rectangle would say
    // nothing useful; a fixed one is reported instead.
    if (IsIconic(window_.get())) return kMinimizedOuter;
    RECT r{};
    if (!GetWindowRect(window_.get(), &r)) throw Failure("GetWindowRect failed");
    return {pixelsToTwips(r.left), pixelsToTwips(r.top), pixelsToTwips(r.right - r.left),
            pixelsToTwips(r.bottom - r.top)};
}

double Win32Form::Left() const {
    return outerTwips().left;
}
double Win32Form::Top() const {
    return outerTwips().top;
}
double Win32Form::Width() const {
    return outerTwips().width;
}
double Win32Form::Height() const {
    return outerTwips().height;
}

int Win32Form::WindowState() const {
    if (IsIconic(window_.get())) return vbMinimized;
    if (IsZoomed(window_.get())) return vbMaximized;
    return vbNormal;
}

void Win32Form::load() {
    // Set before the event, so that a Form_Load handler that shows its own form does not load it a
    // second time.
    loaded_ = true;
    engine_.gate().deliver(design_.name + ".Form_Load", Form_Load);
    // End has already stopped every timer of the form, and starting them now would set them
    // running again.
    if (engine_.gate().ended()) return;
    for (auto& t : timers_)
        t->start();
}

// Loads the form if need be, disables the other windows for a modal call, shows the window, and
// delivers the first Resize. A modal call then stays in runModal until the form closes or the
// program ends.
void Win32Form::Show(int modal) {
    if (!loaded_) load();
    // Form_Load may have ended the program or unloaded this very form, and then there is nothing
    // left to show.
    if (engine_.gate().ended() || !loaded_) return;
    const bool wasVisible = IsWindowVisible(window_.get()) != FALSE;
    if (design_.startUpPosition == StartUpPosition::CenterScreen && !wasVisible)
        centreOnWorkArea();
    if (modal == 1 && !modal_) {
        modal_ = true;
        for (HWND other : engine_.topLevelWindows())
            if (other != window_.get() && IsWindowEnabled(other)) {
                EnableWindow(other, FALSE);
                disabledByModal_.push_back(other);
            }
    }
    // Showing a shown window changes nothing, and asks the window manager all the same:
    // the capture shows the lens at every tick.
    if (!wasVisible) {
        engine_.gate().activity.changed();
        // A window not in the task bar (the lens) shows without taking the focus.
        ShowWindow(window_.get(), design_.showInTaskbar ? SW_SHOW : SW_SHOWNA);
    }
    if (!shown_) {
        // The size messages sent during ShowWindow were dropped because shown_ was still false.
        // Setting it first lets this call through, so the first Resize comes after Form_Load and
        // with the window on screen.
        shown_ = true;
        sizeOrStateMayHaveChanged();
    }
    if (defaultButton_ != 0) SetFocus(GetDlgItem(window_.get(), defaultButton_));
    if (modal == 1) runModal();
}

void Win32Form::centreOnWorkArea() {
    // Before the engine's run there is no main window, and the form's own monitor is used.
    HWND beside = engine_.mainWindow() ? engine_.mainWindow() : window_.get();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(beside, MONITOR_DEFAULTTOPRIMARY), &info)) return;
    RECT outer{};
    GetWindowRect(window_.get(), &outer);
    const RECT& work = info.rcWork;
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    // Half the space left over goes on each side, counted from the work area's own corner: a form
    // 400 wide on a work area from 1920 to 3840 lands at 1920 + (1920 - 400) / 2 = 2680.
    SetWindowPos(window_.get(), nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The forms engine's modal Show: the caller waits in a message loop of its own while
// the other windows take no input; timers run on.
void Win32Form::runModal() {
    MSG msg;
    // Both conditions are tested before each fetch, so a close or an End inside a handler ends the
    // loop without waiting for another message. The WM_QUIT that End posted then stays in the
    // queue for the outer loop.
    while (modal_ && !engine_.gate().ended()) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // Fetching WM_QUIT takes it off the queue, so it is posted again with its exit code.
            PostQuitMessage(int(msg.wParam)); // the outer loop ends too
            break;
        }
        // Handles Tab, Enter and Esc as in a dialog box: Enter asks the form through DM_GETDEFID,
        // and Esc comes back as IDCANCEL. A message it has handled must not be dispatched again.
        if (IsDialogMessageW(window_.get(), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    endModal();
}

void Win32Form::endModal() {
    // Both close and runModal call this, often one after the other; the second call finds nothing
    // to do.
    if (!modal_) return;
    modal_ = false;
    // given back before the box hides, so the activation returns to the program
    for (HWND other : disabledByModal_)
        EnableWindow(other, TRUE);
    disabledByModal_.clear();
}

void Win32Form::Hide() {
    // Hiding a hidden form is no change, so it reports no activity.
    if (IsWindowVisible(window_.get())) engine_.gate().activity.changed();
    ShowWindow(window_.get(), SW_HIDE);
}

bool Win32Form::Visible() const {
    return IsWindowVisible(window_.get()) != FALSE;
}

void Win32Form::setVisible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

// The event goes out while the form still counts as loaded; close then does the rest. A form that
// is not loaded gets no second Form_Unload.
void Win32Form::Unload() {
    if (!loaded_) return;
    engine_.gate().deliver(design_.name + ".Form_Unload", Form_Unload);
    close();
}

void Win32Form::close() {
    for (auto& t : timers_)
        t->stop();
    // The flags fall before the window hides, so the messages that hiding causes deliver no
    // Resize. Resetting lastState_ makes the first Resize after a new load go out even at the same
    // size.
    loaded_ = false;
    shown_ = false;
    lastState_ = -1;
    endModal();
    ShowWindow(window_.get(), SW_HIDE);
    for (auto& [name, dialog] : dialogs_)
        dialog->closeViewer();
}

void Win32Form::tick(UINT_PTR id) {
    for (auto& t : timers_)
        if (t->id() == id) return t->fired();
}

// An id without an entry is ignored.
void Win32Form::command(WORD id) {
    for (const Command& c : commands_)
        if (c.id == id) return engine_.gate().deliver(c.source, *c.click);
}

void Win32Form::sizeOrStateMayHaveChanged() {
    if (!shown_ || !loaded_) return;
    RECT r{};
    GetWindowRect(window_.get(), &r);
    const int state = WindowState();
    // A minimised form counts as one fixed size, whatever its parked rectangle is. From 400 by
    // 300, minimising delivers one Resize and restoring another, while a repeated message with the
    // same size and state delivers none.
    const SIZE size = state == vbMinimized ? SIZE{-2, -2} : SIZE{r.right - r.left, r.bottom - r.top};
    if (size.cx == lastSize_.cx && size.cy == lastSize_.cy && state == lastState_) return;
    // Remembered before the event, so a size message raised inside the Form_Resize handler is
    // compared with the new values and does not repeat the event.
    lastSize_ = size;
    lastState_ = state;
    engine_.gate().deliver(design_.name + ".Form_Resize", Form_Resize);
}

void Win32Form::paint() {
    const PaintScope scope(window_.get());
    // Images go first, so a label placed over one stays readable.
    for (const DrawnImage& image : images_)
        drawImage(scope.dc(), image.pixels.view(), image.at.x, image.at.y, scope.dirty());
    if (drawnLabels_.empty()) return;
    const Selected font(scope.dc(), font_.get());
    SetBkMode(scope.dc(), TRANSPARENT); // the labels' back is the form's
    SetTextColor(scope.dc(), RGB(0, 0, 0));
    for (const DrawnLabel& label : drawnLabels_)
        TextOutW(scope.dc(), label.at.x, label.at.y, label.text.c_str(), int(label.text.size()));
}

// Cases that return have dealt with the message in full; those that break still pass it to
// DefWindowProcW.
LRESULT Win32Form::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        if (engine_.gate().ended()) return 0;
        if (!design_.controlBox) return 0; // the lens has no way to close of its own
        // DefWindowProcW would destroy the window on WM_CLOSE. Unload merely hides it, and the
        // form can be shown again.
        Unload();
        return 0;
    case WM_TIMER:
        tick(wParam);
        return 0;
    case DM_GETDEFID: // Enter presses the form's first button, as in a dialog box
        if (defaultButton_ == 0) break;
        // DC_HASDEFID in the high word tells the caller that the low word holds a button's id.
        return MAKELRESULT(defaultButton_, DC_HASDEFID);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL && lParam == 0) { // Esc closes a form that can close
            // Posted, so that WM_CLOSE applies its own checks once the present message is done.
            PostMessageW(window_.get(), WM_CLOSE, 0, 0);
            return 0;
        }
        // A menu choice has no control handle in lParam. A button sends its handle with a
        // notification code, and of those codes only a click counts.
        if (lParam == 0 || HIWORD(wParam) == BN_CLICKED) command(LOWORD(wParam));
        return 0;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(window_.get(), &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, backBrush_.get());
        // A result other than zero tells Windows that the background is already erased.
        return 1;
    }
    case WM_PAINT:
        paint();
        return 0;
    case WM_CTLCOLORBTN:
        return reinterpret_cast<LRESULT>(backBrush_.get());
    case WM_GETMINMAXINFO: {
        // A captioned window may be made smaller than the system's minimum; the lens is.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        // Only ever lowers the limit: with a system minimum of 136, a form designed 100 wide may
        // be 100, while one designed 400 wide can still shrink to 136.
        limits->ptMinTrackSize.x =
            std::min<LONG>(limits->ptMinTrackSize.x, startOuter_.right - startOuter_.left);
        limits->ptMinTrackSize.y =
            std::min<LONG>(limits->ptMinTrackSize.y, startOuter_.bottom - startOuter_.top);
        return 0;
    }
    case WM_SIZE: // the forms engine's Resize comes with the system's own size message
        engine_.gate().activity.changed();
        sizeOrStateMayHaveChanged();
        break;
    // These must go on to DefWindowProcW: it is what sends WM_SIZE and WM_MOVE in answer to
    // WM_WINDOWPOSCHANGED, and without it no Resize would come.
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW:
    case WM_DISPLAYCHANGE:
    case WM_MOVE:
        engine_.gate().activity.changed();
        break;
    default:
        break;
    }
    return DefWindowProcW(window_.get(), message, wParam, lParam);
}

// Looks the name up exactly as the design spells it; an unknown name throws, so the reference
// returned is good for as long as the form lives.
Timer& Win32Form::timer(std::string_view name) {
    for (auto& t : timers_)
        if (t->name() == name) return *t;
    throw Failure(design_.name + " has no timer " + std::string(name));
}

PictureBox& Win32Form::pictureBox(std::string_view name) {
    for (auto& p : pictures_)
        if (p->name() == name) return *p;
    throw Failure(design_.name + " has no picture box " + std::string(name));
}

MenuItem& Win32Form::menu(std::string_view name) {
    return findNamed(menus_, name, design_.name);
}
CommandButton& Win32Form::button(std::string_view name) {
    return findNamed(buttons_, name, design_.name);
}
Label& Win32Form::label(std::string_view name) {
    return findNamed(labels_, name, design_.name);
}
CommonDialog& Win32Form::commonDialog(std::string_view name) {
    return findNamed(dialogs_, name, design_.name);
}

} // namespace platform::win32
