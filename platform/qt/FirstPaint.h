#pragma once

class QWidget;

namespace platform::qt {

// Draws `widget` alone (not what lies on it) once, into an image that is then dropped. The
// faces its text is drawn in (a bold caption, the menu bar's captions) and their glyphs are
// made the first time they are drawn: drawn here while the program only waits, the window's
// first paint on the screen finds them made.
void drawOffScreen(QWidget& widget);

} // namespace platform::qt
