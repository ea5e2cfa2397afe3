/*
 * Drives Form3's Timer2_Timer by hand and checks what it leaves in the shared state. A tick
 * compares the lens position with the stored one first, and goes on to the main window's size only
 * when the lens has not moved. Whichever differs is stored and refreshFlag is raised; the tests
 * lower the flag themselves to see the next raise. Injected failures then show the order of the
 * reads and stores within a tick.
 */
#include "SimDesktop.h"

// The watcher alone, ticked by hand; the flag is lowered first so each tick's raise
// is seen.
class Watcher : public SimDesktop {
protected:
    void SetUp() override {
        SimDesktop::SetUp();
        shared().refreshFlag = 0;
    }
    void tick() { program->form3.Timer2_Timer(); }
    // Two ticks are needed because one tick records at most one kind of change: the first may take
    // the lens position, the second the main window's size. Afterwards the stored values match the
    // windows and the flag is down.
    void settle() {
        tick();
        tick();
        shared().refreshFlag = 0;
    }
};

TEST_F(Watcher, FirstTickRecordsTheLensPositionAndRaisesTheFlag) {
    tick();
    EXPECT_EQ(shared().lensTop, form3().Top());
    EXPECT_EQ(shared().lensLeft, form3().Left());
    EXPECT_EQ(shared().mainHeight, 0); // not looked at while the lens moved
    EXPECT_EQ(shared().refreshFlag, 1);
}

TEST_F(Watcher, ALensAtTheScreenOriginGoesOnToTheMainWindowSize) {
    // The stored position is still zero here, so a lens at (0, 0) looks unmoved and the first tick
    // already reaches the size comparison.
    form3().moveTo(0, 0);
    tick();
    EXPECT_EQ(shared().mainHeight, form1().Height());
    EXPECT_EQ(shared().mainWidth, form1().Width());
    EXPECT_EQ(shared().refreshFlag, 1);
}

TEST_F(Watcher, NothingChangedLeavesTheFlagDown) {
    settle();
    tick();
    EXPECT_EQ(shared().refreshFlag, 0);
}

TEST_F(Watcher, AOnePixelMoveRaisesTheFlag) {
    // Positions are in twips, 15 to the pixel, so these are the smallest whole-pixel moves, one in
    // each direction.
    for (auto [dx, dy] : {std::pair{15.0, 0.0}, {0.0, 15.0}, {-15.0, 0.0}, {0.0, -15.0}}) {
        settle();
        form3().moveTo(form3().Left() + dx, form3().Top() + dy);
        tick();
        EXPECT_EQ(shared().refreshFlag, 1) << dx << "," << dy;
        EXPECT_EQ(shared().lensLeft, form3().Left());
        EXPECT_EQ(shared().lensTop, form3().Top());
    }
}

TEST_F(Watcher, AMoveAndAResizeTogetherTakeTwoTicksAndTwoRaises) {
    settle();
    const std::int32_t oldHeight = shared().mainHeight;
    form3().moveTo(form3().Left() + 300, form3().Top());
    form1().resizeTo(form1().Width(), form1().Height() + 150);
    tick();
    EXPECT_EQ(shared().refreshFlag, 1);
    EXPECT_EQ(shared().lensLeft, form3().Left());
    // The lens move used up this tick, so the new height must wait for the next one.
    EXPECT_EQ(shared().mainHeight, oldHeight);
    shared().refreshFlag = 0; // the capture took it
    tick();
    EXPECT_EQ(shared().refreshFlag, 1);
    EXPECT_EQ(shared().mainHeight, form1().Height());
}

TEST_F(Watcher, AResizeOfOneDimensionRecordsBoth) {
    settle();
    // Only the height is resized, so a width that comes back right shows that both are stored when
    // either differs.
    shared().mainWidth = 0; // what it holds does not matter once the height differs
    form1().resizeTo(form1().Width(), form1().Height() + 15);
    tick();
    EXPECT_EQ(shared().mainHeight, form1().Height());
    EXPECT_EQ(shared().mainWidth, form1().Width());
    EXPECT_EQ(shared().refreshFlag, 1);
}

// Beyond pixel 2184 the twips no longer fit 16 bits; the lens is followed anyway.
TEST_F(Watcher, ALensFarRightOnAWideScreenIsStillFollowed) {
    sim.paintPattern(7680, 2160);
    // 32775 is 2185 * 15, the first whole pixel above the 16-bit maximum of 32767; the second
    // position is 114300 twips.
    for (double left : {32775.0, (7680 - 60) * 15.0}) {
        settle();
        form3().moveTo(left, form3().Top());
        tick();
        EXPECT_EQ(shared().lensLeft, left);
        EXPECT_EQ(shared().refreshFlag, 1);
        capture();
        // The capture is expected to start at the lens's bottom-right corner, converted from twips
        // to pixels.
        const platform::Point origin{int((left + form3().Width()) / 15),
                                     int((form3().Top() + form3().Height()) / 15)};
        EXPECT_EQ(sim.simScreen().lastRead().x, origin.x);
        EXPECT_EQ(view().Image().at(0, 0), sim::SimEngine::patternPixel(origin.x, origin.y));
    }
}

// A failure ends the tick: what was stored before it stays, and the flag rises only
// when its store was reached.
TEST_F(Watcher, AFailureAtEachReadOrStoreKeepsWhatWasStoredBeforeIt) {
    // The first read of a property is the comparison and the second is the one whose value gets
    // stored. Failing the second Form3.Left therefore comes after lensTop was stored, while
    // failing the second Form3.Top comes before any store. The rows with an unmoved lens fail
    // Form3's reads too, since these come before Form1's.
    const struct {
        bool lensMoved;
        const char* operation;
        int nth;
        bool firstStored; // lensTop or mainHeight
    } cases[] = {
        {true, "Form3.Top", 1, false},     {true, "Form3.Left", 1, false},
        {true, "Form3.Top", 2, false},     {true, "Form3.Left", 2, true},
        {false, "Form3.Top", 1, false},    {false, "Form3.Left", 1, false},
        {false, "Form1.Height", 1, false}, {false, "Form1.Width", 1, false},
        {false, "Form1.Height", 2, false}, {false, "Form1.Width", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " #" + std::to_string(c.nth));
        settle();
        // This is a copy, so it keeps the values from before the failing tick for the comparisons
        // below.
        const core::Module1 before = shared();
        if (c.lensMoved)
            form3().moveTo(form3().Left() + 15, form3().Top() + 15);
        else
            form1().resizeTo(form1().Width() + 15, form1().Height() + 15);
        sim.failures.failAt(c.operation, c.nth);
        tick();
        // Cleared before the checks, which read the same properties, and before the next case
        // settles.
        sim.failures.clear();
        EXPECT_EQ(shared().refreshFlag, 0);
        EXPECT_EQ(shared().lensLeft, before.lensLeft);
        EXPECT_EQ(shared().mainWidth, before.mainWidth);
        if (c.lensMoved) {
            EXPECT_EQ(shared().lensTop, c.firstStored ? form3().Top() : before.lensTop);
        } else {
            EXPECT_EQ(shared().mainHeight, c.firstStored ? form1().Height() : before.mainHeight);
            EXPECT_EQ(shared().lensTop, before.lensTop);
        }
    }
}

TEST_F(Watcher, AValueBeyondThirtyTwoBitsFailsAtItsStoreEveryTick) {
    settle();
    const core::Module1 before = shared();
    // 4e10 is above the 32-bit maximum of 2147483647. Top is stored before Left, so nothing is
    // recorded, the difference remains and the second tick fails in the same way.
    form3().moveTo(form3().Left(), 4e10);
    tick();
    tick();
    EXPECT_EQ(shared().lensTop, before.lensTop);
    EXPECT_EQ(shared().lensLeft, before.lensLeft);
    EXPECT_EQ(shared().refreshFlag, 0);
}
