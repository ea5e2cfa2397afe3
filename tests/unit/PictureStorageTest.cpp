#include "platform/Failure.h"
#include "platform/ImageStorage.h"
#include "platform/PictureBox.h"
#include "tests/unit/ResizeSequences.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::Pixel;

constexpr Pixel kBack = 0xFFC0C0FFu;
constexpr Pixel kInk = 0xFF102030u;

// Storage a backend might give: pixels in memory the test can see, refused above a
// number of pixels as a backend's allocation can be.
class SeenStorage final : public platform::ImageStorage {
public:
    SeenStorage(int width, int height)
        : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height)) {}
    platform::PixelView view() override { return {pixels_.data(), width_, height_, width_}; }
    [[nodiscard]] Pixel at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

private:
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

struct Backend {
    static constexpr int kMostPixels = 200;
    SeenStorage* last = nullptr;
    platform::ImageAllocator allocator() {
        return [this](int width, int height) -> std::unique_ptr<platform::ImageStorage> {
            if (width * height > kMostPixels) throw platform::Failure("no room for the image");
            auto made = std::make_unique<SeenStorage>(width, height);
            last = made.get();
            return made;
        };
    }
};

void drawDot(platform::PictureBox& box, int x, int y) {
    const platform::Bitmap dot(1, 1, kInk);
    box.PaintPicture(dot.view(), x, y, 1, 1);
}

// What the picture area draws lands in the storage its backend gave, at every size,
// and a resize keeps the overlapping part with the back colour around it.
TEST(PictureStorage, HoldsWhatThePictureAreaDrawsAcrossResizes) {
    Backend backend;
    platform::PictureBox box("Picture1", 8, 6, kBack, backend.allocator());
    ASSERT_NE(backend.last, nullptr);
    drawDot(box, 2, 3);
    EXPECT_EQ(backend.last->at(2, 3), kInk);
    EXPECT_EQ(backend.last->at(7, 5), kBack);
    box.setWidth(12);
    EXPECT_EQ(backend.last->at(2, 3), kInk);
    EXPECT_EQ(backend.last->at(11, 0), kBack);
    drawDot(box, 10, 1);
    EXPECT_EQ(backend.last->at(10, 1), kInk);
    EXPECT_EQ(box.Image().at(10, 1), kInk);
}

// A size the backend cannot give is a Failure, and the image it had stays whole.
TEST(PictureStorage, ASizeTheBackendRefusesLeavesTheImageWhole) {
    Backend backend;
    platform::PictureBox box("Picture1", 8, 6, kBack, backend.allocator());
    drawDot(box, 2, 3);
    SeenStorage* before = backend.last;
    EXPECT_THROW(box.setWidth(50), platform::Failure);
    EXPECT_EQ(box.Width(), 8);
    EXPECT_EQ(box.Image().at(2, 3), kInk);
    EXPECT_EQ(backend.last, before);
    EXPECT_EQ(before->at(2, 3), kInk);
}

class PlainResize : public ::testing::TestWithParam<resize_sequences::Case> {};

// The image in plain memory, as the simulated desktop and the backends without storage of
// their own keep it.
TEST_P(PlainResize, ReadsBackTheSizeKeepsTheOverlapAndDrawsInTheNewImage) {
    namespace rs = resize_sequences;
    platform::PictureBox box("Picture1", rs::kStartWidth, rs::kStartHeight, rs::kBack);
    rs::checkSequence(box, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sequences, PlainResize, ::testing::ValuesIn(resize_sequences::cases()),
                         resize_sequences::caseName);

} // namespace
