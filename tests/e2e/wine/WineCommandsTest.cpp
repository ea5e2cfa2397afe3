#include "Bmp.h"
#include "WineQuorvel.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace quorvel::e2e;

namespace {

// The menu command by its access keys, as a person gives it from the keyboard: once the
// menu has dropped down, its item's key, again while the menu still shows (a key that came
// before Wine's menu took the keyboard went elsewhere), until the menu has closed.
void command(WineQuorvel& q, const std::string& menu, const std::string& item) {
    q.activate(q.main);
    const std::vector<xcb_window_t> before = q.viewableTopLevelWindows();
    std::vector<xcb_window_t> dropped;
    key(q.session, "alt+" + menu);
    const bool opened = waitUntil(
        [&] {
            dropped.clear();
            for (const xcb_window_t w : q.viewableTopLevelWindows())
                if (std::find(before.begin(), before.end(), w) == before.end())
                    dropped.push_back(w);
            return !dropped.empty();
        },
        kPatience);
    if (!opened) throw std::runtime_error("the menu did not open");
    const auto closed = [&] {
        return std::none_of(dropped.begin(), dropped.end(),
                            [&](xcb_window_t w) { return isViewable(q.x(), w); });
    };
    const bool taken = waitUntil(
        [&] {
            key(q.session, item);
            return waitUntil(closed, 2s);
        },
        kPatience);
    if (!taken) throw std::runtime_error("the menu took no " + item + " and stayed open");
}

} // namespace

class WineCommands : public ::testing::Test {
protected:
    WineQuorvel q;
};

// Wine hands CF_DIB to X as image/bmp; decoded, it is the view exactly.
TEST_F(WineCommands, CopyPutsTheViewOnTheClipboardExactly) {
    ASSERT_TRUE(q.waitForViewOfBlock().matches());
    const Point origin = q.blockOrigin();
    command(q, "e", "c");
    std::optional<Image> copied;
    waitUntil(
        [&] {
            const auto r = q.session.run(
                {"xclip", "-selection", "clipboard", "-o", "-t", "image/bmp"}, 5s);
            copied = r.ok() ? decodeBmp(r.out) : std::nullopt;
            return copied.has_value();
        },
        kPatience);
    ASSERT_TRUE(copied) << "no image/bmp on the clipboard";
    // the view's own size, not the part the client area shows nor the buffer's
    EXPECT_EQ(copied->width(), q.viewArea().width);
    EXPECT_EQ(copied->height(), q.viewArea().height);
    const Comparison c = compare(*copied, [&](int column, int row) {
        return q.expectedView(origin, column, row);
    });
    EXPECT_TRUE(c.matches()) << c.describe();
}

// While the about box is open the main window's menu does not open and the lens does
// not move; 了解 gives both back. It is centred on the work area each time.
TEST_F(WineCommands, TheAboutBoxIsCentredAndModal) {
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE("opening " + std::to_string(time + 1));
        command(q, "h", "a");
        std::optional<xcb_window_t> about;
        ASSERT_TRUE(waitUntil(
            [&] {
                about = findClient(q.x(), "バージョン情報");
                return about && isViewable(q.x(), *about);
            },
            kPatience));
        syncWindowManager(q.session);
        // the whole screen is the work area here: no panel
        const Rect outer = q.outerOf(*about);
        EXPECT_NEAR(outer.x + outer.width / 2.0, 640, 0.5) << outer;
        EXPECT_NEAR(outer.y + outer.height / 2.0, 512, 0.5) << outer;

        const int before = q.viewableTopLevels();
        const Rect client = clientRect(q.x(), q.main);
        click(q.session, {client.x + 20, client.y + 9}); // 編集 on the menu bar
        EXPECT_FALSE(waitUntil([&] { return q.viewableTopLevels() > before; }, 1s))
            << "the main window's menu opened";
        const Rect lens = q.lensOuter();
        drag(q.session, q.lensCaption(), q.lensCaption() + Point{60, 40});
        EXPECT_FALSE(waitUntil([&] { return q.lensOuter() != lens; }, 1s)) << "the lens moved";

        q.activate(*about);
        key(q.session, "Return"); // 了解 is the default button
        ASSERT_TRUE(waitUntil([&] { return !isViewable(q.x(), *about); }, kPatience));
    }
    command(q, "e", "Escape"); // the menu opens again once the box is gone
}

TEST_F(WineCommands, HelpOpensTheHelpWindow) {
    command(q, "h", "h");
    EXPECT_TRUE(waitUntil([&] { return !q.viewableTitled("Quorvel ヘルプ").empty(); }, kPatience))
        << q.output();
}

// A program copied alone into a folder has no help beside it: the message says so
// and the program runs on.
TEST(WineHelp, AMissingHelpFileGivesTheMessageAndTheProgramRunsOn) {
    const std::filesystem::path alone =
        std::filesystem::temp_directory_path() / ("quorvel-alone-" + std::to_string(::getpid()));
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(QUORVEL_EXE, alone / "quorvel.exe",
                               std::filesystem::copy_options::overwrite_existing);
    {
        WineQuorvel q({alone / "quorvel.exe"});
        command(q, "h", "h");
        // the message box carries the program's name as its title, beside the main window
        EXPECT_TRUE(waitUntil([&] { return q.viewableTitled("Quorvel").size() == 2; }, kPatience));
        EXPECT_TRUE(q.viewableTitled("Quorvel ヘルプ").empty());
        key(q.session, "Return");
        EXPECT_TRUE(waitUntil([&] { return q.viewableTitled("Quorvel").size() == 1; }, kPatience));
        EXPECT_TRUE(q.process->running());
        ASSERT_TRUE(q.waitForViewOfBlock().matches());
    }
    std::filesystem::remove_all(alone);
}

// Run by the installer's test with the installed program: it starts from its installed
// place and finds the help the installer put beside it.
TEST(WineInstalled, TheInstalledProgramStartsAndFindsItsHelp) {
    const char* installed = std::getenv("QUORVEL_INSTALLED_EXE");
    if (!installed) GTEST_SKIP() << "only run with an installed program";
    WineQuorvel q({installed});
    ASSERT_TRUE(q.waitForViewOfBlock().matches());
    command(q, "h", "h");
    EXPECT_TRUE(waitUntil([&] { return !q.viewableTitled("Quorvel ヘルプ").empty(); }, kPatience))
        << q.output();
}
