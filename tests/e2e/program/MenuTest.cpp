#include "MenuKeyboard.h"
#include "RunningQuorvel.h"

#include <algorithm>
#include <fstream>

using namespace quorvel::e2e;

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WHERE_THE_MANAGER_DIFFERS();
        const Comparison c = q.waitForViewOfBlock();
        ASSERT_TRUE(c.matches()) << c.describe();
    }
    void choose(const std::string& menu, const std::string& item) { keyboard.choose(menu, item); }
    RunningQuorvel q;
    MenuKeyboard keyboard{q};
};

// Centred every time: between the openings the box is dragged away through the
// window manager, so an opening that kept the last place would show. Modal: neither
// the keyboard nor the pointer opens the main window's menus while it is open, and
// the same click opens them once it has closed.
TEST_F(Menus, TheAboutBoxOpensCentredEveryTimeModalAndClosesWithItsButton) {
    const Rect mainClient = clientRect(q.x(), q.main);
    const Point editMenu{mainClient.x + 15, (mainClient.y + q.centralArea().y) / 2};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("opening " + std::to_string(round + 1));
        choose("h", "a");
        const auto about = waitForClient(q.x(), "バージョン情報");
        ASSERT_TRUE(about);
        ASSERT_TRUE(waitUntil([&] { return isViewable(q.x(), *about); }, kPatience));
        // the whole window, frame and all, is centred on the screen; where a manager
        // tells the frame only once the box is mapped (fluxbox), it is centred then
        EXPECT_TRUE(waitUntil([&] { return q.centred(*about); }, kPatience))
            << "centre at " << q.outerRect(*about).center();
        Rect client = clientRect(q.x(), *about);
        EXPECT_EQ(client.width, 272);
        EXPECT_EQ(client.height, 141);
        // pink where no control stands, once the box has painted itself
        EXPECT_TRUE(waitUntil(
            [&] {
                const Image shown = readRoot(q.x(), client);
                return shown.at(265, 5) == 0xFFC0C0u && shown.at(5, 135) == 0xFFC0C0u;
            },
            kPatience));

        key(q.session, "alt+e");
        EXPECT_FALSE(waitUntil([&] { return q.menuIsOpen(); }, 500ms)) << "by the keyboard";
        click(q.session, editMenu);
        EXPECT_FALSE(waitUntil([&] { return q.menuIsOpen(); }, 500ms)) << "by the pointer";

        const Point grab = q.captionOf(*about);
        drag(q.session, grab, {grab.x - 300, grab.y + 250});
        ASSERT_TRUE(
            waitUntil([&] { return clientRect(q.x(), *about).center().x < 640 - 250; }, kPatience))
            << "the window manager did not move the box";
        client = clientRect(q.x(), *about);

        click(q.session, {client.x + 88 + 48, client.y + 112 + 12}); // 了解
        ASSERT_TRUE(waitUntil([&] { return !isViewable(q.x(), *about); }, kPatience));
    }
    // input is back: the same click opens the menu
    click(q.session, editMenu);
    EXPECT_TRUE(waitUntil([&] { return q.menuIsOpen(); }, kPatience));
    key(q.session, "Escape");
}

TEST_F(Menus, HelpOpensItsViewer) {
    choose("h", "h");
    const auto help = waitForClient(q.x(), "Quorvel ヘルプ");
    ASSERT_TRUE(help) << q.output();
    EXPECT_TRUE(waitUntil([&] { return isViewable(q.x(), *help); }, kPatience));
}

namespace {

bool isUniform(const Image& shown) {
    return std::all_of(shown.pixels.begin(), shown.pixels.end(),
                       [&](std::uint32_t p) { return p == shown.pixels.front(); });
}

// A script that runs `program` under strace, logging every call on a file name to `log`.
std::filesystem::path traced(const std::filesystem::path& program,
                             const std::filesystem::path& log) {
    const auto script = log.parent_path() / "traced";
    std::ofstream(script) << "#!/bin/sh\nexec strace -f -qq -e trace=%file -o \"" << log.string()
                          << "\" \"" << program.string() << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// The lines of the log that name `text`.
std::vector<std::string> linesNaming(const std::filesystem::path& log, const std::string& text) {
    std::ifstream in(log);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) found.push_back(line);
    return found;
}

// A copy of the program in `dir`/bin with no help file anywhere it would look.
std::filesystem::path copyWithoutHelp(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(QUORVEL_BINARY, dir / "bin" / "quorvel");
    return dir / "bin" / "quorvel";
}

// ヘルプ > トピックの検索 with the keyboard, on a program just started.
void chooseHelpTopics(const RunningQuorvel& q) {
    q.activate(q.main);
    key(q.session, "alt+h");
    ASSERT_TRUE(waitUntil([&] { return q.menuIsOpen(); }, kPatience))
        << "no menu opened; " << q.focusDescription();
    key(q.session, "h");
}

} // namespace

// Without its help file beside it, the program says so and runs on; a file of that
// name in the directory it was started from is never opened instead.
TEST(MissingHelp, ShowsAMessageAndTheProgramRunsOn) {
    SKIP_WHERE_THE_MANAGER_DIFFERS();
    XSession session;
    const auto program = copyWithoutHelp(session.dir());
    const auto start = session.dir() / "start";
    std::filesystem::create_directories(start);
    std::ofstream(start / "Quorvel.hlp") << "<html><body>planted</body></html>";

    RunOptions options;
    options.binary = program;
    options.workingDirectory = start;
    RunningQuorvel q(std::move(options));
    ASSERT_NO_FATAL_FAILURE(chooseHelpTopics(q));
    // the message box has the program's own title
    ASSERT_TRUE(waitUntil(
        [&] {
            return q.viewableTitled("Quorvel").size() == 2 ||
                   !q.viewableTitled("Quorvel ヘルプ").empty();
        },
        kPatience));
    EXPECT_TRUE(q.viewableTitled("Quorvel ヘルプ").empty()) << "a help file was opened";
    key(q.session, "Return");
    EXPECT_FALSE(q.process->waitExit(500ms)) << q.output();
    EXPECT_TRUE(isViewable(q.x(), q.main));
}

namespace {

// A copy of the program in the installed layout of a temporary tree, with a help file
// of the test's own.
std::filesystem::path installCopy(const std::filesystem::path& tree, const std::string& help) {
    const std::filesystem::path program = copyWithoutHelp(tree);
    const std::filesystem::path data = tree / "bin" / QUORVEL_DATA_FROM_BIN;
    std::filesystem::create_directories(data);
    std::ofstream(data / "Quorvel.hlp") << help;
    return program;
}

void plant(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << (file.extension() == ".css" ? "body { color: red; }\n" : "planted\n");
}

} // namespace

// Every way a help text can name a file for the viewer to fetch, absolute and relative
// (against the working directory and against the help file's own): each planted file
// is there to be read, and none of them is opened, not even tried.
TEST(HelpViewer, OpensNoFileTheHelpTextNames) {
    if (std::filesystem::path(QUORVEL_DATA_FROM_BIN).is_absolute())
        GTEST_SKIP() << "the data directory is absolute: " << QUORVEL_DATA_FROM_BIN;
    XSession session;
    const auto tree = session.dir() / "tree";
    const auto start = session.dir() / "start";
    const auto abs = session.dir() / "planted";
    const std::vector<std::string> relative = {"probe_rel.png", "probe_rel.css", "probe_bg.png",
                                               "probe_td.png", "probe_cssurl.png",
                                               "probe_import.css"};
    for (const std::string& name : relative) {
        plant(start / name);
        plant(tree / "bin" / QUORVEL_DATA_FROM_BIN / name);
    }
    for (const char* name : {"probe_abs.png", "probe_abs.css", "probe_url.png", "probe_abs_bg.png"})
        plant(abs / name);
    const std::string a = abs.string() + "/";
    const auto program = installCopy(tree, R"html(<html><head>
<link rel="stylesheet" href=")html" + a + R"html(probe_abs.css">
<link rel="stylesheet" type="text/css" href="probe_rel.css">
<style>@import url("probe_import.css"); p.x { background-image: url(probe_cssurl.png); }</style>
</head><body background="probe_bg.png">
<h1>planted</h1>
<p class="x">images: <img src=")html" + a + R"html(probe_abs.png"> <img src="probe_rel.png">
<img src="file://)html" + a + R"html(probe_url.png"></p>
<table><tr><td background="probe_td.png">cell</td>
<td style="background-image: url()html" + a + R"html(probe_abs_bg.png)">cell</td></tr></table>
</body></html>)html");

    const auto log = session.dir() / "files.log";
    RunOptions options;
    options.binary = traced(program, log);
    options.workingDirectory = start;
    RunningQuorvel q(std::move(options));
    ASSERT_NO_FATAL_FAILURE(chooseHelpTopics(q));
    const auto help = waitForClient(q.x(), "Quorvel ヘルプ");
    ASSERT_TRUE(help) << q.output();
    ASSERT_TRUE(waitUntil([&] { return isViewable(q.x(), *help); }, kPatience));
    // Laid out and painted: anything it was going to fetch, it has tried by now.
    ASSERT_TRUE(waitUntil([&] { return !isUniform(readRoot(q.x(), clientRect(q.x(), *help))); },
                          kPatience));
    q.process->terminate(5s);

    EXPECT_FALSE(linesNaming(log, "Quorvel.hlp").empty())
        << "the trace never saw the help file itself";
    const std::vector<std::string> tried = linesNaming(log, "probe_");
    EXPECT_TRUE(tried.empty()) << ::testing::PrintToString(tried);
}

// The toolkit's Japanese texts are read only once one of them can show (here the buttons
// of the message box about a missing help file), not while the windows come up.
TEST(ToolkitTexts, AreReadWhenAMessageBoxComesNotAtStart) {
    XSession session;
    const auto log = session.dir() / "files.log";
    RunOptions options;
    options.binary = traced(copyWithoutHelp(session.dir()), log);
    RunningQuorvel q(std::move(options)); // returns once both windows are up and framed
    EXPECT_TRUE(linesNaming(log, "qtbase_ja").empty())
        << ::testing::PrintToString(linesNaming(log, "qtbase_ja"));

    ASSERT_NO_FATAL_FAILURE(chooseHelpTopics(q));
    ASSERT_TRUE(waitUntil([&] { return q.viewableTitled("Quorvel").size() == 2; }, kPatience))
        << "no message box about the missing help file";
    EXPECT_FALSE(linesNaming(log, "qtbase_ja.qm").empty()) << "the translation was never read";
}
