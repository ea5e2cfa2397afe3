/*
 * Covers both ends of a run: the order in which windows appear and the first capture, then the
 * silence after the main window unloads.
 */
#include "SimDesktop.h"

TEST_F(SimDesktop, TheLensShowsBeforeTheMainWindowAndTheFirstTickCaptures) {
    EXPECT_EQ(sim.mapped, (std::vector<std::string>{"Form3", "Form1"}));
    // Already set before time advances, so the first capture needs no lens movement.
    EXPECT_EQ(shared().refreshFlag, 1);
    sim.advance(1); // whatever the watcher does in the same millisecond
    EXPECT_EQ(sim.simScreen().reads(), 1);
    EXPECT_NE(view().Image().at(0, 0), view().backColor());
}

TEST_F(SimDesktop, ClosingTheMainWindowEndsTheProgramAndNoHandlerRunsAfter) {
    sim.advance(5);
    const int reads = sim.simScreen().reads();
    form1().Unload();
    EXPECT_TRUE(sim.ended());
    EXPECT_FALSE(form1().Visible());
    EXPECT_FALSE(form3().Visible());
    // While the program runs, such a move leads to a capture and such a resize to a layout.
    form3().moveTo(0, 0);
    form1().resizeTo(3000, 3000);
    sim.advance(500);
    EXPECT_EQ(sim.simScreen().reads(), reads);
    EXPECT_EQ(form1().simPictureBox("Picture2").Width(), 306); // no layout ran either
}
