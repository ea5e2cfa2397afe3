#include "MenuKeyboard.h"
#include "RunningQuorvel.h"

#include "harness/ClipboardManager.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

using namespace quorvel::e2e;

namespace {

// The formats every Qt program's clipboard offers besides the data.
const std::set<std::string> kProtocolTargets{"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"};

QImage decoded(const std::string& bytes, const char* format) {
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()),
                            format);
}

// A pasted picture against the view as the screen showed it, pixel for pixel.
Comparison compareWithView(const QImage& pasted, const Image& view) {
    return compare(view, [&](int x, int y) {
        return std::uint32_t(pasted.pixel(x - view.area.x, y - view.area.y)) & 0xFFFFFFu;
    });
}

} // namespace

namespace quorvel::e2e {
void PrintTo(ClipboardManager::Saves saves, std::ostream* os) {
    *os << (saves == ClipboardManager::Saves::Never ? "never saves" : "saves on request");
}
} // namespace quorvel::e2e

// The copy command read back through the real clipboard, with xclip as the program that
// pastes.
class Copy : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WHERE_THE_MANAGER_DIFFERS();
        const Comparison c = q.waitForViewOfBlock();
        ASSERT_TRUE(c.matches()) << c.describe();
    }
    void copy() { keyboard.choose("e", "c"); }
    // What a paste of `target` gets; empty when the clipboard does not offer it.
    [[nodiscard]] std::string paste(const char* target) const {
        return q.session.run({"xclip", "-selection", "clipboard", "-o", "-t", target}).out;
    }
    [[nodiscard]] std::set<std::string> targets() const {
        std::set<std::string> found;
        std::istringstream lines(paste("TARGETS"));
        for (std::string line; std::getline(lines, line);)
            found.insert(line);
        return found;
    }
    [[nodiscard]] bool offersImage() const {
        const std::set<std::string> offered = targets();
        return std::any_of(offered.begin(), offered.end(),
                           [](const std::string& t) { return t.rfind("image/", 0) == 0; });
    }
    [[nodiscard]] QImage pastedPng() const { return decoded(paste("image/png"), "PNG"); }
    // The pasted picture must be the view as it is on the screen, at the view's size.
    void expectPastedEqualsView(const QImage& pasted) const {
        ASSERT_EQ(pasted.width(), q.mainFrame().width - 8);
        ASSERT_EQ(pasted.height(), q.mainFrame().height - 47);
        // waited for: a compositing manager fades the closed menu out over the view
        Comparison c;
        waitUntil(
            [&] {
                c = compareWithView(pasted, readRoot(q.x(), q.visibleView()));
                return c.matches();
            },
            kPatience);
        EXPECT_TRUE(c.matches()) << c.describe();
    }
    // A PNG file in the session's folder: the picture some program copied earlier.
    [[nodiscard]] std::filesystem::path earlierPicture() const {
        QImage image(5, 4, QImage::Format_RGB32);
        image.fill(0x123456);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const auto path = q.session.dir() / "earlier.png";
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
        return path;
    }

    RunningQuorvel q;
    MenuKeyboard keyboard{q};
    std::optional<ClipboardManager> manager; // after q: it goes first, the display stays
};

TEST_F(Copy, PutsTheViewOnTheClipboardAsPngAndBmpOnly) {
    copy();
    ASSERT_TRUE(waitUntil([&] { return targets().count("image/png") == 1; }, kPatience));
    std::set<std::string> ours = targets();
    for (const std::string& standard : kProtocolTargets)
        ours.erase(standard);
    EXPECT_EQ(ours, (std::set<std::string>{"image/png", "image/bmp"}));
    expectPastedEqualsView(pastedPng());
}

TEST_F(Copy, TwiceLeavesTheSecondPicture) {
    copy();
    ASSERT_TRUE(waitUntil([&] { return !pastedPng().isNull(); }, kPatience));
    const QImage first = pastedPng();
    const Point grab = q.captionOf(q.lens);
    drag(q.session, grab, {grab.x + 150, grab.y + 200});
    const Comparison moved = q.waitForViewOfBlock();
    ASSERT_TRUE(moved.matches()) << moved.describe();
    copy();
    ASSERT_TRUE(waitUntil([&] { return pastedPng() != first; }, kPatience));
    expectPastedEqualsView(pastedPng());
}

// The usual state on a desktop: a manager holds the clipboard, since the program that
// copied last has quit. It takes the clipboard back the moment it is left without an
// owner, so the copy has to take it from the manager in one claim.
TEST_F(Copy, TakesTheClipboardFromAManagerThatHoldsIt) {
    manager.emplace(q.session, earlierPicture());
    ASSERT_TRUE(manager->holdsClipboard()) << manager->output();
    ASSERT_EQ(pastedPng().size(), QSize(5, 4));

    copy();
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> changes = manager->ownerChanges();
            return !manager->holdsClipboard() && !changes.empty() && changes.back() == "other";
        },
        kPatience))
        << "the manager kept the clipboard; the program says: " << q.output();
    expectPastedEqualsView(pastedPng());
    const std::vector<std::string> changes = manager->ownerChanges();
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "none"), 0)
        << "the clipboard was left without an owner";
    EXPECT_EQ(q.output().find("Cannot set X11 selection owner"), std::string::npos) << q.output();
}

// At exit the program hands the clipboard to the manager, which then pastes both
// formats exactly as the program offered them. A manager that never answers the
// hand-over only holds the program up until Qt gives up waiting; it pastes what it
// copied when the program took the clipboard.
class CopyBeforeExit : public Copy,
                       public ::testing::WithParamInterface<ClipboardManager::Saves> {};

TEST_P(CopyBeforeExit, ThePictureOutlivesTheProgramThroughAManager) {
    manager.emplace(q.session, std::nullopt, GetParam());
    copy();
    ASSERT_TRUE(waitUntil([&] { return !pastedPng().isNull(); }, kPatience));
    const Comparison shown = q.waitForViewOfBlock(); // the menu is gone from over it
    ASSERT_TRUE(shown.matches()) << shown.describe();
    const Image view = readRoot(q.x(), q.visibleView());
    const QSize whole(q.mainFrame().width - 8, q.mainFrame().height - 47); // may reach past
    const std::string png = paste("image/png");
    const std::string bmp = paste("image/bmp");

    q.activate(q.main);
    key(q.session, "alt+F4");
    // generous: a manager that never answers holds the exit up for 5 s of Qt's own
    ASSERT_EQ(q.process->waitExit(3 * kPatience), 0) << q.output();
    ASSERT_TRUE(waitUntil([&] { return manager->holdsClipboard(); }, kPatience))
        << manager->output();

    EXPECT_EQ(paste("image/png"), png);
    EXPECT_EQ(paste("image/bmp"), bmp);
    for (const auto& [bytes, format] :
         {std::pair{paste("image/png"), "PNG"}, std::pair{paste("image/bmp"), "BMP"}}) {
        SCOPED_TRACE(format);
        const QImage pasted = decoded(bytes, format);
        ASSERT_EQ(pasted.size(), whole);
        const Comparison c = compareWithView(pasted, view);
        EXPECT_TRUE(c.matches()) << c.describe();
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, CopyBeforeExit,
                         ::testing::Values(ClipboardManager::Saves::OnRequest,
                                           ClipboardManager::Saves::Never),
                         [](const ::testing::TestParamInfo<ClipboardManager::Saves>& saves) {
                             return saves.param == ClipboardManager::Saves::Never
                                        ? "ThatNeverAnswersTheHandOver"
                                        : "ThatSavesOnRequest";
                         });

// With the main window at an outer height of 47 pixels the view has height 0: the
// copy of what it shows leaves no picture to paste, neither the one copied before nor
// one a manager holds.
class CopyOfAnEmptyView : public Copy, public ::testing::WithParamInterface<bool> {};

TEST_P(CopyOfAnEmptyView, LeavesNoImageOnTheClipboard) {
    if (GetParam()) manager.emplace(q.session, earlierPicture());
    copy();
    ASSERT_TRUE(
        waitUntil([&] { return pastedPng().width() == q.mainFrame().width - 8; }, kPatience));

    const Rect frame = q.mainFrame();
    const Rect client = clientRect(q.x(), q.main);
    const int decorations = frame.height - client.height;
    const auto r = q.session.run({"xdotool", "windowsize", std::to_string(q.main),
                                  std::to_string(client.width), std::to_string(47 - decorations)});
    ASSERT_TRUE(r.ok()) << r.err;
    ASSERT_TRUE(waitUntil([&] { return q.mainFrame().height == 47; }, kPatience))
        << "the main window is " << q.mainFrame().height << " pixels high";

    const std::string before = paste("TIMESTAMP");
    copy();
    // the clipboard's owner stamps each claim: a new stamp tells that the copy has happened
    ASSERT_TRUE(waitUntil([&] { return paste("TIMESTAMP") != before; }, kPatience));
    EXPECT_FALSE(offersImage()) << "offered:" << [&] {
        std::string all;
        for (const std::string& t : targets())
            all += " " + t;
        return all;
    }();
    EXPECT_TRUE(paste("image/png").empty());
    EXPECT_TRUE(paste("image/bmp").empty());
}

INSTANTIATE_TEST_SUITE_P(Desktops, CopyOfAnEmptyView, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& managed) {
                             return managed.param ? "UnderAClipboardManager" : "WithoutAManager";
                         });
