#include "Probes.h"
#include "RunningQuorvel.h"

#include <algorithm>
#include <csignal>

using namespace quorvel::e2e;

namespace {

struct Absent {
    std::string name;
    std::vector<std::string> args;
    Environment env;
    std::string mentioned; // what the line must name so a person knows what to fix
};

void PrintTo(const Absent& absent, std::ostream* os) {
    *os << absent.name;
}

std::string nameOf(const ::testing::TestParamInfo<Absent>& info) {
    return info.param.name;
}

std::string signalName(const ::testing::TestParamInfo<int>& info) {
    return info.param == SIGKILL ? "Killed" : "Terminated";
}

} // namespace

class WithoutADisplay : public ::testing::TestWithParam<Absent> {};

// Refused before the toolkit starts, so the message is ours and nothing is left behind.
TEST_P(WithoutADisplay, OneLineOnStderrAndExitCodeOne) {
    const Absent& c = GetParam();
    if (c.env.count("DISPLAY") && tryConnect(c.env.at("DISPLAY")))
        GTEST_SKIP() << "a server answers on " << c.env.at("DISPLAY");
    Process app(c.args, c.env);
    const std::optional<int> code = app.waitExit(kPatience);
    ASSERT_TRUE(code) << "still running without a display";
    const std::string err = app.stderrText();
    EXPECT_EQ(*code, 1) << (*code < 0 ? "killed by a signal" : "") << "\n" << err;
    ASSERT_FALSE(err.empty()) << "nothing said";
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n') << err;
    EXPECT_NE(err.find(c.mentioned), std::string::npos) << err;
    EXPECT_EQ(app.stdoutText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutADisplay,
    ::testing::Values(Absent{"Unset", {"env", "-u", "DISPLAY", QUORVEL_BINARY}, {}, "DISPLAY"},
                      Absent{"Empty", {QUORVEL_BINARY}, {{"DISPLAY", ""}}, "DISPLAY"},
                      Absent{"NoServerThere", {QUORVEL_BINARY}, {{"DISPLAY", ":4242"}}, ":4242"}),
    nameOf);

class ServerGoes : public ::testing::TestWithParam<int> {};

// The screen read's segment is marked for removal as soon as both ends have attached, so
// however the connection ends the kernel frees it once the program is gone.
TEST_P(ServerGoes, TheProgramEndsByItselfAndLeavesNoSharedMemory) {
    RunningQuorvel q;
    const Comparison view = q.waitForViewOfBlock();
    ASSERT_TRUE(view.matches()) << view.describe();
    const pid_t program = q.process->pid();
    const pid_t server = q.session.serverPid();
    ASSERT_FALSE(segmentsOf(program).empty()) << "the screen is not read through shared memory";

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(server, GetParam()), 0);
    const std::optional<int> code = q.process->waitExit(5s);
    const double took = millisecondsSince(start);
    removeLeftoversOf(q.session.display(), server);
    ASSERT_TRUE(code) << "still running 5 s after the X server went";
    reportFigure("program ended after the server went, in", took, "ms");
    EXPECT_GE(*code, 0) << "killed by signal " << -*code << "\n" << q.output();
    reportFigure("its exit code", *code, "");
    EXPECT_TRUE(waitUntil([&] { return segmentsOf(program).empty(); }, kPatience))
        << describe(segmentsOf(program));
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerGoes, ::testing::Values(SIGKILL, SIGTERM), signalName);

TEST(ProgramKilled, LeavesNoSharedMemoryOnceTheServerLetsGo) {
    RunningQuorvel q;
    const Comparison view = q.waitForViewOfBlock();
    ASSERT_TRUE(view.matches()) << view.describe();
    const pid_t program = q.process->pid();
    ASSERT_FALSE(segmentsOf(program).empty()) << "the screen is not read through shared memory";
    q.process->kill(SIGKILL);
    ASSERT_EQ(q.process->waitExit(kPatience), killedBy(SIGKILL));
    // the server detaches when it notices the client gone
    EXPECT_TRUE(waitUntil([&] { return segmentsOf(program).empty(); }, kPatience))
        << describe(segmentsOf(program));
}
