#pragma once

#include "platform/Color.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// Design-time descriptions of forms and their controls, kept beside each form's
// handlers as a forms designer would keep them; the engine builds windows from them.
// Positions and sizes are in twips, as the designer stores them.

enum class Resource { ProgramIcon, LensPicture };

enum class BorderStyle {
    Sizable,         // the engine's default resizable frame
    FixedToolWindow, // a thin caption bar, not sizable
};

enum class StartUpPosition { Manual, CenterScreen };

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct TimerDesign {
    std::string name;
    int interval = 0; // ms
};

struct PictureBoxDesign {
    std::string name;
    TwipsRect rect;
    OleColor backColor = 0x00F0F0F0; // the button face colour of a plain picture area
    bool onTop = false;              // above the form's other controls where they overlap
};

struct ImageDesign {
    std::string name;
    TwipsRect rect;
    Resource picture = Resource::ProgramIcon;
    bool stretch = false;
    bool border = false; // a single-line border
};

struct LabelDesign {
    std::string name;
    TwipsRect rect;
    std::string caption;
};

struct FontDesign {
    std::string family;
    double points = 9;
    bool bold = false;
};

struct CommandButtonDesign {
    std::string name;
    TwipsRect rect;
    std::string caption;
};

// A control with no visible presence.
struct CommonDialogDesign {
    std::string name;
};

// A menu entry: level 0 stands on the menu bar, level 1 under the last level-0
// entry before it; the caption "-" is a separator. "&" marks the access key.
struct MenuDesign {
    std::string name;
    std::string caption;
    int level = 0;
};

using ControlDesign = std::variant<TimerDesign, PictureBoxDesign, ImageDesign, LabelDesign,
                                   CommandButtonDesign, CommonDialogDesign>;

struct FormDesign {
    std::string name;
    std::string caption;
    BorderStyle border = BorderStyle::Sizable;
    bool controlBox = true;
    bool minButton = true;
    bool maxButton = true;
    bool showInTaskbar = true;
    std::optional<Resource> icon;
    std::optional<OleColor> backColor; // the engine's default window colour when empty
    TwipsRect client;                  // the client area at start, relative to the screen
    StartUpPosition startUpPosition = StartUpPosition::Manual;
    std::optional<FontDesign> font; // labels and buttons
    std::vector<ControlDesign> controls;
    std::vector<MenuDesign> menus;
};

} // namespace platform
