/*
 * Describes the main window as data: frame, starting place, timer, picture boxes and menus.
 * Form1's constructor looks up Timer1, Picture1 and Picture2 by these names, so a rename must be
 * made in both places.
 */
#include "core/Form1.h"

namespace core {

const platform::FormDesign& Form1::design() {
    using namespace platform;
    // Built on the first call and kept from then on, so callers may hold the reference. Picture1's
    // top of 4680 lies below the client height of 4485, which hides the buffer at the starting
    // size.
    static const FormDesign d{
        .name = "Form1",
        .caption = "Quorvel",
        .border = BorderStyle::Sizable,
        .controlBox = true,
        .minButton = true,
        .maxButton = false,
        .showInTaskbar = true,
        .icon = Resource::ProgramIcon,
        .backColor = {},
        .client = {405, 885, 4590, 4485},
        .startUpPosition = StartUpPosition::Manual,
        .font = {},
        .controls =
            {
                TimerDesign{"Timer1", 1},
                // the view stays above the buffer where a tall window uncovers the buffer
                PictureBoxDesign{"Picture2", {0, 0, 4575, 4455}, 0x00F0F0F0, true},
                CommonDialogDesign{"CommonDialog1"}, // inside the view; it shows nothing
                PictureBoxDesign{"Picture1", {0, 4680, 4530, 2520}},
            },
        .menus =
            {
                {"mnuhenshu", "編集(&E)", 0},
                {"mnucopy", "クリップボードにコピー(&C)", 1},
                {"mnuhelp", "ヘルプ(&H)", 0},
                {"mnuto", "トピックの検索(&H)", 1},
                {"mnusen", "-", 1},
                {"mnuver", "バージョン情報(&A)", 1},
            },
    };
    return d;
}

} // namespace core
