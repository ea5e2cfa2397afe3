#include "WineQuorvel.h"

#include "harness/Xcb.h"

using namespace quorvel::e2e;

class UnderWine : public ::testing::Test {
protected:
    WineQuorvel q;
};

// The client areas land at their design places: the lens's at (358, 36), the main
// window's below its menu bar at (27, 59), 306 x 299.
TEST_F(UnderWine, BothClientAreasSitAtTheirStartPlaces) {
    const Rect lensClient{358, 36, 49, 43};
    waitUntil([&] { return q.lensPinkArea() == lensClient; }, kPatience); // painted by then
    EXPECT_EQ(q.lensPinkArea(), lensClient);
    const Rect client = clientRect(q.x(), q.main);
    EXPECT_EQ(client.x, 27);
    EXPECT_EQ(client.width, 306);
    EXPECT_EQ(client.bottom(), 59 + 299);
    EXPECT_EQ(q.centralArea(), (Rect{27, 59, 306, 299}));
}

TEST_F(UnderWine, TheFirstViewIsTheBlockBeyondTheLensDoubledPixelForPixel) {
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe() << "\nblock origin " << q.blockOrigin();
    EXPECT_GT(c.checked, 290u * 290u);
}

TEST_F(UnderWine, DraggingTheLensByItsCaptionMovesTheView) {
    ASSERT_TRUE(q.waitForViewOfBlock().matches());
    const Rect before = q.lensOuter();
    drag(q.session, q.lensCaption(), q.lensCaption() + Point{300, 250});
    ASSERT_TRUE(waitUntil([&] { return q.lensOuter().topLeft() != before.topLeft(); }, kPatience));
    EXPECT_EQ(q.lensOuter().topLeft(), (before.topLeft() + Point{300, 250}));
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe() << "\nblock origin " << q.blockOrigin();
}

// Near the screen's lower-right corner most of the block lies beyond the screen: the
// view shows the part on it and black for the rest.
TEST_F(UnderWine, BeyondTheScreenTheViewIsBlack) {
    ASSERT_TRUE(q.waitForViewOfBlock().matches());
    const Point corner{1280 - 40, 1024 - 30}; // where the lens's outer corner is taken
    const Rect before = q.lensOuter();
    drag(q.session, q.lensCaption(), q.lensCaption() + (corner - before.topLeft() -
                                                        Point{before.width, before.height}));
    ASSERT_TRUE(waitUntil([&] { return q.blockOrigin() == corner; }, kPatience))
        << "lens at " << q.lensOuter();
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
    const Rect view = q.visibleView();
    const Image shown = readRoot(q.x(), view);
    EXPECT_EQ(shown.at(view.width - 1, view.height - 1), 0u) << "no black beyond the screen";
    EXPECT_NE(shown.at(0, 0), 0u);
}

TEST_F(UnderWine, AResizedMainWindowShowsTheBlockInItsNewSize) {
    const Comparison first = q.waitForViewOfBlock();
    ASSERT_TRUE(first.matches());
    const auto r = q.session.run({"xdotool", "windowsize", std::to_string(q.main), "320", "400"});
    ASSERT_TRUE(r.ok()) << r.err;
    ASSERT_TRUE(waitUntil([&] { return clientRect(q.x(), q.main).height == 400; }, kPatience));
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
    EXPECT_GT(c.checked, first.checked + 100u * 290u) << "the view did not grow";
}

TEST_F(UnderWine, MinimisingHidesTheLensAndRestoringShowsIt) {
    const Comparison first = q.waitForViewOfBlock();
    ASSERT_TRUE(first.matches()) << first.describe();
    const auto r = q.session.run({"xdotool", "windowminimize", std::to_string(q.main)});
    ASSERT_TRUE(r.ok()) << r.err;
    EXPECT_TRUE(waitUntil(
        [&] { return !isViewable(q.x(), q.main) && !isViewable(q.x(), q.lens); }, kPatience));
    q.activate(q.main);
    EXPECT_TRUE(waitUntil([&] { return isViewable(q.x(), q.lens); }, kPatience));
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe() << "\nlens at " << q.lensOuter() << q.output();
}

// The lens never takes the focus, so a person's Alt+F4 cannot reach it; the request to
// close that a window manager sends it is refused all the same.
TEST_F(UnderWine, TheLensRefusesToCloseAndClosingTheMainWindowEndsWithZero) {
    askToClose(q.session, q.lens);
    EXPECT_FALSE(q.process->waitExit(1s)) << "the program ended";
    EXPECT_TRUE(isViewable(q.x(), q.lens));
    EXPECT_TRUE(isViewable(q.x(), q.main));
    q.activate(q.main);
    key(q.session, "alt+F4");
    EXPECT_EQ(q.process->waitExit(kPatience), 0) << q.output();
}
