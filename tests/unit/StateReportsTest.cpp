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
    bool alreadyRead;
};

class StateReportsCase : public testing::TestWithParam<Case> {};

TEST_P(StateReportsCase, DropsOnlyWhatARead) {
    const Case& c = GetParam();
    StateReports reports;
    for (const Read& r : c.reads)
        reports.readAfter(r.window, r.property, r.marker);
    EXPECT_EQ(reports.alreadyRead(c.window, c.reported, c.reportSequence), c.alreadyRead);
}

constexpr auto kNet = StateProperty::NetWmState;
constexpr auto kIcccm = StateProperty::IcccmState;

INSTANTIATE_TEST_SUITE_P(
    Reports, StateReportsCase,
    testing::Values(
        Case{"NothingReadYet", {}, kLens, kNet, 99, false},
        Case{"MadeBeforeTheRead", {{kLens, kNet, 100}}, kLens, kNet, 99, true},
        // made once the server had handled the marking request: perhaps after the read too
        Case{"MadeAfterTheMark", {{kLens, kNet, 100}}, kLens, kNet, 100, false},
        Case{"MadeLater", {{kLens, kNet, 100}}, kLens, kNet, 140, false},
        Case{"AnotherWindowsRead", {{kMain, kNet, 100}}, kLens, kNet, 99, false},
        // the toolkit reads WM_STATE only for a report about WM_STATE
        Case{"NetReadLeavesIcccm", {{kLens, kNet, 100}}, kLens, kIcccm, 99, false},
        Case{"IcccmReadCoversNet", {{kLens, kIcccm, 100}}, kLens, kNet, 99, true},
        Case{"IcccmReadCoversIcccm", {{kLens, kIcccm, 100}}, kLens, kIcccm, 99, true},
        // a later read of _NET_WM_STATE alone keeps the older mark of WM_STATE
        Case{"LaterNetReadKeepsIcccmMark", {{kLens, kIcccm, 100}, {kLens, kNet, 200}}, kLens,
             kIcccm, 150, false},
        Case{"LaterNetReadMovesNetMark", {{kLens, kIcccm, 100}, {kLens, kNet, 200}}, kLens, kNet,
             150, true},
        // sequence numbers wrap at 16 bits in reports
        Case{"AcrossTheWrap", {{kLens, kNet, 0x10005}}, kLens, kNet, 0xfffe, true},
        Case{"AfterTheWrap", {{kLens, kNet, 0x10005}}, kLens, kNet, 0x0007, false},
        // so far back it may as well be far ahead: kept, which costs a read at worst
        Case{"HalfTheRangeBack", {{kLens, kNet, 0x9000}}, kLens, kNet, 0x0fff, false}),
    [](const testing::TestParamInfo<Case>& each) { return each.param.name; });

TEST(StateReports, ForgetsAWindowThatIsGone) {
    StateReports reports;
    reports.readAfter(kLens, kIcccm, 100);
    reports.readAfter(kMain, kIcccm, 100);
    reports.forget(kLens);
    EXPECT_FALSE(reports.alreadyRead(kLens, kNet, 99));
    EXPECT_TRUE(reports.alreadyRead(kMain, kNet, 99));
}

} // namespace
