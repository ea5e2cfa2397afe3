#include "platform/qt/StateReports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::qt::StateProperty;
using platform::qt::StateReports;

constexpr std::uint32_t kLens = 0x2000006;
constexpr std::uint32_t kMain = 0x200000e;

struct Read {
    std::uint32_t window;
    StateProperty property;
    std::uint32_t marker; // the request sent just before the toolkit's read
};

struct Case {
    std::string name;
    std::vector<Read> reads;
    std::uint32_t window;
    StateProperty reported;
    std::uint16_t reportSequence;
    bool needless;
};

class StateReportsCase : public testing::TestWithParam<Case> {};

TEST_P(StateReportsCase, DropsOnlyWhatTellsNothing) {
    const Case& c = GetParam();
    StateReports reports;
    for (const Read& r : c.reads)
        reports.readAfter(r.window, r.property, r.marker);
    EXPECT_EQ(reports.needless(c.window, c.reported, c.reportSequence), c.needless);
}

constexpr auto kNet = StateProperty::NetWmState;
constexpr auto kIcccm = StateProperty::IcccmState;
// the manager has taken the lens in: its report of WM_STATE went on, marked before request 100
const std::vector<Read> kTakenIn{{kLens, kIcccm, 100}};

INSTANTIATE_TEST_SUITE_P(
    Reports, StateReportsCase,
    testing::Values(
        // before the manager marks the window, _NET_WM_STATE is the program's and the manager's
        // own on the way in, which the report of WM_STATE has the toolkit read
        Case{"NetBeforeTheManagerTakesTheWindowIn", {}, kLens, kNet, 99, true},
        Case{"NetBeforeTheManagerAfterARead", {{kLens, kNet, 100}}, kLens, kNet, 140, true},
        Case{"NetWhenAnotherWindowIsTakenIn", {{kMain, kIcccm, 100}}, kLens, kNet, 140, true},
        Case{"FirstIcccm", {}, kLens, kIcccm, 99, false},
        Case{"IcccmWhenAnotherWindowWasRead", {{kMain, kIcccm, 100}}, kLens, kIcccm, 99, false},
        // once taken in, what the last read saw is dropped, and nothing else
        Case{"NetMadeBeforeTheRead", kTakenIn, kLens, kNet, 99, true},
        Case{"IcccmMadeBeforeTheRead", kTakenIn, kLens, kIcccm, 99, true},
        // made once the server had handled the marking request: perhaps after the read too
        Case{"NetMadeAfterTheMark", kTakenIn, kLens, kNet, 100, false},
        Case{"IcccmMadeAfterTheMark", kTakenIn, kLens, kIcccm, 100, false},
        Case{"NetMadeLater", kTakenIn, kLens, kNet, 140, false},
        // the toolkit reads WM_STATE only for a report about WM_STATE
        Case{"LaterNetReadKeepsIcccmMark", {{kLens, kIcccm, 100}, {kLens, kNet, 200}}, kLens,
             kIcccm, 150, false},
        Case{"LaterNetReadMovesNetMark", {{kLens, kIcccm, 100}, {kLens, kNet, 200}}, kLens, kNet,
             150, true},
        // sequence numbers wrap at 16 bits in reports
        Case{"AcrossTheWrap", {{kLens, kIcccm, 0x10005}}, kLens, kIcccm, 0xfffe, true},
        Case{"AfterTheWrap", {{kLens, kIcccm, 0x10005}}, kLens, kIcccm, 0x0007, false},
        // so far back it may as well be far ahead: kept, which costs a read at worst
        Case{"HalfTheRangeBack", {{kLens, kIcccm, 0x9000}}, kLens, kIcccm, 0x0fff, false}),
    [](const testing::TestParamInfo<Case>& each) { return each.param.name; });

TEST(StateReports, ForgetsAWindowThatIsGone) {
    StateReports reports;
    reports.readAfter(kLens, kIcccm, 100);
    reports.readAfter(kMain, kIcccm, 100);
    reports.forget(kLens);
    EXPECT_FALSE(reports.needless(kLens, kIcccm, 99));
    EXPECT_TRUE(reports.needless(kMain, kIcccm, 99));
}

} // namespace
