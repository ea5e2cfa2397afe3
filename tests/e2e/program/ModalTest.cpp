#include "MenuKeyboard.h"
#include "RunningQuorvel.h"

#include <functional>
#include <optional>
#include <sstream>

using namespace quorvel::e2e;

namespace {

// Something a window manager lets a person, or another client, do to the windows behind the
// about box.
struct ManagerAction {
    std::string name;
    std::function<void(RunningQuorvel&)> act;
};

void PrintTo(const ManagerAction& action, std::ostream* os) {
    *os << action.name;
}

void dragCaption(RunningQuorvel& q, xcb_window_t w, Point by) {
    const Point grab = q.captionOf(w);
    drag(q.session, grab, {grab.x + by.x, grab.y + by.y});
}

const std::vector<ManagerAction>& actions() {
    static const std::vector<ManagerAction> all{
        {"ACaptionDragOfTheLens",
         [](RunningQuorvel& q) {
             dragCaption(q, q.lens, {150, 120});
         }},
        {"ACaptionDragOfTheMainWindow",
         [](RunningQuorvel& q) {
             dragCaption(q, q.main, {200, 150});
         }},
        {"AnotherClientMinimisingTheMainWindow",
         [](RunningQuorvel& q) {
             ASSERT_TRUE(q.session.run({"xdotool", "windowminimize", std::to_string(q.main)}).ok());
         }},
        {"AnotherClientMovingTheMainWindow",
         [](RunningQuorvel& q) {
             ASSERT_TRUE(
                 q.session.run({"xdotool", "windowmove", std::to_string(q.main), "500", "400"})
                     .ok());
         }},
        {"AnotherClientResizingTheMainWindow",
         [](RunningQuorvel& q) {
             ASSERT_TRUE(
                 q.session.run({"xdotool", "windowsize", std::to_string(q.main), "520", "430"})
                     .ok());
         }},
    };
    return all;
}


// The override-redirect windows on screen (menus, a manager's own pop-ups), for a message.
std::string popUpsOnScreen(xcb_connection_t* c) {
    std::ostringstream shown;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, children[i]), nullptr));
        if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE)
            shown << " " << children[i] << " at " << frameRect(c, children[i]);
    }
    return shown.str();
}

// The buttons and modifiers the server holds down, as it reports them.
std::optional<std::uint16_t> pointerMask(xcb_connection_t* c) {
    const Reply<xcb_query_pointer_reply_t> p(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, rootOf(c)), nullptr));
    if (!p) return std::nullopt;
    return p->mask;
}

// The same, for a message.
std::string pointerState(xcb_connection_t* c) {
    const auto mask = pointerMask(c);
    return mask ? std::to_string(*mask) : std::string("unknown");
}

// Whether a client (the manager, in the middle of a move it runs itself) holds the pointer, so
// that a click goes to it and not to the window under the pointer.
bool pointerGrabbed(xcb_connection_t* c) {
    const Reply<xcb_grab_pointer_reply_t> grab(xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 0, rootOf(c), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c);
        return false;
    }
    return true;
}

// The keys and buttons the server holds down, the lock keys (Caps, Num) left out.
std::uint16_t heldDown(xcb_connection_t* c) {
    constexpr std::uint16_t locks = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
    return std::uint16_t(pointerMask(c).value_or(0) & 0x1fff & ~locks);
}

// The top-level window a click at `p` reaches (or the root).
xcb_window_t topLevelAt(xcb_connection_t* c, Point p) {
    const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, rootOf(c), rootOf(c), std::int16_t(p.x), std::int16_t(p.y)),
        nullptr));
    return at && at->child ? at->child : rootOf(c);
}

} // namespace

// The about box opened from the menu, with the windows behind it where they were put.
class AboutBoxOpen {
protected:
    void open() {
        ASSERT_TRUE(waitUntil([&] { return isViewable(q.x(), q.lens); }, kPatience));
        syncWindowManager(q.session);
        keyboard.choose("h", "a");
        const auto box = waitForClient(q.x(), "バージョン情報");
        ASSERT_TRUE(box);
        about = *box;
        ASSERT_TRUE(waitUntil([&] { return isViewable(q.x(), about); }, kPatience));
        // Where it opens: a manager that tells the frame only once the box is mapped (fluxbox)
        // has it a frame's height off the centre until the program has centred it anew. That
        // it opens centred is the menu test's to say, so a box never centred is waited for
        // only within the bound.
        waitUntil([&] { return q.centred(about); }, kPatience);
        syncWindowManager(q.session);
    }
    // Its button, as a person clicks it; the program handles it after everything sent before.
    void closeWithItsButton() {
        ASSERT_TRUE(waitUntil([&] { return wholeOnScreen(q.x(), about); }, kPatience));
        awaitKeysLetGo();
        const Rect box = clientRect(q.x(), about);
        const Point button{box.x + 88 + 48, box.y + 112 + 12}; // 了解
        ASSERT_TRUE(waitUntil(
            [&] { return topLevelAt(q.x(), button) == topLevelOf(q.x(), about); }, kPatience))
            << "the button is under window " << topLevelAt(q.x(), button);
        click(q.session, button);
        ASSERT_TRUE(waitUntil([&] { return !isViewable(q.x(), about); }, kPatience))
            << "its button did not close it; pop-ups on screen:" << popUpsOnScreen(q.x())
            << "; the pointer's buttons and modifiers: " << pointerState(q.x())
            << (pointerGrabbed(q.x()) ? "; a client holds the pointer" : "");
    }
    // A manager that grabs a modifier for its own use can keep the keyboard after the modifier
    // is let go: mutter, after a drag with Super held over a window behind the box (which it
    // may not move), mostly keeps the keyboard grabbed on a loaded machine with Super still
    // down as the server has it, the key's release not yet taken in, for seconds, until its
    // next click. That click is a Super click, which it takes for the start of a move of the
    // window under the pointer, so the box's button would never see it. As a person's second
    // click would, a click on the box's caption (a move of nothing, there) comes first.
    void awaitKeysLetGo() {
        if (waitUntil([&] { return heldDown(q.x()) == 0; }, 1s)) return;
        click(q.session, q.captionOf(about));
        ASSERT_TRUE(waitUntil([&] { return heldDown(q.x()) == 0; }, kPatience))
            << "the server still holds down " << heldDown(q.x());
    }
    RunningQuorvel q;
    MenuKeyboard keyboard{q};
    xcb_window_t about = 0;
};

// While the about box is open the other windows are disabled, as the forms engine does it:
// whatever the manager offers, neither the lens nor the main window moves, changes size or
// minimises, and both are as they were while the box is still open.
class WhileTheAboutBoxIsOpen : public AboutBoxOpen,
                               public ::testing::TestWithParam<ManagerAction> {
protected:
    void SetUp() override {
        SKIP_WHERE_THE_MANAGER_DIFFERS();
        open();
    }
};

TEST_P(WhileTheAboutBoxIsOpen, NeitherWindowBehindItChanges) {
    const Seen lens = seen(q, q.lens);
    const Seen main = seen(q, q.main);
    ASSERT_TRUE(lens.normal && main.normal);
    GetParam().act(q);
    syncWindowManager(q.session);
    EXPECT_TRUE(waitUntil([&] { return seen(q, q.lens) == lens; }, kPatience))
        << "the lens is at " << seen(q, q.lens).client << " instead of " << lens.client;
    EXPECT_TRUE(waitUntil([&] { return seen(q, q.main) == main; }, kPatience))
        << "the main window is at " << seen(q, q.main).client << " instead of " << main.client
        << (seen(q, q.main).normal ? "" : ", and it is not in its normal state");
    EXPECT_TRUE(isViewable(q.x(), about)) << "the about box closed";
}

INSTANTIATE_TEST_SUITE_P(Managers, WhileTheAboutBoxIsOpen, ::testing::ValuesIn(actions()),
                         [](const auto& param) { return param.param.name; });

// Once the box has closed, the windows are the user's again: the lens follows its caption.
class AfterTheAboutBox : public AboutBoxOpen, public ::testing::Test {};

TEST_F(AfterTheAboutBox, TheLensMovesByItsCaptionAgain) {
    SKIP_WHERE_THE_MANAGER_DIFFERS();
    open();
    closeWithItsButton();
    const Rect before = q.lensFrame();
    dragCaption(q, q.lens, {150, 120});
    EXPECT_TRUE(waitUntil([&] { return q.lensFrame().x > before.x + 100; }, kPatience))
        << "the lens stayed at " << q.lensFrame() << " after its caption was dragged";
}

namespace {

// What a manager's own keys do to the window that has the focus.
enum class Deed { Move, Resize, Minimise, Maximise, Close, DragWithTheModifier };

// A manager's default keys for each deed, pressed one after the other; none where it binds
// none. A move or resize by keys steps the window with the arrow keys and ends with Return.
// Every one of them also moves the window under the pointer by a drag anywhere in it with a
// modifier key held.
struct Bindings {
    std::string manager;
    std::vector<std::string> move, resize, minimise, maximise, close;
    std::string dragModifier = "alt";
    // It leaves the focus where another client puts it (XSetInputFocus) on a window behind the
    // box, so that its keys act on that window itself; the others hand it on to the box, some
    // only a moment later, so there the focus is asked of the manager alone.
    bool keepsAFocusSetByAnotherClient = false;
};

std::vector<std::string> steppedBy(std::vector<std::string> start) {
    for (int i = 0; i < 8; ++i) {
        start.push_back("Right");
        start.push_back("Down");
    }
    start.push_back("Return");
    return start;
}

// From each manager's shipped settings: xfwm4's and marco's keyboard shortcuts, GNOME's window
// keybindings (metacity, mutter), icewm's preferences, fluxbox's keys file, kwin's global
// shortcuts (Meta+PgDown, Meta+PgUp, Alt+F4); openbox binds Alt+F4 and its window menu
// (Alt+space), whose entries are chosen by their access keys. Neither fluxbox, openbox nor
// kwin binds a key to move or resize (openbox's menu greys Move and Resize out on a window
// behind the box, and the arrow keys would then wander through the menu).
const std::vector<Bindings>& bindings() {
    static const std::vector<std::string> f7 = steppedBy({"alt+F7"}), f8 = steppedBy({"alt+F8"});
    static const std::vector<Bindings> all{
        {"openbox", {}, {}, {"alt+space", "n"}, {"alt+space", "x"}, {"alt+F4"}},
        {"xfwm4", f7, f8, {"alt+F9"}, {"alt+F10"}, {"alt+F4"}, "alt", true},
        {"xfwm4-compositor", f7, f8, {"alt+F9"}, {"alt+F10"}, {"alt+F4"}, "alt", true},
        {"marco", f7, f8, {"alt+F9"}, {"alt+F10"}, {"alt+F4"}},
        {"metacity", f7, f8, {"super+h"}, {"alt+F10"}, {"alt+F4"}, "super"},
        {"mutter", f7, f8, {"super+h"}, {"alt+F10"}, {"alt+F4"}, "super"},
        {"icewm", f7, f8, {"alt+F9"}, {"alt+F10"}, {"alt+F4"}},
        {"fluxbox", {}, {}, {"alt+F9"}, {"alt+F10"}, {"alt+F4"}},
        {"kwin", {}, {}, {"super+Next"}, {"super+Prior"}, {"alt+F4"}},
        {"kwin-compositor", {}, {}, {"super+Next"}, {"super+Prior"}, {"alt+F4"}},
    };
    return all;
}

const Bindings* bindingsOf(const std::string& manager) {
    for (const Bindings& b : bindings())
        if (b.manager == manager) return &b;
    return nullptr;
}

std::vector<std::string> keysFor(const std::string& manager, Deed deed) {
    if (const Bindings* found = bindingsOf(manager)) {
        const Bindings& b = *found;
        switch (deed) {
        case Deed::DragWithTheModifier: return {b.dragModifier};
        case Deed::Move: return b.move;
        case Deed::Resize: return b.resize;
        case Deed::Minimise: return b.minimise;
        case Deed::Maximise: return b.maximise;
        case Deed::Close: return b.close;
        }
    }
    return {};
}

enum class Target { MainWindow, Lens, AboutBox };

struct KeyCase {
    std::string name;
    Target target;
    Deed deed;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// Each deed on each window behind the box; on the box itself what its design forbids (it has
// neither a minimise nor a maximise button), since a manager may keep the focus on it.
std::vector<KeyCase> keyCases() {
    const std::vector<std::pair<std::string, Deed>> deeds{{"Move", Deed::Move},
                                                          {"Resize", Deed::Resize},
                                                          {"Minimise", Deed::Minimise},
                                                          {"Maximise", Deed::Maximise},
                                                          {"Close", Deed::Close},
                                                          {"ModifierDrag",
                                                           Deed::DragWithTheModifier}};
    std::vector<KeyCase> cases;
    for (const auto& [window, target] : std::vector<std::pair<std::string, Target>>{
             {"TheMainWindow", Target::MainWindow}, {"TheLens", Target::Lens}})
        for (const auto& [name, deed] : deeds)
            cases.push_back({name + window, target, deed});
    cases.push_back({"MinimiseTheAboutBox", Target::AboutBox, Deed::Minimise});
    cases.push_back({"MaximiseTheAboutBox", Target::AboutBox, Deed::Maximise});
    return cases;
}

} // namespace

// A person's keyboard reaches the manager whatever the program disables: another client (or a
// click) may hand the focus to a window behind the box, and the manager's own keys then act on
// it. Neither window behind the box may change, nor may the program end, until the box is
// closed; then both are there as before.
class KeysWhileTheAboutBoxIsOpen : public AboutBoxOpen,
                                   public ::testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override {
        SKIP_WHERE_THE_MANAGER_DIFFERS();
        keys = keysFor(managerUnderTest().name, GetParam().deed);
        if (keys.empty())
            GTEST_SKIP() << managerUnderTest().name
                         << ": no default key for this in the test's table of bindings "
                            "(openbox, fluxbox and kwin bind none to move or resize; fvwm's "
                            "and i3's are not listed yet)";
        open();
    }
    std::vector<std::string> keys;
};

TEST_P(KeysWhileTheAboutBoxIsOpen, LeaveEveryWindowAsItsDesignAllows) {
    const Target t = GetParam().target;
    const xcb_window_t target = t == Target::Lens ? q.lens : t == Target::MainWindow ? q.main : about;
    const Seen lens = seen(q, q.lens);
    const Seen main = seen(q, q.main);
    const Seen box = seen(q, about);
    ASSERT_TRUE(lens.normal && main.normal && box.normal);
    // as a click on its task bar entry would, where the manager lets it take the focus at all
    q.askToActivate(target);
    if (bindingsOf(managerUnderTest().name)->keepsAFocusSetByAnotherClient) {
        ASSERT_TRUE(q.session.run({"xdotool", "windowfocus", std::to_string(target)}).ok());
        syncWindowManager(q.session);
    }
    SCOPED_TRACE("the keys went to " + q.session.run({"xdotool", "getwindowfocus"}).out +
                 " (main window " + std::to_string(q.main) + ", lens " + std::to_string(q.lens) +
                 ", about box " + std::to_string(about) + ")");
    if (GetParam().deed == Deed::DragWithTheModifier) {
        const Point from =
            (target == q.lens ? q.lensClientArea() : clientRect(q.x(), target)).center();
        const std::string modifier = keys.front();
        ASSERT_TRUE(q.session.run({"xdotool", "keydown", modifier}).ok());
        drag(q.session, from, {from.x + 150, from.y + 120});
        ASSERT_TRUE(q.session.run({"xdotool", "keyup", modifier}).ok());
        syncWindowManager(q.session);
    } else {
        for (const std::string& combo : keys)
            key(q.session, combo);
    }
    EXPECT_TRUE(waitUntil([&] { return seen(q, q.lens) == lens; }, kPatience))
        << "the lens is at " << seen(q, q.lens).client << " instead of " << lens.client
        << (seen(q, q.lens).normal ? "" : ", and it is not in its normal state");
    EXPECT_TRUE(waitUntil([&] { return seen(q, q.main) == main; }, kPatience))
        << "the main window is at " << seen(q, q.main).client << " instead of " << main.client
        << (seen(q, q.main).normal ? "" : ", and it is not in its normal state");
    // The box itself takes the keys where the manager or the toolkit hands the focus on to it:
    // it may be moved, resized and closed, as a person would, but neither minimised nor
    // maximised, having neither button.
    if (GetParam().deed == Deed::Minimise || GetParam().deed == Deed::Maximise) {
        EXPECT_TRUE(waitUntil([&] { return seen(q, about) == box; }, kPatience))
            << "the about box is at " << seen(q, about).client << " instead of " << box.client
            << (seen(q, about).normal ? "" : ", and it is not in its normal state");
    }
    if (isViewable(q.x(), about))
        closeWithItsButton();
    else
        EXPECT_EQ(GetParam().deed, Deed::Close) << "the about box closed";
    EXPECT_TRUE(isViewable(q.x(), q.main) && isViewable(q.x(), q.lens))
        << "a window behind the box closed";
    EXPECT_FALSE(q.process->waitExit(0ms)) << "the program ended: " << q.output();
}

INSTANTIATE_TEST_SUITE_P(Managers, KeysWhileTheAboutBoxIsOpen, ::testing::ValuesIn(keyCases()),
                         [](const auto& param) { return param.param.name; });
