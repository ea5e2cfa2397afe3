#include "core/Form1.h"

#include "core/Geometry.h"
#include "platform/Failure.h"

namespace core {

using platform::Failure;

Form1::Form1(platform::Form& form, platform::Form& lens, platform::Engine& engine, Module1& shared)
    : self(form), Picture1(form.pictureBox("Picture1")), Picture2(form.pictureBox("Picture2")),
      form3_(lens), engine_(engine), shared_(shared) {
    self.Form_Load = [this] { Form_Load(); };
    self.Form_Resize = [this] { Form_Resize(); };
    self.Form_Unload = [this] { Form_Unload(); };
    self.timer("Timer1").Timer_ = [this] { Timer1_Timer(); };
}

void Form1::Form_Load() {
    form3_.Show();
    shared_.refreshFlag = 1;
}

void Form1::Form_Unload() {
    engine_.End();
}

// The only place the screen is read: when the watcher has seen a change, copy the
// block beyond the lens into the buffer and paint it doubled into the view.
void Form1::Timer1_Timer() {
    if (shared_.refreshFlag == 0) return;
    shared_.refreshFlag = 0;
    try {
        platform::Screen& screen = engine_.screen();
        const platform::HWND desktop = screen.GetDesktopWindow();
        platform::ScreenDC dc = screen.GetDC(desktop);
        const double left = form3_.Left();
        const double width = form3_.Width();
        const double top = form3_.Top();
        const double height = form3_.Height();
        const platform::Point source = blockOrigin(left, width, top, height);
        // The block is the buffer's own size, so a view of any size is filled.
        screen.BitBlt(Picture1.hDC(), 0, 0, Picture1.Width(), Picture1.Height(), dc, source.x,
                      source.y, platform::SRCCOPY);
        screen.ReleaseDC(desktop, dc);
        Picture2.PaintPicture(Picture1.Image(), 0, 0, Picture1.Width() * 2, Picture1.Height() * 2);
        form3_.setVisible(true);
    } catch (const Failure&) {
        // the view keeps what it showed; the next change raises the flag again
    }
}

// Sizes the view to the client area and the buffer to half of it, and wipes both;
// the watcher sees the wipe at its next tick, even where the size has come back to
// the one it recorded, and a capture repaints the view.
void Form1::Form_Resize() {
    try {
        Picture2.setHeight(layout::viewHeight(self.Height()));
        Picture2.setWidth(layout::viewWidth(self.Width()));
        Picture1.setHeight(layout::bufferHeight(self.Height()));
        Picture1.setWidth(layout::bufferWidth(self.Width()));
        Picture1.setPicture(self.Picture());
        Picture2.setPicture(self.Picture());
        shared_.viewWiped = true;
    } catch (const Failure&) {
        form3_.setVisible(false);
    }
}

} // namespace core
