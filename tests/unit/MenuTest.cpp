#include "SimDesktop.h"

#include "platform/Units.h"

class Menu : public SimDesktop {
protected:
    sim::SimForm& form2() { return static_cast<sim::SimForm&>(*program->form2Window); }
    const platform::Bitmap& pasted() { return *sim.simClipboard().picture; }
    bool pastedEqualsView() {
        return pasted().width() == view().Width() && pasted().height() == view().Height() &&
               !firstMismatch(view().Image(), [&](int x, int y) { return pasted().at(x, y); });
    }
};

TEST_F(Menu, CopyPutsTheViewAtItsOwnSizeNotTheBuffers) {
    capture();
    form1().clickMenu("mnucopy");
    ASSERT_TRUE(sim.simClipboard().picture);
    EXPECT_EQ(sim.simClipboard().clears, 1);
    EXPECT_TRUE(pastedEqualsView());
    EXPECT_NE(pasted().height(), buffer().Height() * 2);
}

TEST_F(Menu, CopyAfterALayoutWithNoCaptureSinceGivesTheBlankView) {
    capture();
    form1().resizeTo(6000, 6000);
    form1().clickMenu("mnucopy");
    EXPECT_TRUE(pastedEqualsView());
    EXPECT_EQ(pasted().at(0, 0), view().backColor());
    EXPECT_EQ(pasted().width(), 392);
}

TEST_F(Menu, CopyingTwiceLeavesTheSecondPicture) {
    capture();
    form1().clickMenu("mnucopy");
    const platform::Pixel first = pasted().at(0, 0);
    form3().moveTo(form3().Left() + 300, form3().Top() + 150);
    sim.advance(3);
    form1().clickMenu("mnucopy");
    EXPECT_TRUE(pastedEqualsView());
    EXPECT_NE(pasted().at(0, 0), first);
}

TEST_F(Menu, HelpHandsOverTheBareFileNameWithTheContentsCommand) {
    form1().clickMenu("mnuto");
    const auto& shown = form1().simCommonDialog("CommonDialog1").shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Quorvel.hlp");
    EXPECT_EQ(shown[0].second, 3);
}

// While the box is open the main window's and the lens's timers go on: a lens moved
// then is followed by the watcher and captured, and minimising the main window
// hides the lens at the guard's next tick.
TEST_F(Menu, TheAboutBoxOpensModalKeepsTheTimersRunningAndItsButtonClosesIt) {
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("opening " + std::to_string(i + 1));
        form1().clickMenu("mnuver");
        EXPECT_TRUE(form2().Visible());
        EXPECT_TRUE(form2().modal());
        EXPECT_EQ(form2().label("Label2").Caption(), "Ｖｅｒ 1.00");

        form3().moveTo(form3().Left() + 150.0 * (i + 1), form3().Top() + 75);
        const int reads = sim.simScreen().reads();
        sim.advance(5);
        const platform::TwipsRect lens = form3().outerRect();
        EXPECT_EQ(shared().lensLeft, platform::toInt32(lens.left));
        EXPECT_EQ(shared().lensTop, platform::toInt32(lens.top));
        EXPECT_GT(sim.simScreen().reads(), reads);
        EXPECT_EQ(sim.simScreen().lastRead().x, platform::toInt32((lens.left + lens.width) / 15));
        EXPECT_EQ(sim.simScreen().lastRead().y, platform::toInt32((lens.top + lens.height) / 15));

        form1().setWindowState(platform::vbMinimized);
        sim.advance(100);
        EXPECT_FALSE(form3().isVisible());
        form1().setWindowState(platform::vbNormal);
        sim.advance(5);
        EXPECT_TRUE(form3().isVisible());

        form2().clickButton("Command1");
        EXPECT_FALSE(form2().Visible());
        EXPECT_FALSE(form2().loaded());
    }
}
