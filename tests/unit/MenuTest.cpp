#include "SimDesktop.h"
#include "tests/shared/ClipboardScripts.h"

#include "platform/Units.h"

class Menu : public SimDesktop {
protected:
    sim::SimForm& form2() { return static_cast<sim::SimForm&>(*program->form2Window); }
    const platform::Bitmap& pasted() { return *sim.simClipboard().pasted(); }
    bool pastedEqualsView() {
        return pasted().width() == view().Width() && pasted().height() == view().Height() &&
               !firstMismatch(view().Image(), [&](int x, int y) { return pasted().at(x, y); });
    }
};

TEST_F(Menu, CopyPutsTheViewAtItsOwnSizeNotTheBuffers) {
    capture();
    form1().clickMenu("mnucopy");
    ASSERT_TRUE(sim.simClipboard().pasted());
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

// A clipboard manager takes an unowned clipboard back at once and refuses the claim
// that follows, so the copy must change the clipboard's owner once, straight to the view.
TEST_F(Menu, CopyChangesTheClipboardInOneClaim) {
    capture();
    form1().clickMenu("mnucopy");
    EXPECT_EQ(sim.simClipboard().claims, 1);
    ASSERT_TRUE(sim.simClipboard().pasted());
    EXPECT_TRUE(pastedEqualsView());
    EXPECT_EQ(sim.simClipboard().claims, 1);
}

// An empty view copies as an empty clipboard, never as the picture copied before it.
TEST_F(Menu, CopyOfAnEmptyViewLeavesNothingToPaste) {
    const struct {
        const char* name;
        double width, height; // outer size in twips
    } cases[] = {
        {"height 0", 4710, 705},
        {"width 0", 120, 5175},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form1().resizeTo(4710, 5175);
        capture();
        form1().clickMenu("mnucopy");
        ASSERT_TRUE(sim.simClipboard().pasted());
        form1().resizeTo(c.width, c.height);
        capture();
        ASSERT_EQ(std::min(view().Width(), view().Height()), 0);
        const int claims = sim.simClipboard().claims;
        form1().clickMenu("mnucopy");
        EXPECT_FALSE(sim.simClipboard().pasted());
        EXPECT_EQ(sim.simClipboard().claims, claims + 1);
    }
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

// The simulated clipboard keeps the rules of the desktop one (the same scripts run
// on the real clipboard in the end-to-end tests).
TEST(SimClipboardRules, EachEventChangesTheOwnerAtMostOnce) {
    using namespace quorvel::scripts;
    for (const ClipboardScript& c : kClipboardScripts) {
        SCOPED_TRACE(c.script);
        sim::FailurePlan failures;
        sim::SimClipboard clipboard(failures);
        runClipboardScript(clipboard, c.script, [&] { (void)clipboard.pasted(); });
        const auto& pasted = clipboard.pasted();
        ASSERT_EQ(pasted.has_value(), c.pasted != '-');
        if (pasted) {
            const platform::Bitmap expected = scriptPicture(c.pasted);
            EXPECT_EQ(pasted->width(), expected.width());
            EXPECT_EQ(pasted->at(0, 0), expected.at(0, 0));
        }
        EXPECT_EQ(clipboard.claims, c.claims);
    }
}
