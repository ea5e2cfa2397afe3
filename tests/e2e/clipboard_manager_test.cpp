// Checks of the harness's clipboard manager: the copy tests under a manager rely on it
// behaving as a desktop's does.

#include "harness/ClipboardManager.h"
#include "harness/Harness.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorvel::e2e {
namespace {

// A client that takes the clipboard and answers nobody, then quits.
TEST(ClipboardManager, TakesTheClipboardBackWhenItsOwnerLeaves) {
    XSessionOptions options;
    options.windowManager = false;
    XSession session(options);
    const auto held = session.dir() / "held.png";
    const std::string bytes = "\x89PNG not decoded by anyone";
    std::ofstream(held, std::ios::binary) << bytes;
    ClipboardManager manager(session, held);
    ASSERT_TRUE(manager.holdsClipboard());

    Connection other = connectTo(session.display());
    const xcb_window_t window = xcb_generate_id(other.get());
    xcb_create_window(other.get(), XCB_COPY_FROM_PARENT, window, rootOf(other.get()), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(other.get(), window, internAtom(other.get(), "CLIPBOARD"),
                            XCB_CURRENT_TIME);
    xcb_flush(other.get());
    ASSERT_TRUE(waitUntil([&] { return !manager.holdsClipboard(); }, kPatience));
    other.reset();

    // the manager reports its own claim once the server has told it
    ASSERT_TRUE(waitUntil(
        [&] { return manager.holdsClipboard() && manager.ownerChanges().size() == 4; }, kPatience))
        << manager.output();
    EXPECT_EQ(manager.ownerChanges(),
              (std::vector<std::string>{"manager", "other", "none", "manager"}));
    const CommandResult pasted =
        session.run({"xclip", "-selection", "clipboard", "-o", "-t", "image/png"});
    EXPECT_EQ(pasted.out, bytes);
}

} // namespace
} // namespace quorvel::e2e
