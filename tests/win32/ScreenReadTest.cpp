#include "platform/PictureBox.h"
#include "platform/win32/DibImage.h"
#include "platform/win32/Win32Screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ConstPixelView;
using platform::Pixel;
using platform::Rect;
using platform::win32::DibImage;

constexpr Pixel kBack = 0xFFC0C0FFu;

// The image is made by DibImage, and the last one made is kept in sight, so a test
// can draw into it with GDI on its own.
struct Sections {
    DibImage* last = nullptr;
    platform::ImageAllocator allocator() {
        return [this](int width, int height) {
            auto made = std::make_unique<DibImage>(width, height);
            last = made.get();
            return made;
        };
    }
};

// The screen block as GDI itself gives it, by a BitBlt of this test's own into a
// section of its own, with the fourth byte as GDI leaves it; `area` lies on the screen.
std::vector<Pixel> screenBlock(Rect area) {
    DibImage reference(area.width, area.height);
    HDC screen = GetDC(GetDesktopWindow());
    BitBlt(reference.dc(), 0, 0, area.width, area.height, screen, area.x, area.y, SRCCOPY);
    ReleaseDC(GetDesktopWindow(), screen);
    GdiFlush();
    const platform::PixelView v = reference.view();
    return {v.bits, v.bits + std::size_t(area.width) * std::size_t(area.height)};
}

// The desktop shows a pattern of its own, so a block read from the wrong place shows:
// every pixel of a 16 x 16 window at the screen's origin is different.
class PatternWindow {
public:
    PatternWindow() {
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", nullptr,
                                  WS_POPUP | WS_VISIBLE, 0, 0, kSide, kSide, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    ~PatternWindow() { DestroyWindow(window_); }
    PatternWindow(const PatternWindow&) = delete;
    PatternWindow& operator=(const PatternWindow&) = delete;

    static COLORREF colourAt(int x, int y) { return RGB(x * 15 + 3, y * 15 + 5, (x + y) * 7 + 1); }

    // Paints the pattern until the screen shows it; false when it never does (bounded).
    bool shown() const {
        for (int attempt = 0; attempt < 200; ++attempt) {
            HDC dc = GetDC(window_);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    SetPixel(dc, x, y, colourAt(x, y));
            ReleaseDC(window_, dc);
            GdiFlush();
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            const std::vector<Pixel> block = screenBlock({0, 0, kSide, kSide});
            bool all = true;
            for (int y = 0; all && y < kSide; ++y)
                for (int x = 0; all && x < kSide; ++x) {
                    const COLORREF c = colourAt(x, y);
                    const Pixel want =
                        Pixel(GetRValue(c)) << 16 | Pixel(GetGValue(c)) << 8 | GetBValue(c);
                    all = (block[std::size_t(y) * kSide + x] & 0xFFFFFFu) == want;
                }
            if (all) return true;
            WaitForSingleObject(GetCurrentProcess(), 25); // a bounded wait for the X server
        }
        return false;
    }

    static constexpr int kSide = 16;

private:
    HWND window_;
};

struct Placement {
    std::string name;
    int sx, sy; // the block's top-left on the screen; negative or beyond the screen's end
                // reads as black (the end is taken from the virtual screen's size)
    bool fromEnd;
};

class ScreenRead : public ::testing::TestWithParam<Placement> {};

// A block copied from the screen lands in the buffer where it was asked (only there),
// the same pixels GDI reads, opaque, and black where it lies beyond the virtual screen.
TEST_P(ScreenRead, LandsInTheBuffersSectionOpaqueAndBlackBeyondTheScreen) {
    const PatternWindow pattern;
    ASSERT_TRUE(pattern.shown());
    const Rect screenBounds = platform::win32::virtualScreen();
    const Placement& p = GetParam();
    const int sx = p.fromEnd ? screenBounds.right() + p.sx : p.sx;
    const int sy = p.fromEnd ? screenBounds.bottom() + p.sy : p.sy;

    Sections sections;
    platform::PictureBox box("Picture1", 40, 30, kBack, sections.allocator());
    const Rect into{3, 2, 30, 20};
    platform::win32::Win32Screen screen;
    const platform::HWND desktop = screen.GetDesktopWindow();
    {
        platform::ScreenDC dc = screen.GetDC(desktop);
        screen.BitBlt(box.hDC(), into.x, into.y, into.width, into.height, dc, sx, sy,
                      SRCCOPY); // the same value as platform::SRCCOPY, which the macro hides
        screen.ReleaseDC(desktop, dc);
    }
    const Rect on = intersect({sx, sy, into.width, into.height}, screenBounds);
    const std::vector<Pixel> gdi = on.empty() ? std::vector<Pixel>{} : screenBlock(on);
    const ConstPixelView image = box.Image();
    ASSERT_EQ(image.bits, sections.last->view().bits); // the image is the section, no copy
    int onScreen = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Pixel want = kBack;
            if (x >= into.x && x < into.right() && y >= into.y && y < into.bottom()) {
                const int cx = sx + x - into.x, cy = sy + y - into.y; // on the screen
                const bool visible =
                    cx >= on.x && cx < on.right() && cy >= on.y && cy < on.bottom();
                onScreen += visible;
                want = visible ? gdi[std::size_t(cy - on.y) * on.width + (cx - on.x)] |
                                     platform::kOpaque
                               : platform::kBlack;
            }
            ASSERT_EQ(image.at(x, y), want) << p.name << " at " << x << "," << y;
        }
    EXPECT_EQ(onScreen > 0, p.name != "wholly beyond the screen") << onScreen;
}

INSTANTIATE_TEST_SUITE_P(Placements, ScreenRead,
                         ::testing::Values(Placement{"over the pattern", 0, 0, false},
                                           Placement{"across the top-left edge", -7, -5, false},
                                           Placement{"across the bottom-right edge", -12, -9, true},
                                           Placement{"wholly beyond the screen", 4, 1, true}),
                         [](const ::testing::TestParamInfo<Placement>& placement) {
                             std::string n = placement.param.name;
                             for (char& c : n)
                                 if (c == ' ' || c == '-') c = '_';
                             return n;
                         });

// The buffer's pixels are the section GDI draws in, before and after a resize: what
// GDI sets there the image shows at once, with the overlapping part kept.
TEST(DibImageStorage, IsWhatGdiDrawsInAcrossAResize) {
    Sections sections;
    platform::PictureBox box("Picture1", 8, 6, kBack, sections.allocator());
    ASSERT_NE(sections.last, nullptr);
    SetPixel(sections.last->dc(), 5, 4, RGB(1, 2, 3));
    GdiFlush();
    EXPECT_EQ(box.Image().at(5, 4), 0x00010203u); // as GDI left it, fourth byte and all
    box.setWidth(20);
    EXPECT_EQ(box.Image().at(5, 4), 0x00010203u);
    EXPECT_EQ(box.Image().at(19, 0), kBack);
    SetPixel(sections.last->dc(), 17, 2, RGB(9, 8, 7));
    GdiFlush();
    EXPECT_EQ(box.Image().at(17, 2), 0x00090807u);
    box.setHeight(0);
    EXPECT_EQ(box.Image().height, 0);
}

} // namespace
