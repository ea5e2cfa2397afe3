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

constexpr Rect kWhole{0, 0, kPictureWidth, kPictureHeight};

struct ReadCase {
    const char* name;
    int depth;
    Point from;                        // the block's corner on the screen
    std::set<std::string> readThrough; // the memory the server wrote into
    Rect into = kWhole;                // in the picture
    bool render = true;                // the server has the Render extension
    bool ownConnection = true;         // else the reader shares the test's connection
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

const std::set<std::string> kStraight{"quorvel-picture"};
const std::set<std::string> kConverted{"quorvel-screen-read"};
const std::set<std::string> kNowhere{};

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
    if (!c.render) options.extraXvfbArgs = {"-extension", "RENDER"};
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

// With Render the server writes into the picture wherever the block lands in it; without
// it, only where the block is whole rows of it. Either way only where the screen's pixels
// need no conversion.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ScreenRead,
    ::testing::Values(
        ReadCase{"Depth24OnTheScreen", 24, {37, 29}, kStraight},
        ReadCase{"Depth24AcrossTheBottomEdge", 24, {100, kScreenHeight - 20}, kStraight},
        ReadCase{"Depth24AcrossTheRightEdge", 24, {kScreenWidth - 20, 50}, kStraight},
        ReadCase{"Depth24AcrossTheTopLeftCorner", 24, {-10, -7}, kStraight},
        ReadCase{"Depth24OffTheScreen", 24, {kScreenWidth + 5, 10}, kNowhere},
        ReadCase{"Depth24IntoPartOfThePicture", 24, {60, 70}, kStraight, {5, 3, 40, 30}},
        ReadCase{"Depth24IntoLowerRowsOfThePicture",
                 24,
                 {60, 70},
                 kStraight,
                 {0, 20, kPictureWidth, 28}},
        ReadCase{"Depth24OnTheSharedConnection", 24, {37, 29}, kStraight, kWhole, true, false},
        ReadCase{"Depth15OnTheScreen", 15, {37, 29}, kConverted},
        ReadCase{"Depth16AcrossTheBottomEdge", 16, {100, kScreenHeight - 20}, kConverted},
        ReadCase{"Depth30OnTheScreen", 30, {37, 29}, kConverted},
        ReadCase{"NoRenderDepth24OnTheScreen", 24, {37, 29}, kStraight, kWhole, false},
        ReadCase{"NoRenderDepth24AcrossTheBottomEdge",
                 24,
                 {100, kScreenHeight - 20},
                 kStraight,
                 kWhole,
                 false},
        ReadCase{"NoRenderDepth24AcrossTheRightEdge",
                 24,
                 {kScreenWidth - 20, 50},
                 kConverted,
                 kWhole,
                 false},
        ReadCase{
            "NoRenderDepth24IntoPartOfThePicture", 24, {60, 70}, kConverted, {5, 3, 40, 30}, false},
        ReadCase{"NoRenderDepth24IntoLowerRowsOfThePicture",
                 24,
                 {60, 70},
                 kStraight,
                 {0, 20, kPictureWidth, 28},
                 false},
        ReadCase{
            "NoRenderDepth24OnTheSharedConnection", 24, {37, 29}, kStraight, kWhole, false, false}),
    caseName);

} // namespace
