#include "MenuKeyboard.h"
#include "RunningQuorvel.h"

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
        Rect client = clientRect(q.x(), *about);
        EXPECT_EQ(client.width, 272);
        EXPECT_EQ(client.height, 141);
        // the whole window, frame and all, is centred on the screen
        const Point centre = q.outerRect(*about).center();
        EXPECT_LE(std::abs(centre.x - 640), 1);
        EXPECT_LE(std::abs(centre.y - 512), 1);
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

// Without its help file beside it, the program says so and runs on; a file of that
// name in the directory it was started from is never opened instead.
TEST(MissingHelp, ShowsAMessageAndTheProgramRunsOn) {
    SKIP_WHERE_THE_MANAGER_DIFFERS();
    XSession session;
    const auto lonely = session.dir() / "bin";
    std::filesystem::create_directories(lonely);
    std::filesystem::copy_file(QUORVEL_BINARY, lonely / "quorvel");
    const auto start = session.dir() / "start";
    std::filesystem::create_directories(start);
    std::ofstream(start / "Quorvel.hlp") << "<html><body>planted</body></html>";

    RunOptions options;
    options.binary = lonely / "quorvel";
    options.workingDirectory = start;
    RunningQuorvel q(std::move(options));
    q.activate(q.main);
    key(q.session, "alt+h");
    ASSERT_TRUE(waitUntil([&] { return q.menuIsOpen(); }, kPatience));
    key(q.session, "h");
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
