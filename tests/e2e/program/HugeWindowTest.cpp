#include "RunningQuorvel.h"

#include "harness/Xcb.h"

using namespace quorvel::e2e;

namespace {

// Tells when a window is unmapped, on a connection of its own so that no other
// query of the test takes the event first.
class UnmapWatch {
public:
    UnmapWatch(const XSession& session, xcb_window_t w) : c_(connectTo(session.display())), w_(w) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_.get(), w_, XCB_CW_EVENT_MASK, &mask);
        Reply<xcb_get_input_focus_reply_t>(
            xcb_get_input_focus_reply(c_.get(), xcb_get_input_focus(c_.get()), nullptr));
    }
    bool unmapped() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_.get())) {
            const Reply<xcb_generic_event_t> event(e);
            if ((e->response_type & 0x7F) == XCB_UNMAP_NOTIFY &&
                reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window == w_)
                seen_ = true;
        }
        return seen_;
    }

private:
    Connection c_;
    xcb_window_t w_;
    bool seen_ = false;
};

void resize(const RunningQuorvel& q, int width, int height) {
    const auto r = q.session.run({"xdotool", "windowsize", std::to_string(q.main),
                                  std::to_string(width), std::to_string(height)});
    if (!r.ok()) throw std::runtime_error("xdotool windowsize failed: " + r.err);
}

} // namespace

// A main window of 30000 x 30000 pixels asks for about 4.5 GB of pixels. Under a
// memory limit the program runs on: the layout fails as for a size too small, so the
// lens hides, and a normal size afterwards brings the view back.
TEST(HugeWindow, UnderAMemoryLimitTheProgramRunsOnAndANormalSizeBringsTheViewBack) {
    SKIP_WHERE_THE_MANAGER_DIFFERS();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends the process where memory runs out instead of throwing";
#endif
    RunOptions options;
    options.launcher = {"prlimit", "--as=" + std::to_string(1536ull << 20), "--"};
    RunningQuorvel q(std::move(options));
    const Comparison first = q.waitForViewOfBlock();
    ASSERT_TRUE(first.matches()) << first.describe();

    UnmapWatch lens(q.session, q.lens);
    resize(q, 30000, 30000);
    ASSERT_TRUE(waitUntil([&] { return clientRect(q.x(), q.main).width == 30000; }, kPatience));
    EXPECT_TRUE(waitUntil([&] { return lens.unmapped(); }, kPatience)) << "the lens never hid";
    ASSERT_TRUE(q.process->running()) << q.output();

    resize(q, 330, 360); // clear of the lens, which would cover the view
    ASSERT_TRUE(waitUntil([&] { return clientRect(q.x(), q.main).width == 330; }, kPatience));
    const Comparison back = q.waitForViewOfBlock();
    EXPECT_TRUE(back.matches()) << back.describe();
    EXPECT_TRUE(waitUntil([&] { return isViewable(q.x(), q.lens); }, kPatience));
    EXPECT_TRUE(q.process->running()) << q.output();
}
