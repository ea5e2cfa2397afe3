// The program's screen reader on its own against a private X server at every depth Xvfb
// offers: what lands in a picture area's image, pixel for pixel, whichever way the read
// went (straight into the picture's shared image, through the reader's own memory and a
// conversion, or not at all for a block off the screen).
#include "Probes.h"
#include "harness/PixelFormat.h"
#include "harness/XSession.h"
#include "platform/PictureBox.h"
#include "platform/qt/ShmImage.h"
#include "platform/qt/XcbScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

using namespace quorvel::e2e;

namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr int kPictureWidth = 64;
constexpr int kPictureHeight = 48;
constexpr platform::Pixel kBack = 0xFF8040C0u; // where no read lands

struct ReadCase {
    const char* name;
    int depth;
    Rect into;                         // in the picture
    Point from;                        // the block's corner on the screen
    bool ownConnection;                // else the reader shares the test's connection
    std::set<std::string> readThrough; // the memory the server wrote into
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

const std::set<std::string> kStraight{"quorvel-picture"};
const std::set<std::string> kConverted{"quorvel-screen-read"};
const std::set<std::string> kNowhere{};

constexpr Rect kWhole{0, 0, kPictureWidth, kPictureHeight};

std::set<std::string> namesOf(const std::vector<SharedMapping>& mappings) {
    std::set<std::string> names;
    for (const SharedMapping& m : mappings)
        names.insert(m.name);
    return names;
}

std::string describeNames(const std::set<std::string>& names) {
    std::ostringstream text;
    for (const std::string& n : names)
        text << n << ' ';
    return text.str();
}

// The alpha byte exactly; the colour as the screen's depth holds it (how the reader
// widens a narrow channel to 8 bits is its own unit tests' business).
bool sameAtThisDepth(const PixelFormat& format, platform::Pixel actual, platform::Pixel expected) {
    constexpr platform::Pixel kColour = 0x00FFFFFFu;
    return (actual & ~kColour) == (expected & ~kColour) &&
           format.quantised(actual & kColour) == format.quantised(expected & kColour);
}

std::string caseName(const ::testing::TestParamInfo<ReadCase>& info) {
    return info.param.name;
}

class ScreenRead : public ::testing::TestWithParam<ReadCase> {};

// Every pixel of the picture is either untouched (outside the copied rectangle), black
// and opaque (off the screen), or the screen's pixel, opaque.
TEST_P(ScreenRead, ThePictureHoldsTheScreenAsThisDepthHoldsIt) {
    const ReadCase& c = GetParam();
    XSessionOptions options;
    options.width = kScreenWidth;
    options.height = kScreenHeight;
    options.depth = c.depth;
    options.windowManager = false;
    XSession session(options);
    const PixelFormat format = rootPixelFormat(session.connection());

    platform::qt::XcbScreen screen(session.connection(), session.root(),
                                   c.ownConnection ? session.display() : std::string());
    platform::PictureBox picture("Picture1", kPictureWidth, kPictureHeight, kBack,
                                 platform::qt::sharedImage);
    const platform::HWND desktop = screen.GetDesktopWindow();
    platform::ScreenDC dc = screen.GetDC(desktop);
    screen.BitBlt(picture.hDC(), c.into.x, c.into.y, c.into.width, c.into.height, dc, c.from.x,
                  c.from.y, platform::SRCCOPY);
    screen.ReleaseDC(desktop, dc);

    const platform::ConstPixelView image = picture.Image();
    int wrong = 0;
    std::string first;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            const Point on{c.from.x + x - c.into.x, c.from.y + y - c.into.y};
            platform::Pixel expected = kBack;
            if (c.into.contains(Point{x, y}))
                expected = session.screenRect().contains(on)
                               ? 0xFF000000u | format.quantised(patternPixel(on.x, on.y))
                               : 0xFF000000u;
            if (sameAtThisDepth(format, image.at(x, y), expected)) continue;
            if (wrong++ == 0) {
                std::ostringstream text;
                text << std::hex << "at (" << std::dec << x << ", " << y << ") " << std::hex
                     << image.at(x, y) << " instead of " << expected;
                first = text.str();
            }
        }
    EXPECT_EQ(wrong, 0) << "first " << first;
    const std::set<std::string> through = namesOf(sharedMemoryMappedBy(session.serverPid()));
    EXPECT_EQ(through, c.readThrough) << describeNames(through);
}

// A block at (x, y) whose rows are the picture's whole rows, at each depth; the server
// writes into the picture only where its pixels need no conversion.
ReadCase whole(const char* name, int depth, Point from, std::set<std::string> through) {
    return {name, depth, kWhole, from, true, std::move(through)};
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ScreenRead,
    ::testing::Values(
        whole("Depth24OnTheScreen", 24, {37, 29}, kStraight),
        whole("Depth24AcrossTheBottomEdge", 24, {100, kScreenHeight - 20}, kStraight),
        whole("Depth24AcrossTheRightEdge", 24, {kScreenWidth - 20, 50}, kConverted),
        whole("Depth24AcrossTheTopLeftCorner", 24, {-10, -7}, kConverted),
        whole("Depth24OffTheScreen", 24, {kScreenWidth + 5, 10}, kNowhere),
        whole("Depth15OnTheScreen", 15, {37, 29}, kConverted),
        whole("Depth16AcrossTheBottomEdge", 16, {100, kScreenHeight - 20}, kConverted),
        whole("Depth30OnTheScreen", 30, {37, 29}, kConverted),
        ReadCase{"Depth24IntoPartOfThePicture", 24, {5, 3, 40, 30}, {60, 70}, true, kConverted},
        ReadCase{"Depth24IntoLowerRowsOfThePicture",
                 24,
                 {0, 20, kPictureWidth, 28},
                 {60, 70},
                 true,
                 kStraight},
        ReadCase{"Depth24OnTheSharedConnection", 24, kWhole, {37, 29}, false, kStraight}),
    caseName);

} // namespace
