#include "platform/PictureBox.h"

#include "platform/Failure.h"
#include "platform/Stretch.h"
#include "platform/Units.h"

namespace platform {

namespace {

int sizeFrom(double pixels, const std::string& what) {
    if (!(pixels >= 0)) // a negative size (or NaN) is refused before any rounding
        throw Failure("invalid size for " + what);
    return toInt32(pixels);
}

} // namespace

PictureBox::PictureBox(std::string name, int width, int height, Pixel backColor)
    : name_(std::move(name)), backColor_(backColor), image_(width, height, backColor) {}

int PictureBox::Width() const {
    const_cast<PictureBox*>(this)->willRun("Width");
    return image_.width();
}

int PictureBox::Height() const {
    const_cast<PictureBox*>(this)->willRun("Height");
    return image_.height();
}

void PictureBox::setWidth(double pixels) {
    willRun("setWidth");
    resizeTo(sizeFrom(pixels, name_ + ".Width"), image_.height());
}

void PictureBox::setHeight(double pixels) {
    willRun("setHeight");
    resizeTo(image_.width(), sizeFrom(pixels, name_ + ".Height"));
}

void PictureBox::resizeTo(int width, int height) {
    if (width == image_.width() && height == image_.height()) return;
    image_.resize(width, height, backColor_);
    resized();
}

DrawingContext& PictureBox::hDC() {
    willRun("hDC");
    return *this;
}

ConstPixelView PictureBox::Image() const {
    const_cast<PictureBox*>(this)->willRun("Image");
    return image_.view();
}

void PictureBox::setPicture(const Bitmap* picture) {
    willRun("setPicture");
    image_.fill(backColor_);
    if (picture)
        stretchNearest(picture->view(), image_.view(), {0, 0, picture->width(), picture->height()});
    changed({0, 0, image_.width(), image_.height()});
}

void PictureBox::PaintPicture(ConstPixelView picture, double x, double y, double width,
                              double height) {
    willRun("PaintPicture");
    const Rect destination{toInt32(x), toInt32(y), toInt32(width), toInt32(height)};
    if (destination.width < 0 || destination.height < 0)
        throw Failure("mirrored PaintPicture is not supported");
    const Rect area = stretchNearest(picture, image_.view(), destination);
    if (!area.empty()) changed(area);
}

} // namespace platform
