#include "Probes.h"
#include "RunningQuorvel.h"

#include <fstream>
#include <sstream>

using namespace quorvel::e2e;

namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

} // namespace

// A magnifier sees whatever is on the screen, so it keeps nothing: through a whole session
// of use it creates, changes or removes no file anywhere, caches and settings included.
// Every file call of the program and its threads is traced, which tells its files apart
// from those of the tests running beside it in /tmp.
TEST(Privacy, AWholeSessionOfUseWritesNoFile) {
    ASSERT_TRUE(run({"strace", "-f", "-qq", "-o", "/dev/null", "true"}, kPatience).ok())
        << "strace cannot trace here";
    const TempDir own;
    const auto work = own.path() / "work";
    std::filesystem::create_directories(work);
    const auto trace = own.path() / "trace";
    RunOptions options;
    options.workingDirectory = work;
    options.env = withSanitizerOptions("detect_leaks=0"); // the leak check cannot run traced
    options.binary =
        writeScript(own.path(), "traced",
                    "exec strace -f -qq -e trace=%file -e signal=none -o " +
                        shellQuoted(trace.string()) + " " + shellQuoted(QUORVEL_BINARY));
    RunningQuorvel q(options);
    Comparison c = q.waitForViewOfBlock();
    ASSERT_TRUE(c.matches()) << c.describe();

    for (Point by : {Point{200, 150}, Point{-120, 90}}) {
        const Rect before = q.lensFrame();
        const Point grab = q.captionOf(q.lens);
        drag(q.session, grab, grab + by);
        ASSERT_TRUE(waitUntil([&] { return q.lensFrame() != before; }, kPatience));
        c = q.waitForViewOfBlock();
        EXPECT_TRUE(c.matches()) << c.describe();
    }

    q.activate(q.main);
    key(q.session, "alt+e");
    ASSERT_TRUE(waitUntil([&] { return q.menuIsOpen(); }, kPatience)) << "no menu opened";
    key(q.session, "c");
    const auto paste = [&](const char* type) {
        return q.session.run({"xclip", "-selection", "clipboard", "-o", "-t", type}).out;
    };
    ASSERT_TRUE(waitUntil([&] { return paste("TARGETS").find("image/png") != std::string::npos; },
                          kPatience));
    EXPECT_FALSE(paste("image/png").empty());
    EXPECT_FALSE(paste("image/bmp").empty());

    q.activate(q.main);
    key(q.session, "alt+F4");
    ASSERT_EQ(q.process->waitExit(kPatience), 0) << q.output();

    const std::string log = fileText(trace);
    ASSERT_NE(log.find("execve(\"" + std::string(QUORVEL_BINARY) + "\""), std::string::npos)
        << "the trace missed the program";
    const std::vector<std::string> changes = fileChanges(trace.string());
    EXPECT_TRUE(changes.empty()) << "the program changed files:" << joined(changes);

    std::vector<std::string> home;
    for (const std::string& entry : entriesUnder(q.session.dir() / "home"))
        if (entry != ".cache" && entry.rfind(".cache/openbox", 0) != 0) // the window manager's
            home.push_back(entry);
    EXPECT_TRUE(home.empty()) << "in HOME:" << joined(home);
    EXPECT_TRUE(entriesUnder(q.session.dir() / "runtime").empty())
        << "in XDG_RUNTIME_DIR:" << joined(entriesUnder(q.session.dir() / "runtime"));
    EXPECT_TRUE(entriesUnder(work).empty())
        << "in the working directory:" << joined(entriesUnder(work));
}
