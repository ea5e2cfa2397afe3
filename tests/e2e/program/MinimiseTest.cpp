#include "RunningQuorvel.h"

#include "harness/Xcb.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

using namespace quorvel::e2e;

namespace {

// The CPU time a process has spent so far, user and system, from /proc.
std::chrono::milliseconds cpuTimeOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // the command name in parentheses may hold spaces: fields are counted after its end
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return std::chrono::milliseconds((utime + stime) * 1000 / sysconf(_SC_CLK_TCK));
}

// Counts the maps and unmaps of one window, seen on a connection of its own so that no
// other query of the test takes its events.
class MapChanges {
public:
    MapChanges(const XSession& session, xcb_window_t window)
        : connection_(connectTo(session.display())) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_.get(), window, XCB_CW_EVENT_MASK, &mask);
        Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(
            connection_.get(), xcb_get_input_focus(connection_.get()), nullptr));
    }
    // The changes since the last call, every event the server has sent by now included.
    int count() {
        Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(
            connection_.get(), xcb_get_input_focus(connection_.get()), nullptr));
        int changes = 0;
        while (Reply<xcb_generic_event_t> e{xcb_poll_for_event(connection_.get())}) {
            const auto kind = e->response_type & 0x7F;
            changes += kind == XCB_MAP_NOTIFY || kind == XCB_UNMAP_NOTIFY;
        }
        return changes;
    }

private:
    Connection connection_;
};

} // namespace

class Minimised : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WHERE_THE_MANAGER_DIFFERS();
        ASSERT_TRUE(waitUntil([&] { return isViewable(q.x(), q.lens); }, kPatience));
        syncWindowManager(q.session); // the start settled, so what follows is the minimise alone
        lensClient = clientRect(q.x(), q.lens);
        mainFrame = q.mainFrame();
    }
    void minimiseTheMainWindow() {
        ASSERT_TRUE(q.session.run({"xdotool", "windowminimize", std::to_string(q.main)}).ok());
        ASSERT_TRUE(waitUntil([&] { return !isViewable(q.x(), q.lens); }, kPatience))
            << "the lens stayed on screen while the main window was minimised";
    }
    void minimiseAndRestoreTheMainWindow() {
        minimiseTheMainWindow();
        ASSERT_FALSE(q.process->waitExit(1s));
        q.askToActivate(q.main);
        ASSERT_TRUE(waitUntil([&] { return q.mainFrame() == mainFrame; }, kPatience))
            << "the main window did not come back to its place";
    }
    RunningQuorvel q;
    Rect lensClient;
    Rect mainFrame;
};

// Minimised, the program has nothing to show: the lens is neither mapped again nor
// unmapped, and the program spends no time, however long it stays so.
TEST_F(Minimised, TheLensStaysHiddenAndTheProgramSpendsNoTime) {
    MapChanges changes(q.session, q.lens);
    minimiseTheMainWindow();
    // the lens's unmap seen through before the watch starts
    syncWindowManager(q.session);
    changes.count();
    const auto cpuBefore = cpuTimeOf(q.process->pid());
    int seen = 0;
    const auto watched = std::chrono::steady_clock::now() + 3s;
    waitUntil(
        [&] {
            seen += changes.count();
            return std::chrono::steady_clock::now() > watched;
        },
        4s);
    const auto cpu = cpuTimeOf(q.process->pid()) - cpuBefore;
    EXPECT_EQ(seen, 0) << "the lens was mapped or unmapped while the main window was minimised";
    EXPECT_FALSE(isViewable(q.x(), q.lens));
    // an idle program spends nothing; the loop of maps under mutter spent 110 ms
    EXPECT_LT(cpu, 50ms) << "the program kept working while minimised: " << cpu.count()
                         << " ms of CPU in 3 s";
}

// Restored, the lens is back at the very place it had, which it kept while hidden (the
// view's check after a restore is in FollowTest, where the first view is known).
TEST_F(Minimised, RestoringPutsTheLensBackWhereItWas) {
    minimiseAndRestoreTheMainWindow();
    ASSERT_TRUE(waitUntil([&] { return isViewable(q.x(), q.lens); }, kPatience))
        << "the lens did not come back";
    EXPECT_EQ(clientRect(q.x(), q.lens), lensClient) << "the lens came back elsewhere";
}
