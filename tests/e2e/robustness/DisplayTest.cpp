#include "Probes.h"
#include "RunningQuorvel.h"

#include <algorithm>
#include <csignal>
#include <map>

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

// A start with options the toolkit would otherwise act on: what the program is called
// with, as a shell's words after its name ("$DISPLAY" is the session's display).
struct Ignored {
    std::string name;
    std::string arguments;
    Environment env;
    XSessionOptions session;
};

void PrintTo(const Ignored& ignored, std::ostream* os) {
    *os << ignored.name;
}

std::string ignoredName(const ::testing::TestParamInfo<Ignored>& info) {
    return info.param.name;
}

XSessionOptions withASecondScreen() {
    XSessionOptions options;
    options.extraXvfbArgs = {"-screen", "1", "640x480x24"};
    return options;
}

const std::string kIgnoredNote =
    "quorvel: 引数は使いません (Quorvel takes no arguments; they are ignored)\n";

// Pixels of the menu bar's band that differ from their row's background, in the left
// and the right third: the menus stand at the left unless the forms have been mirrored.
std::pair<int, int> menuInkLeftAndRight(const RunningQuorvel& q) {
    const Rect client = clientRect(q.x(), q.main);
    const Image shown = readRoot(q.x(), {client.x, client.y, client.width,
                                         q.centralArea().y - client.y});
    int left = 0;
    int right = 0;
    for (int row = 0; row < shown.height(); ++row) {
        std::map<std::uint32_t, int> counts;
        for (int column = 0; column < shown.width(); ++column)
            ++counts[shown.at(column, row)];
        const std::uint32_t background =
            std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        for (int column = 0; column < shown.width(); ++column) {
            if (shown.at(column, row) == background) continue;
            if (column < shown.width() / 3) ++left;
            if (column >= shown.width() * 2 / 3) ++right;
        }
    }
    return {left, right};
}

std::string signalName(const ::testing::TestParamInfo<int>& info) {
    return info.param == SIGKILL ? "Killed" : "Terminated";
}

} // namespace

class WithoutADisplay : public ::testing::TestWithParam<Absent> {};

// The toolkit's own complaint and abort give way to one line of ours; asking for another
// platform makes no difference.
TEST_P(WithoutADisplay, OneLineOnStderrAndExitCodeOne) {
    const Absent& c = GetParam();
    if (c.env.count("DISPLAY") && tryConnect(c.env.at("DISPLAY")))
        GTEST_SKIP() << "a server answers on " << c.env.at("DISPLAY");
    Process app(c.args, c.env);
    const std::optional<int> code = app.waitExit(kPatience);
    ASSERT_TRUE(code) << "still running without a display";
    std::string err = app.stderrText();
    if (err.rfind(kIgnoredNote, 0) == 0) err.erase(0, kIgnoredNote.size());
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
                      Absent{"NoServerThere", {QUORVEL_BINARY}, {{"DISPLAY", ":4242"}}, ":4242"},
                      Absent{"NoServerThereAndAnotherPlatformAsked",
                             {QUORVEL_BINARY, "-platform", "offscreen"},
                             {{"DISPLAY", ":4242"}},
                             ":4242"}),
    nameOf);

class ServerGoes : public ::testing::TestWithParam<int> {};

// The memory shared with the server is a memory file with no name anywhere, so however
// the connection ends the kernel frees it with the last process that maps it; no System V
// segment, which could outlive both, is ever made.
TEST_P(ServerGoes, TheProgramEndsByItselfAndLeavesNoSharedMemory) {
    RunningQuorvel q;
    const Comparison view = q.waitForViewOfBlock();
    ASSERT_TRUE(view.matches()) << view.describe();
    const pid_t program = q.process->pid();
    const pid_t server = q.session.serverPid();
    ASSERT_FALSE(sharedMemoryMappedBy(server).empty())
        << "the screen is not read through shared memory";

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(server, GetParam()), 0);
    const bool ended = q.process->waitEnded(5s);
    const double took = millisecondsSince(start);
    removeLeftoversOf(q.session.display(), server);
    ASSERT_TRUE(ended) << "still running 5 s after the X server went";
    EXPECT_TRUE(waitUntil([&] { return segmentsOf(program).empty(); }, kPatience))
        << describe(segmentsOf(program));
    const std::optional<int> code = q.process->waitExit(kPatience);
    ASSERT_TRUE(code);
    reportFigure("program ended after the server went, in", took, "ms");
    EXPECT_GE(*code, 0) << "killed by signal " << -*code << "\n" << q.output();
    reportFigure("its exit code", *code, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, ServerGoes, ::testing::Values(SIGKILL, SIGTERM), signalName);

TEST(ProgramKilled, LeavesNoSharedMemoryOnceTheServerLetsGo) {
    RunningQuorvel q;
    const Comparison view = q.waitForViewOfBlock();
    ASSERT_TRUE(view.matches()) << view.describe();
    const pid_t program = q.process->pid();
    const pid_t server = q.session.serverPid();
    ASSERT_FALSE(sharedMemoryMappedBy(server).empty())
        << "the screen is not read through shared memory";
    q.process->kill(SIGKILL);
    ASSERT_TRUE(q.process->waitEnded(kPatience));
    // the server lets go when it notices the client gone; the kernel then frees the memory
    EXPECT_TRUE(waitUntil([&] { return sharedMemoryMappedBy(server).empty(); }, kPatience))
        << describe(sharedMemoryMappedBy(server));
    EXPECT_TRUE(segmentsOf(program).empty()) << describe(segmentsOf(program));
    EXPECT_EQ(q.process->waitExit(kPatience), killedBy(SIGKILL));
}

class IgnoredArguments : public ::testing::TestWithParam<Ignored> {};

// The toolkit never sees them: no other platform (which has no X connection to read the
// screen through, and crashed the start), no other display or screen than the one
// read, no mirrored forms. The windows come as they always do and one line says why
// the arguments made no difference.
TEST_P(IgnoredArguments, TheWindowsComeAsUsualAndOneLineSaysSo) {
    const Ignored& c = GetParam();
    const TempDir scripts;
    RunOptions options;
    options.session = c.session;
    options.env = c.env;
    options.binary = writeScript(scripts.path(), "start",
                                 "exec " + shellQuoted(QUORVEL_BINARY) + " " + c.arguments);
    RunningQuorvel q(std::move(options));
    const Comparison view = q.waitForViewOfBlock();
    EXPECT_TRUE(view.matches()) << view.describe() << "\n" << q.output();
    EXPECT_EQ(q.lensClientArea(), (Rect{358, 36, 49, 43})) << "not at its start place";
    const auto [left, right] = menuInkLeftAndRight(q);
    EXPECT_GT(left, 0) << "no menu at the left of the menu bar";
    EXPECT_EQ(right, 0) << "the menu bar is mirrored";
    const std::string err = q.process->stderrText();
    const std::string note = c.arguments.empty() ? "" : kIgnoredNote;
    EXPECT_EQ(err.substr(0, note.size()), note) << err;
    EXPECT_EQ(err.find(kIgnoredNote, note.size()), std::string::npos) << err;
    EXPECT_TRUE(q.process->running()) << q.output();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoredArguments,
    ::testing::Values(Ignored{"PlatformOffscreen", "-platform offscreen", {}, {}},
                      Ignored{"PlatformMinimal", "-platform minimal", {}, {}},
                      Ignored{"Reverse", "-reverse", {}, {}},
                      Ignored{"OtherScreen", "-display \"${DISPLAY%.*}.1\"", {},
                              withASecondScreen()},
                      Ignored{"Help", "--help", {}, {}},
                      Ignored{"FileName", "picture.png", {}, {}},
                      Ignored{"PlatformOffscreenInTheEnvironment", "",
                              {{"QT_QPA_PLATFORM", "offscreen"}}, {}}),
    ignoredName);
