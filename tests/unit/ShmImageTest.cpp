#include "platform/qt/ShmImage.h"
#include "platform/Failure.h"
#include "platform/PictureBox.h"
#include "tests/unit/ResizeSequences.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace {

using platform::Pixel;
using platform::qt::ShmImage;

constexpr Pixel kBack = 0xFF336699u;

// Another mapping of the image's memory file, as the X server makes one.
class SecondMapping {
public:
    explicit SecondMapping(const ShmImage& image) : bytes_(image.memory()->size()) {
        address_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED,
                        image.memory()->descriptor(), 0);
        if (address_ == MAP_FAILED) throw platform::Failure("second mapping refused");
    }
    ~SecondMapping() { munmap(address_, bytes_); }
    SecondMapping(const SecondMapping&) = delete;
    SecondMapping& operator=(const SecondMapping&) = delete;
    [[nodiscard]] Pixel* pixels() const { return static_cast<Pixel*>(address_); }

private:
    std::size_t bytes_;
    void* address_ = nullptr;
};

// A picture area on this backend draws into memory another process can map: what the
// area paints shows there, and what is written there (as a screen read does) shows in
// the area's image, row for row.
TEST(ShmImage, APictureAreaAndTheServersMappingSeeTheSamePixels) {
    platform::PictureBox box("Picture1", 7, 5, kBack, platform::qt::sharedImage);
    ShmImage* image = dynamic_cast<ShmImage*>(&box.hDC().storage());
    ASSERT_NE(image, nullptr) << "a picture area of this backend keeps its image in plain memory";
    const SecondMapping server(*image);
    EXPECT_EQ(server.pixels()[4 * 7 + 6], kBack);

    const platform::Bitmap dot(1, 1, 0xFF102030u);
    box.PaintPicture(dot.view(), 3, 2, 1, 1);
    EXPECT_EQ(server.pixels()[2 * 7 + 3], 0xFF102030u);

    server.pixels()[4 * 7 + 1] = 0xFF445566u;
    EXPECT_EQ(box.Image().at(1, 4), 0xFF445566u);
}

struct SizeCase {
    const char* name;
    int width;
    int height;
    bool shared;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class SharedImageSize : public ::testing::TestWithParam<SizeCase> {};

// Shared memory for every image a screen could fill; none for an empty one, which has no
// pixels to map, nor for one past the bound, whose size plain memory weighs at once.
TEST_P(SharedImageSize, GetsSharedMemoryOnlyWhereItIsWorthHaving) {
    const SizeCase& c = GetParam();
    const std::unique_ptr<platform::ImageStorage> image =
        platform::qt::sharedImage(c.width, c.height);
    EXPECT_EQ(dynamic_cast<ShmImage*>(image.get()) != nullptr, c.shared);
    EXPECT_EQ(image->view().width, c.width);
    EXPECT_EQ(image->view().height, c.height);
}

std::string sizeName(const ::testing::TestParamInfo<SizeCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SharedImageSize,
                         ::testing::Values(SizeCase{"Default", 150, 158, true},
                                           SizeCase{"EightKScreen", 7680, 4320, true},
                                           SizeCase{"AtTheBound", 8192, 8192, true},
                                           SizeCase{"Empty", 0, 40, false},
                                           SizeCase{"PastTheBound", 8192, 8193, false}),
                         sizeName);

class SharedResize : public ::testing::TestWithParam<resize_sequences::Case> {};

TEST_P(SharedResize, ReadsBackTheSizeKeepsTheOverlapAndDrawsInTheNewImage) {
    namespace rs = resize_sequences;
    platform::PictureBox box("Picture1", rs::kStartWidth, rs::kStartHeight, rs::kBack,
                             platform::qt::sharedImage);
    rs::checkSequence(box, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sequences, SharedResize, ::testing::ValuesIn(resize_sequences::cases()),
                         resize_sequences::caseName);

ShmImage& sharedOf(platform::PictureBox& box) {
    auto* image = dynamic_cast<ShmImage*>(&box.hDC().storage());
    if (!image) throw platform::Failure("the picture area's image is not in shared memory");
    return *image;
}

// A smaller size is laid out in the memory the image has, which the server's mapping
// shows in the new rows; a reader that attached the old shape finds it gone, so it does
// not read into the new one through a target of the old size.
TEST(ShmImage, ASmallerSizeStaysInTheSameMemoryUnderANewName) {
    platform::PictureBox box("Picture1", 7, 5, kBack, platform::qt::sharedImage);
    const Pixel* before = sharedOf(box).pixels().bits;
    const std::weak_ptr<const platform::qt::SharedMemory> attached = sharedOf(box).memory();
    const platform::Bitmap dot(1, 1, 0xFF102030u);
    box.PaintPicture(dot.view(), 3, 2, 1, 1);

    box.setWidth(6);
    EXPECT_EQ(sharedOf(box).pixels().bits, before);
    EXPECT_TRUE(attached.expired());
    box.setHeight(4);
    EXPECT_EQ(sharedOf(box).pixels().bits, before);
    const SecondMapping server(sharedOf(box));
    EXPECT_EQ(server.pixels()[2 * 6 + 3], 0xFF102030u);
    EXPECT_EQ(server.pixels()[2 * 6 + 5], kBack);
}

// A size beyond the memory, or far below it, gets memory of its own size.
TEST(ShmImage, ASizeTheMemoryDoesNotSuitGetsNewMemory) {
    for (const auto& [width, height] : {std::pair{8, 5}, std::pair{3, 2}}) {
        platform::PictureBox box("Picture1", 7, 5, kBack, platform::qt::sharedImage);
        const std::size_t before = sharedOf(box).memory()->size();
        box.setWidth(width);
        box.setHeight(height);
        EXPECT_EQ(sharedOf(box).memory()->size(), std::size_t(width * height) * sizeof(Pixel))
            << width << " x " << height << " from " << before << " bytes";
    }
}

} // namespace
