#include "SimDesktop.h"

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

TEST_F(Menu, TheAboutBoxOpensModalAndItsButtonClosesIt) {
    for (int i = 0; i < 2; ++i) {
        form1().clickMenu("mnuver");
        EXPECT_TRUE(form2().Visible());
        EXPECT_TRUE(form2().modal());
        EXPECT_EQ(form2().label("Label2").Caption(), "Ｖｅｒ 1.00");
        sim.advance(5); // the timers keep running while it is open
        form2().clickButton("Command1");
        EXPECT_FALSE(form2().Visible());
        EXPECT_FALSE(form2().loaded());
    }
}

// The simulated clipboard keeps the desktop clipboard's rules. A script is one event
// per '|'-separated part, and the clipboard is looked at after each: C clears, A and B
// put a picture, E puts an empty one.
TEST(SimClipboardRules, EachEventChangesTheOwnerAtMostOnce) {
    const struct {
        const char* script;
        char pasted; // '-': nothing to paste
        int claims;
    } cases[] = {
        {"CA", 'A', 1},       // a copy: one claim, straight to the picture
        {"A|CB", 'B', 2},     // copying again replaces the picture
        {"A|C", '-', 2},      // a clear that no SetData follows empties the clipboard
        {"A|CC", '-', 2},     // one clear, however often asked
        {"A|E", '-', 2},      // an empty picture leaves nothing to paste
        {"A|CE", '-', 2},
        {"C|A|C|B", 'B', 4},
    };
    const platform::Bitmap a(3, 2, 0xA), b(2, 3, 0xB);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        sim::FailurePlan failures;
        sim::SimClipboard clipboard(failures);
        for (const char* step = c.script; *step; ++step) {
            if (*step == 'C') clipboard.Clear();
            if (*step == 'A') clipboard.SetData(a.view());
            if (*step == 'B') clipboard.SetData(b.view());
            if (*step == 'E') clipboard.SetData(platform::Bitmap(4, 0, 0).view());
            if (*step == '|') (void)clipboard.pasted();
        }
        const auto& pasted = clipboard.pasted();
        ASSERT_EQ(pasted.has_value(), c.pasted != '-');
        if (pasted) {
            EXPECT_EQ(pasted->at(0, 0), c.pasted == 'A' ? 0xAu : 0xBu);
        }
        EXPECT_EQ(clipboard.claims, c.claims);
    }
}
