/*
 * Describes the lens window as data: a fixed frame around one picture, with two timers. Form3's
 * constructor attaches its handlers by timer name: Timer2 looks for changes every millisecond,
 * while Timer1 checks the main window's state only every 100, so swapping the names would swap
 * those rates.
 */
#include "core/Form3.h"

namespace core {

const platform::FormDesign& Form3::design() {
    using namespace platform;
    static const FormDesign d{
        .name = "Form3",
        .caption = " Quorvel",
        .border = BorderStyle::FixedToolWindow,
        .controlBox = false,
        .minButton = false,
        .maxButton = false,
        .showInTaskbar = false,
        .icon = {},
        .backColor = 0x00C0C0FF,
        .client = {5370, 540, 735, 645},
        .startUpPosition = StartUpPosition::Manual,
        .font = {},
        .controls =
            {
                TimerDesign{"Timer2", 1},
                TimerDesign{"Timer1", 100},
                // 8 pixels above the client area, so the picture's top rows are cut off
                ImageDesign{"Image1", {45, -120, 675, 720}, Resource::LensPicture, true, false},
            },
        .menus = {},
    };
    return d;
}

} // namespace core
