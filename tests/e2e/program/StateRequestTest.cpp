#include "RunningQuorvel.h"

#include "harness/Xcb.h"

#include <string>
#include <vector>

using namespace quorvel::e2e;

// Other clients (a pager, a task bar, a script) ask the manager for a window's states with
// _NET_WM_STATE. What the windows' design forbids stays undone whatever the manager does with
// the request: the lens is a fixed-size tool window without any button, so it is never
// maximised, made full screen or hidden while the main window is up; the main window has no
// maximise button, so it is neither maximised nor made full screen. What the design leaves to
// the user's desktop (shading, stacking below, and minimising the main window) the manager
// may do; once the request is taken back, both windows are where they were and the view
// shows the block beyond the lens again.

namespace {

struct StateRequest {
    std::string name;
    bool toLens = false; // else to the main window
    std::vector<std::string> states;
    bool forbidden = false; // the window stays as it was while the request stands
};

std::vector<StateRequest> requests() {
    const std::vector<std::string> maximised{"_NET_WM_STATE_MAXIMIZED_VERT",
                                             "_NET_WM_STATE_MAXIMIZED_HORZ"};
    return {
        {"MaximiseTheLens", true, maximised, true},
        {"MakeTheLensFullScreen", true, {"_NET_WM_STATE_FULLSCREEN"}, true},
        {"HideTheLens", true, {"_NET_WM_STATE_HIDDEN"}, true},
        {"ShadeTheLens", true, {"_NET_WM_STATE_SHADED"}, false},
        {"PutTheLensBelow", true, {"_NET_WM_STATE_BELOW"}, false},
        {"MaximiseTheMainWindow", false, maximised, true},
        {"MakeTheMainWindowFullScreen", false, {"_NET_WM_STATE_FULLSCREEN"}, true},
        {"HideTheMainWindow", false, {"_NET_WM_STATE_HIDDEN"}, false},
        {"ShadeTheMainWindow", false, {"_NET_WM_STATE_SHADED"}, false},
        {"PutTheMainWindowBelow", false, {"_NET_WM_STATE_BELOW"}, false},
    };
}

void PrintTo(const StateRequest& request, std::ostream* os) {
    *os << request.name;
}


} // namespace

class AnotherClientsStateRequest : public ::testing::TestWithParam<StateRequest> {
protected:
    void SetUp() override {
        SKIP_WHERE_THE_MANAGER_DIFFERS();
        ASSERT_TRUE(q.waitForViewOfBlock().matches());
    }
    RunningQuorvel q;
};

TEST_P(AnotherClientsStateRequest, LeavesWhatTheDesignForbidsUndone) {
    const StateRequest& request = GetParam();
    const xcb_window_t target = request.toLens ? q.lens : q.main;
    const Seen lens = seen(q, q.lens);
    const Seen main = seen(q, q.main);
    ASSERT_TRUE(lens.normal && main.normal);

    q.askForStates(target, true, request.states);
    syncWindowManager(q.session);
    if (request.forbidden) {
        const Seen before = request.toLens ? lens : main;
        EXPECT_TRUE(waitUntil([&] { return seen(q, target) == before; }, kPatience))
            << "while the request stands the window is at " << seen(q, target) << " instead of "
            << before;
    }

    q.askForStates(target, false, request.states);
    syncWindowManager(q.session);
    EXPECT_TRUE(waitUntil([&] { return seen(q, q.lens) == lens; }, kPatience))
        << "the lens is at " << seen(q, q.lens) << " instead of " << lens;
    EXPECT_TRUE(waitUntil([&] { return seen(q, q.main) == main; }, kPatience))
        << "the main window is at " << seen(q, q.main) << " instead of " << main;
    const Comparison c = q.waitForViewOfBlock();
    EXPECT_TRUE(c.matches()) << c.describe();
}

INSTANTIATE_TEST_SUITE_P(Requests, AnotherClientsStateRequest, ::testing::ValuesIn(requests()),
                         [](const auto& param) { return param.param.name; });
