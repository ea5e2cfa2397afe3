#include "SimDesktop.h"

#include "core/Geometry.h"

using platform::Point;
using sim::SimEngine;

TEST(BlockOrigin, IsThePixelJustBeyondTheLensOuterCorner) {
    const struct {
        double left, width, top, height;
        Point want;
    } cases[] = {
        {5355, 855, 300, 1020, {414, 88}},
        {300, 7.5, 0, 322.5, {20, 22}}, // quotients 20.5 and 21.5
        {0, 322.5, 300, 7.5, {22, 20}},
        {-900, 15, -600, 30, {-59, -38}}, // off the screen's left and top: nothing is clamped
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::blockOrigin(c.left, c.width, c.top, c.height), c.want) << c.left;
}

class Capture : public SimDesktop {
protected:
    // The view must show the screen block at `origin`, each pixel doubled.
    void expectViewShowsBlockAt(Point origin) {
        const auto bad = firstMismatch(view().Image(), [&](int x, int y) {
            return SimEngine::patternPixel(origin.x + x / 2, origin.y + y / 2);
        });
        EXPECT_FALSE(bad) << "view pixel " << bad->x << "," << bad->y;
    }
    Point lensCorner() {
        return core::blockOrigin(form3().Left(), form3().Width(), form3().Top(), form3().Height());
    }
};

TEST_F(Capture, CopiesTheBlockBeyondTheLensAndPaintsItDoubledIntoTheView) {
    ASSERT_EQ(shared().refreshFlag, 1);
    capture();
    EXPECT_EQ(shared().refreshFlag, 0);
    EXPECT_EQ(sim.simScreen().openContexts(), 0);
    // the buffer is read only as far as it reaches, never the whole 1300 x 1100
    EXPECT_EQ(sim.simScreen().lastRead(), (platform::Rect{lensCorner().x, lensCorner().y,
                                                          buffer().Width(), buffer().Height()}));
    expectViewShowsBlockAt(lensCorner());
    // the doubled buffer is taller than the view: its last rows are cut off
    EXPECT_GT(buffer().Height() * 2, view().Height());
}

// A 5K screen and a main window almost as large: the view is filled to its last row
// and column, far beyond the 2608 x 2227 pixels a block of 1300 x 1100 would fill.
TEST_F(Capture, AViewLargerThanA1300By1100BlockIsFilledToItsEdges) {
    sim.paintPattern(5120, 2880);
    form1().resizeTo(5000 * 15.0, 2800 * 15.0);
    ASSERT_GT(view().Width(), 2608);
    ASSERT_GT(view().Height(), 2227);
    capture();
    EXPECT_EQ(sim.simScreen().lastRead(), (platform::Rect{lensCorner().x, lensCorner().y,
                                                          buffer().Width(), buffer().Height()}));
    expectViewShowsBlockAt(lensCorner());
}

TEST_F(Capture, WithTheFlagDownATickChangesNothing) {
    capture();
    form3().Hide();
    const int reads = sim.simScreen().reads();
    const int paints = form1().simPictureBox("Picture2").paints;
    capture();
    EXPECT_EQ(sim.simScreen().reads(), reads);
    EXPECT_EQ(form1().simPictureBox("Picture2").paints, paints);
    EXPECT_FALSE(form3().Visible());
}

TEST_F(Capture, ACompletedCaptureShowsTheLensAgain) {
    form3().Hide();
    capture();
    EXPECT_TRUE(form3().Visible());
}

TEST_F(Capture, PixelsBeyondTheScreenEdgesReadAsBlack) {
    form3().moveTo(1270 * 15.0 - form3().Width(), 1020 * 15.0 - form3().Height());
    capture();
    const auto bad = firstMismatch(view().Image(), [](int x, int y) {
        const int sx = 1270 + x / 2, sy = 1020 + y / 2;
        return sx < 1280 && sy < 1024 ? SimEngine::patternPixel(sx, sy) : platform::kBlack;
    });
    EXPECT_FALSE(bad) << "view pixel " << bad->x << "," << bad->y;
}

// A failure anywhere after the flag is lowered ends the tick: the context is given
// back, the flag stays down, and what the user sees stays as it was.
TEST_F(Capture, AFailureAtAnyStepLeavesFlagViewAndLensAsTheyWere) {
    const struct {
        const char* operation;
        bool viewRepainted; // the failing step comes after the view was painted
    } cases[] = {
        {"Screen.GetDesktopWindow", false},
        {"Screen.GetDC", false},
        {"Form3.Left", false},
        {"Form3.Width", false},
        {"Form3.Top", false},
        {"Form3.Height", false},
        {"Picture1.hDC", false},
        {"Screen.BitBlt", false},
        {"Screen.ReleaseDC", false},
        {"Picture1.Image", false},
        {"Picture1.Width", false},
        {"Picture1.Height", false},
        {"Picture2.PaintPicture", false},
        {"Form3.setVisible", true},
    };
    capture(); // the view shows the block at the start place
    const platform::Bitmap before = platform::Bitmap::copyOf(view().Image());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        form3().moveTo(form3().Left() + 150, form3().Top() + 75);
        form3().Hide();
        shared().refreshFlag = 1;
        sim.failures.failAt(c.operation);
        capture();
        sim.failures.clear();
        EXPECT_EQ(shared().refreshFlag, 0);
        EXPECT_EQ(sim.simScreen().openContexts(), 0);
        EXPECT_FALSE(form3().Visible());
        if (!c.viewRepainted) {
            EXPECT_FALSE(
                firstMismatch(view().Image(), [&](int x, int y) { return before.at(x, y); }));
        }
        form3().moveTo(form3().Left() - 150, form3().Top() - 75);
    }
}
