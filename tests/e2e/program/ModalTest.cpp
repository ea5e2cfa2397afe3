#include "MenuKeyboard.h"
#include "RunningQuorvel.h"

#include <functional>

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

// Each window as a person sees it: where it is, and whether it is on screen in its normal
// state. The client area, since a frame that offers no resize may drop its grip meanwhile.
struct Seen {
    Rect client;
    bool normal = false;
    bool operator==(const Seen&) const = default;
};

Seen seen(const RunningQuorvel& q, xcb_window_t w) {
    const auto state = cardinalProperty(q.x(), w, "WM_STATE");
    return {clientRect(q.x(), w), isViewable(q.x(), w) && !state.empty() && state[0] == 1};
}

} // namespace

// While the about box is open the other windows are disabled, as the forms engine does it:
// whatever the manager offers, neither the lens nor the main window moves, changes size or
// minimises, and both are as they were while the box is still open.
class WhileTheAboutBoxIsOpen : public ::testing::TestWithParam<ManagerAction> {
protected:
    void SetUp() override {
        SKIP_WHERE_THE_MANAGER_DIFFERS();
        ASSERT_TRUE(waitUntil([&] { return isViewable(q.x(), q.lens); }, kPatience));
        syncWindowManager(q.session);
        keyboard.choose("h", "a");
        const auto box = waitForClient(q.x(), "バージョン情報");
        ASSERT_TRUE(box);
        about = *box;
        ASSERT_TRUE(waitUntil([&] { return isViewable(q.x(), about); }, kPatience));
        syncWindowManager(q.session);
    }
    RunningQuorvel q;
    MenuKeyboard keyboard{q};
    xcb_window_t about = 0;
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
TEST(AfterTheAboutBox, TheLensMovesByItsCaptionAgain) {
    SKIP_WHERE_THE_MANAGER_DIFFERS();
    RunningQuorvel q;
    MenuKeyboard keyboard{q};
    ASSERT_TRUE(waitUntil([&] { return isViewable(q.x(), q.lens); }, kPatience));
    keyboard.choose("h", "a");
    const auto about = waitForClient(q.x(), "バージョン情報");
    ASSERT_TRUE(about && waitUntil([&] { return isViewable(q.x(), *about); }, kPatience));
    syncWindowManager(q.session); // kwin maps the box a moment before it is in its place
    const Rect box = clientRect(q.x(), *about);
    click(q.session, {box.x + 88 + 48, box.y + 112 + 12}); // 了解
    ASSERT_TRUE(waitUntil([&] { return !isViewable(q.x(), *about); }, kPatience));
    const Rect before = q.lensFrame();
    dragCaption(q, q.lens, {150, 120});
    EXPECT_TRUE(waitUntil([&] { return q.lensFrame().x > before.x + 100; }, kPatience))
        << "the lens stayed at " << q.lensFrame() << " after its caption was dragged";
}
