/*
 * Calls the guard, Form3's Timer1_Timer, directly in each window state and then lets simulated
 * time run it. Either way it may only hide the lens, while showing it is left to captures.
 */
#include "SimDesktop.h"

TEST_F(SimDesktop, TheGuardHidesTheLensInAnyStateButNormalAndNeverShowsIt) {
    const struct {
        int state;
        bool visibleAfter;
    } cases[] = {
        {platform::vbNormal, true}, {platform::vbMinimized, false}, {platform::vbMaximized, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        form1().setWindowState(c.state);
        form3().Show();
        // Read after Show(), so that the comparison covers the guard alone.
        const auto flag = shared().refreshFlag;
        program->form3.Timer1_Timer();
        EXPECT_EQ(form3().Visible(), c.visibleAfter);
        EXPECT_EQ(shared().refreshFlag, flag);
    }
    // A guard that set visibility from the window state would pass the loop above but fail here,
    // where a hidden lens must stay hidden.
    form1().setWindowState(platform::vbNormal);
    form3().Hide();
    program->form3.Timer1_Timer();
    EXPECT_FALSE(form3().Visible());
}

TEST_F(SimDesktop, WhileMinimisedTheLensIsHiddenAgainAfterEveryCapture) {
    sim.advance(10);
    form1().setWindowState(platform::vbMinimized);
    sim.advance(100);
    EXPECT_FALSE(form3().Visible());
    for (int i = 0; i < 3; ++i) {
        form3().moveTo(form3().Left() + 15, form3().Top()); // a capture shows the lens
        sim.advance(2);
        EXPECT_TRUE(form3().Visible());
        sim.advance(100);
        EXPECT_FALSE(form3().Visible());
    }
}
