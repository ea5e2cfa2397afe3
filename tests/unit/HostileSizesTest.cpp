#include "SimDesktop.h"

#include "platform/Failure.h"
#include "platform/PictureBox.h"
#include "platform/Units.h"

#include <sys/resource.h>

#include <climits>
#include <fstream>
#include <ostream>

namespace {

// AddressSanitizer's operator new reports an allocation it cannot make and ends the
// process instead of throwing, so what happens when memory runs out is seen only
// in a plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kNewThrowsWhenMemoryRunsOut = false;
#else
constexpr bool kNewThrowsWhenMemoryRunsOut = true;
#endif

// Lowers this process's address-space limit to what it uses now and a little more,
// as a user's `ulimit -v` or a container's limit would, and puts it back after.
class MemoryLimit {
public:
    explicit MemoryLimit(rlim_t headroomBytes) {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = addressSpaceInUse() + headroomBytes;
        setrlimit(RLIMIT_AS, &lowered);
    }
    ~MemoryLimit() { setrlimit(RLIMIT_AS, &saved_); }
    MemoryLimit(const MemoryLimit&) = delete;
    MemoryLimit& operator=(const MemoryLimit&) = delete;

private:
    static rlim_t addressSpaceInUse() {
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        return pages * rlim_t(sysconf(_SC_PAGESIZE));
    }
    rlimit saved_{};
};

struct RefusedSize {
    const char* name;
    int heightFirst; // held: the box has no width yet
    int width;       // then refused
    bool needsThrowingNew;
};

void PrintTo(const RefusedSize& c, std::ostream* os) {
    *os << c.name << ": " << c.heightFirst << " high, then " << c.width << " wide";
}

class PictureBoxRefuses : public ::testing::TestWithParam<RefusedSize> {};

} // namespace

// A size the box cannot hold is a Failure the layout's guard catches, never another
// exception, and the box keeps the image it had.
TEST_P(PictureBoxRefuses, ASizeItCannotHoldAsAFailureAndKeepsItsImage) {
    const RefusedSize c = GetParam();
    if (c.needsThrowingNew && !kNewThrowsWhenMemoryRunsOut)
        GTEST_SKIP() << "this build's operator new does not throw";
    platform::PictureBox box("Picture2", 0, 3, 0xFF102030u);
    box.setHeight(c.heightFirst);
    EXPECT_THROW(box.setWidth(c.width), platform::Failure);
    EXPECT_EQ(box.Width(), 0);
    EXPECT_EQ(box.Height(), c.heightFirst);
    box.setHeight(2); // the box still works
    box.setWidth(2);
    EXPECT_EQ(box.Image().at(1, 1), 0xFF102030u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureBoxRefuses,
                         ::testing::Values(
                             // 2^64 bytes: the element count itself wraps round in a size_t
                             RefusedSize{"MoreBytesThanAnAddressReaches", INT_MAX, INT_MAX, false},
                             // 2^53 bytes: addressable, but far beyond any machine's address space
                             RefusedSize{"MoreThanAnyMemoryHolds", 1 << 20, INT_MAX, true}),
                         [](const auto& c) { return std::string(c.param.name); });

class HugeWindow : public SimDesktop {};

// A main window of 30000 x 30000 pixels asks for about 4.5 GB of pixels; under a
// memory limit the layout fails as for a size too small: the lens hides, the
// program runs on, and a later normal size brings the view back.
TEST_F(HugeWindow, UnderAMemoryLimitHidesTheLensAndANormalSizeBringsTheViewBack) {
    if (!kNewThrowsWhenMemoryRunsOut) GTEST_SKIP() << "this build's operator new does not throw";
    sim.advance(5);
    ASSERT_TRUE(form3().Visible());
    {
        const MemoryLimit limit(rlim_t(512) << 20);
        form1().resizeTo(30000.0 * 15, 30000.0 * 15);
        EXPECT_FALSE(form3().isVisible());
        EXPECT_LT(view().Width(), 30000); // the refused step changed nothing
        sim.advance(20);
    }
    form1().resizeTo(4710, 5175);
    EXPECT_EQ(view().Width(), 306);
    EXPECT_EQ(view().Height(), 298);
    EXPECT_EQ(buffer().Width(), 153);
    EXPECT_EQ(buffer().Height(), 159);
    const int readsBefore = sim.simScreen().reads();
    sim.advance(5);
    EXPECT_GT(sim.simScreen().reads(), readsBefore);
    EXPECT_TRUE(form3().isVisible());
    const platform::TwipsRect lens = form3().outerRect();
    const int x = platform::toInt32((lens.left + lens.width) / 15);
    const int y = platform::toInt32((lens.top + lens.height) / 15);
    EXPECT_FALSE(firstMismatch(view().Image(), [&](int vx, int vy) {
        return sim::SimEngine::patternPixel(x + vx / 2, y + vy / 2);
    }));
}
