/*
 * Runs the screen copy client against a fake compositor and compares each block, pixel by pixel,
 * with the scene that compositor shows. The compositor is started and told how to behave first,
 * then the client connects and captures; a failure comes out as a WaylandFailure whose cause is
 * checked. The last tests go one layer up, through the screen's BitBlt, to check how refused
 * copies are retried and told.
 */
#include "FakeWlrCompositor.h"

#include "platform/PictureBox.h"
#include "platform/qt/wayland/ScreencopyClient.h"
#include "platform/qt/wayland/ScreencopyScreen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using platform::Bitmap;
using platform::Pixel;
using platform::Rect;
using namespace platform::qt::wayland;

namespace {

constexpr Pixel kBlack = 0xFF000000u;
const std::vector<fake::Output> kOneOutput{{{0, 0, 800, 600}}};

// What the block must hold: the scene where an output shows it, black elsewhere.
void expectScene(const Bitmap& got, Rect area, const std::vector<fake::Output>& outputs,
                 const std::vector<bool>& shown) {
    // Counts the wrong pixels but reports only the first three, so that one shifted block does not
    // fill the log with thousands of lines.
    int wrong = 0;
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            // From block to screen coordinates: with a block at (-60, -50), pixel (60, 0) is (0,
            // -50). An output at (0, 0) starts below it and one ending at x = 0 stops just before
            // it, so black is wanted.
            const int rx = area.x + x, ry = area.y + y;
            bool on = false;
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                const Rect& l = outputs[i].logical;
                on = on || (shown[i] && rx >= l.x && rx < l.right() && ry >= l.y && ry < l.bottom());
            }
            // The scene is addressed by logical position, whatever the output's scale.
            const Pixel want = on ? fake::sceneAt(rx, ry) : kBlack;
            if (got.at(x, y) != want && ++wrong <= 3)
                ADD_FAILURE() << "at " << rx << "," << ry << ": " << std::hex << got.at(x, y)
                              << " instead of " << want;
        }
    EXPECT_EQ(wrong, 0);
}

Bitmap capture(ScreencopyClient& client, Rect area, std::chrono::milliseconds bound = 2s) {
    // Filled with a colour that is not black, so a pixel the capture leaves unwritten cannot pass
    // for the black wanted outside the outputs.
    Bitmap out(area.width, area.height, 0x12345678u);
    client.capture(area, out.view(), bound);
    return out;
}

struct Layout {
    std::string name;
    std::vector<fake::Output> outputs;
    fake::Copies copies;
    Rect block;
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

class CopiedBlocks : public testing::TestWithParam<Layout> {};

TEST_P(CopiedBlocks, AreTheSceneWhereAnOutputShowsItAndBlackElsewhere) {
    const Layout& l = GetParam();
    // Declared before the client, so it is destroyed after it.
    fake::Compositor compositor(l.outputs);
    compositor.copiesAre(l.copies);
    auto client = ScreencopyClient::connect();
    ASSERT_TRUE(client);
    expectScene(capture(*client, l.block), l.block, l.outputs,
                std::vector<bool>(l.outputs.size(), true));
    EXPECT_FALSE(compositor.everWithCursor()) << "the pointer is not part of the screen read";
}

// The blocks are placed to cross the edges that matter. PastItsEdges starts at (1200, 650) on a
// 1280 x 720 output, so columns from 80 and rows from 70 are black; in AcrossAGapBetweenTwo
// columns 40 to 99 fall between the outputs and rows from 80 lie below both.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CopiedBlocks,
    testing::Values(
        Layout{"OnOneOutput", {{{0, 0, 1280, 720}}}, fake::Copies::Upright, {300, 200, 150, 120}},
        Layout{"PastItsEdges", {{{0, 0, 1280, 720}}}, fake::Copies::Upright, {1200, 650, 150, 120}},
        Layout{"AcrossAGapBetweenTwo", {{{0, 0, 640, 480}}, {{700, 0, 640, 480}}},
               fake::Copies::Upright, {600, 400, 150, 120}},
        Layout{"OnAnOutputAtScaleTwo", {{{0, 0, 640, 360}, 2}, {{640, 0, 640, 480}}},
               fake::Copies::Upright, {580, 300, 150, 120}},
        Layout{"AtNegativePlaces", {{{-1280, -100, 1280, 720}}, {{0, 0, 1280, 720}}},
               fake::Copies::Upright, {-60, -50, 150, 120}},
        Layout{"WrittenBottomRowFirst", {{{0, 0, 1280, 720}}}, fake::Copies::BottomUp,
               {300, 200, 150, 120}}),
    [](const auto& p) { return p.param.name; });

Cause causeOf(ScreencopyClient& client, Rect area, std::chrono::milliseconds bound) {
    try {
        capture(client, area, bound);
    } catch (const WaylandFailure& f) {
        return f.cause();
    }
    ADD_FAILURE() << "the capture did not fail";
    // Reached only when nothing was thrown; no caller expects this cause, so the comparison fails
    // too.
    return Cause::NoPortal;
}

TEST(ScreenCopies, InAFormatThatCannotBeReadAreTold) {
    fake::Compositor compositor(kOneOutput);
    compositor.copiesAre(fake::Copies::Rgb565);
    auto client = ScreencopyClient::connect();
    ASSERT_TRUE(client);
    EXPECT_EQ(causeOf(*client, {10, 10, 50, 50}, 2s), Cause::BadFormat);
}

TEST(ScreenCopies, ThatNeverComeEndAtTheBound) {
    fake::Compositor compositor(kOneOutput);
    compositor.copiesAre(fake::Copies::Never);
    auto client = ScreencopyClient::connect();
    ASSERT_TRUE(client);
    // The bound is short because the test has to wait it out.
    EXPECT_EQ(causeOf(*client, {10, 10, 50, 50}, 200ms), Cause::NoFrame);
}

TEST(ScreenCopies, OfAnUnpluggedOutputAreBlackAtTheNextCapture) {
    const std::vector<fake::Output> outputs{{{0, 0, 640, 480}}, {{640, 0, 640, 480}}};
    fake::Compositor compositor(outputs);
    auto client = ScreencopyClient::connect();
    ASSERT_TRUE(client);
    // The outputs meet at column 80 of this block, and rows from 80 lie below both, so they are
    // black before and after.
    const Rect seam{560, 400, 150, 120};
    expectScene(capture(*client, seam), seam, outputs, {true, true});
    compositor.unplug(1);
    // The removal reaches the client a little later: a copy asked for before it
    // came is refused (once; the screen asks again then), and the capture after it
    // knows the output is gone.
    bool black = false;
    int refused = 0;
    for (int i = 0; i < 200 && !black; ++i) {
        try {
            // Pixel (149, 0) is (709, 400) on the screen, which only the second output shows, so
            // it turns black when the client has learned of the removal.
            black = capture(*client, seam).at(149, 0) == kBlack;
        } catch (const WaylandFailure& f) {
            ASSERT_EQ(f.cause(), Cause::NoFrame);
            ++refused;
        }
    }
    ASSERT_TRUE(black);
    // A second refusal would mean that the client kept asking for an output it had been told was
    // gone.
    EXPECT_LE(refused, 1);
    expectScene(capture(*client, seam), seam, outputs, {true, false});
}

TEST(ScreenCopies, AfterTheCompositorEndedTellThatTheConnectionEnded) {
    fake::Compositor compositor(kOneOutput);
    auto client = ScreencopyClient::connect();
    ASSERT_TRUE(client);
    // A capture that works first shows that the later failure comes from the dropped connection.
    capture(*client, {10, 10, 50, 50});
    compositor.dropClients();
    EXPECT_EQ(causeOf(*client, {10, 10, 50, 50}, 2s), Cause::StreamEnded);
}

TEST(ScreenCopies, AreNotUsedWhereTheCompositorOffersNone) {
    fake::Compositor compositor(kOneOutput, false);
    // The absence is told by an empty result, not by an exception.
    EXPECT_FALSE(ScreencopyClient::connect()) << "the portal's way is taken then";
}

// The screen behind the capture: one refused copy (an output going while it is
// copied) is asked for again; a second is told, once, and no read is tried after.
struct Refusals {
    std::string name;
    int refused;
    bool told;
};

void PrintTo(const Refusals& r, std::ostream* os) {
    *os << r.name;
}

class RefusedCopies : public testing::TestWithParam<Refusals> {};

TEST_P(RefusedCopies, AreAskedForAgainOnceThenTold) {
    fake::Compositor compositor(kOneOutput);
    compositor.refuseNext(GetParam().refused);
    int told = 0;
    // Counts the tellings over the whole test, so a second read that told again would show.
    auto screen = ScreencopyScreen::offered(1, [&](const WaylandFailure& f) {
        ++told;
        EXPECT_EQ(f.cause(), Cause::NoFrame);
    });
    ASSERT_TRUE(screen);
    platform::PictureBox picture("Picture1", 40, 30, 0);
    // Copies a block the size of the picture from (100, 50) to its origin, getting the screen's
    // context anew for each read.
    const auto read = [&] {
        platform::ScreenDC dc = screen->GetDC(screen->GetDesktopWindow());
        screen->BitBlt(picture.hDC(), 0, 0, 40, 30, dc, 100, 50, platform::SRCCOPY);
    };
    if (GetParam().told) {
        EXPECT_THROW(read(), platform::Failure);
        // Taken after the first failed read, so the second must throw without the compositor being
        // asked at all.
        const int asked = compositor.copiesAskedFor();
        EXPECT_THROW(read(), platform::Failure);
        EXPECT_EQ(compositor.copiesAskedFor(), asked) << "no copy is asked for once told";
        EXPECT_EQ(told, 1);
    } else {
        EXPECT_NO_THROW(read());
        EXPECT_EQ(told, 0);
        EXPECT_EQ(picture.Image().at(0, 0), fake::sceneAt(100, 50));
    }
}

// With one refusal, the second request of the same read succeeds and nothing is told. With two,
// both requests of the first read are refused, and it throws.
INSTANTIATE_TEST_SUITE_P(Counts, RefusedCopies,
                         testing::Values(Refusals{"One", 1, false}, Refusals{"Two", 2, true}),
                         [](const auto& p) { return p.param.name; });

} // namespace
