#include "SimDesktop.h"

#include <functional>

class Layout : public SimDesktop {
protected:
    struct Sizes {
        int viewW, viewH, bufferW, bufferH;
        friend bool operator==(const Sizes&, const Sizes&) = default;
    };
    Sizes sizes() { return {view().Width(), view().Height(), buffer().Width(), buffer().Height()}; }
    int wipes() { return form1().simPictureBox("Picture2").paints; }
    bool viewIsBlank() {
        const platform::Pixel blank = view().backColor();
        return !firstMismatch(view().Image(), [&](int, int) { return blank; });
    }
};

TEST_F(Layout, SizesFollowTheOuterRectangle) {
    const struct {
        double width, height;
        Sizes want;
    } cases[] = {
        {4710, 5175, {306, 298, 153, 159}},
        {4710, 705, {306, 0, 153, 10}}, // the view's height reaches 0 and the layout completes
        {120, 5175, {0, 298, 0, 159}},
        {9000, 9000.5, {592, 553, 296, 287}},  // fractions round half to even
        {18000, 15000, {1192, 953, 596, 486}}, // 486.5 -> 486
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        form1().resizeTo(c.width, c.height);
        EXPECT_EQ(sizes(), c.want);
        EXPECT_TRUE(viewIsBlank());
        EXPECT_TRUE(form3().Visible());
    }
}

// A size a picture area refuses ends the layout at that step: the lens hides, later
// steps do not run and nothing is wiped.
TEST_F(Layout, ARefusedSizeHidesTheLensAndSkipsTheRest) {
    const struct {
        double width, height;
        int viewW, viewH; // what the view is left with
    } cases[] = {
        {4710, 690, 306, 299}, // fails at the first step
        {105, 5175, 306, 298}, // the height is set, the width fails
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        form1().resizeTo(4590 + 120, 4485 + 705); // back to the start sizes
        capture();
        const Sizes before = sizes();
        const int painted = wipes();
        form1().resizeTo(c.width, c.height);
        EXPECT_EQ(sizes(), (Sizes{c.viewW, c.viewH, before.bufferW, before.bufferH}));
        EXPECT_EQ(wipes(), painted);
        EXPECT_FALSE(form3().Visible());
    }
}

TEST_F(Layout, AFailureAtEachStepSkipsTheStepsAfterIt) {
    const char* steps[] = {"Picture2.setHeight", "Picture2.setWidth",   "Picture1.setHeight",
                           "Picture1.setWidth",  "Picture1.setPicture", "Picture2.setPicture"};
    for (int failing = 0; failing < 6; ++failing) {
        SCOPED_TRACE(steps[failing]);
        form1().resizeTo(4710, 5175);
        form3().Show();
        const int bufferPaints = form1().simPictureBox("Picture1").paints;
        const int viewPaints = wipes();
        sim.failures.failAt(steps[failing]);
        form1().resizeTo(6000, 6000);
        sim.failures.clear();
        const Sizes s = sizes();
        EXPECT_EQ(s.viewH, failing > 0 ? 353 : 298);
        EXPECT_EQ(s.viewW, failing > 1 ? 392 : 306);
        EXPECT_EQ(s.bufferH, failing > 2 ? 186 : 159); // 186.5 -> 186
        EXPECT_EQ(s.bufferW, failing > 3 ? 196 : 153);
        EXPECT_EQ(form1().simPictureBox("Picture1").paints, bufferPaints + (failing > 4));
        EXPECT_EQ(wipes(), viewPaints);
        EXPECT_FALSE(form3().Visible());
    }
}

// A minimised window is small: its layout fails and hides the lens; restored, the
// layout wipes the view and the watcher sees the size change back.
TEST_F(Layout, MinimisingAndRestoringLayOutAgainAndTheViewIsTakenAgain) {
    sim.advance(5);
    const Sizes before = sizes();
    const int painted = wipes();
    form1().setWindowState(platform::vbMinimized);
    EXPECT_EQ(wipes(), painted);
    EXPECT_FALSE(form3().Visible());
    sim.advance(200);
    EXPECT_FALSE(form3().Visible()); // the guard hides it after every capture
    form1().setWindowState(platform::vbNormal);
    EXPECT_EQ(sizes(), before);
    EXPECT_TRUE(viewIsBlank());
    sim.advance(3);
    EXPECT_FALSE(viewIsBlank());
    EXPECT_TRUE(form3().Visible());
}

TEST_F(Layout, AfterALayoutTheNextTicksRepaintTheView) {
    sim.advance(5);
    form1().resizeTo(6000, 6000);
    ASSERT_TRUE(viewIsBlank());
    sim.advance(2);
    EXPECT_FALSE(viewIsBlank());
    EXPECT_EQ(view().Image().at(0, 0),
              sim::SimEngine::patternPixel(int((form3().Left() + form3().Width()) / 15),
                                           int((form3().Top() + form3().Height()) / 15)));
}

// A change the handlers were told of and that is taken back before the watcher's next tick
// (another client's request undone, a manager telling a change in steps) wipes the view all
// the same: the next ticks paint the block again, though the size they see is the one recorded.
TEST_F(Layout, AChangeTakenBackBetweenTwoWatcherTicksLeavesTheViewShowingTheBlock) {
    const struct {
        const char* name;
        std::function<void(sim::SimForm&)> change, back;
    } cases[] = {
        {"a resize", [](sim::SimForm& f) { f.resizeTo(6000, 6000); },
         [](sim::SimForm& f) { f.resizeTo(4710, 5190); }},
        {"a maximise", [](sim::SimForm& f) { f.setWindowState(platform::vbMaximized); },
         [](sim::SimForm& f) { f.setWindowState(platform::vbNormal); }},
        {"a minimise", [](sim::SimForm& f) { f.setWindowState(platform::vbMinimized); },
         [](sim::SimForm& f) { f.setWindowState(platform::vbNormal); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form1().resizeTo(4710, 5190);
        sim.advance(5);
        ASSERT_FALSE(viewIsBlank());
        c.change(form1());
        c.back(form1());
        ASSERT_TRUE(viewIsBlank());
        sim.advance(3);
        EXPECT_FALSE(viewIsBlank());
        EXPECT_TRUE(form3().Visible());
    }
}
