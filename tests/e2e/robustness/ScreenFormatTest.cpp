#include "Probes.h"
#include "RunningQuorvel.h"

#include <xcb/xcb.h>

using namespace quorvel::e2e;

namespace {

// The lens dragged by its caption as a person does, until the view has followed.
Comparison dragLensAndWait(RunningQuorvel& q, Point by) {
    const Rect before = q.lensFrame();
    const Point grab = q.captionOf(q.lens);
    drag(q.session, grab, grab + by);
    waitUntil([&] { return q.lensFrame() != before; }, kPatience);
    return q.waitForViewOfBlock();
}

struct Depth {
    int bits;
    const char* name;
};

void PrintTo(const Depth& depth, std::ostream* os) {
    *os << depth.name;
}

std::string depthName(const ::testing::TestParamInfo<Depth>& info) {
    return info.param.name;
}

} // namespace

class ScreenDepth : public ::testing::TestWithParam<Depth> {};

// Whatever depth the screen has, the view shows the block beyond the lens: exactly
// where the depth holds 8 bits a channel, exactly as quantised where it holds fewer.
TEST_P(ScreenDepth, TheViewShowsTheBlockBeyondTheLens) {
    RunOptions options;
    options.session.depth = GetParam().bits;
    RunningQuorvel q(options);
    ASSERT_EQ(firstScreen(q.x())->root_depth, GetParam().bits);
    Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
    c = dragLensAndWait(q, {230, 140});
    EXPECT_TRUE(c.matches()) << c.describe() << "\nlens frame " << q.lensFrame();
    EXPECT_TRUE(q.process->running()) << q.output();
}

INSTANTIATE_TEST_SUITE_P(Xvfb, ScreenDepth,
                         ::testing::Values(Depth{15, "Depth15"}, Depth{16, "Depth16"},
                                           Depth{24, "Depth24"}, Depth{30, "Depth30"}),
                         depthName);
