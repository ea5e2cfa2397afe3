#include "MenuKeyboard.h"

namespace quorvel::e2e {

// Qt 6.4's menu bar does not open the menu last chosen from with Alt and its key
// again, so that one is reached from its neighbour with the arrow keys.
void MenuKeyboard::choose(const std::string& menu, const std::string& item) {
    q_.activate(q_.main);
    const bool again = menu == lastMenu_;
    key(q_.session, "alt+" + std::string(again ? (menu == "e" ? "h" : "e") : menu));
    ASSERT_TRUE(waitUntil([&] { return q_.menuIsOpen(); }, kPatience)) << "no menu opened; " << q_.focusDescription();
    if (again) key(q_.session, menu == "e" ? "Left" : "Right");
    lastMenu_ = menu;
    key(q_.session, item);
}

} // namespace quorvel::e2e
