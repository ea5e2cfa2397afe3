#pragma once

// Scripts of clipboard calls that every backend must carry out alike: the simulated
// clipboard in the unit tests, the desktop one in the end-to-end tests. A script is
// one event per '|'-separated part: C clears, A and B put a picture, E puts an empty
// one. The clipboard is looked at after each event.

#include "platform/Clipboard.h"

namespace quorvel::scripts {

struct ClipboardScript {
    const char* script;
    char pasted; // 'A', 'B', or '-' for no image
    int claims;  // changes of owner a clipboard manager sees; never one to nobody
};

inline constexpr ClipboardScript kClipboardScripts[] = {
    {"CA", 'A', 1},   // a copy: one claim, straight to the picture
    {"A|CB", 'B', 2}, // copying again replaces the picture
    {"A|C", '-', 2},  // a clear that no SetData follows empties the clipboard
    {"A|CC", '-', 2}, // one clear, however often asked
    {"A|E", '-', 2},  // an empty picture leaves nothing to paste
    {"A|CE", '-', 2}, {"C|A|C|B", 'B', 4},
};

inline constexpr platform::Pixel kColourA = 0x00A0B0C0;
inline constexpr platform::Pixel kColourB = 0x00102030;

// A is 3 x 2 pixels, B 2 x 3, each of one colour.
inline platform::Bitmap scriptPicture(char name) {
    return name == 'A' ? platform::Bitmap(3, 2, kColourA) : platform::Bitmap(2, 3, kColourB);
}

// Runs the script; `endOfEvent` is called where each event ends, the last included.
template <typename EndOfEvent>
void runClipboardScript(platform::Clipboard& clipboard, const char* script, EndOfEvent endOfEvent) {
    for (const char* step = script; *step; ++step) {
        if (*step == 'C') clipboard.Clear();
        if (*step == 'A' || *step == 'B') clipboard.SetData(scriptPicture(*step).view());
        if (*step == 'E') clipboard.SetData(platform::Bitmap(4, 0, 0).view());
        if (*step == '|') endOfEvent();
    }
    endOfEvent();
}

} // namespace quorvel::scripts
