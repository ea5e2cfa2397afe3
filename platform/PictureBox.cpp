/*
 * Keeps a picture area's persistent image and the cached view of it in step while the area is
 * resized and drawn on. Size queries, resizes and drawing calls first go through willRun, so a
 * backend that throws there leaves the image untouched. Changes then work on the view, and resized
 * or changed tells the backend afterwards.
 */
#include "platform/PictureBox.h"

#include "platform/Failure.h"
#include "platform/Stretch.h"
#include "platform/Units.h"

#include <algorithm>

namespace platform {

namespace {

int sizeFrom(double pixels, const std::string& what) {
    if (!(pixels >= 0)) // a negative size (or NaN) is refused before any rounding
        throw Failure("invalid size for " + what);
    return toInt32(pixels);
}

} // namespace

// Members initialise in declaration order, which this needs: made calls allocate_, and view_ comes
// from image_.
PictureBox::PictureBox(std::string name, int width, int height, Pixel backColor,
                       ImageAllocator allocate)
    : name_(std::move(name)), backColor_(backColor), allocate_(std::move(allocate)),
      image_(made(width, height)), view_(image_->view()) {
    fillRect(view_, {0, 0, view_.width, view_.height}, backColor_);
}

std::unique_ptr<ImageStorage> PictureBox::made(int width, int height) const {
    checkImageSize(width, height);
    return allocate_(width, height);
}

int PictureBox::Width() const {
    const_cast<PictureBox*>(this)->willRun("Width");
    return view_.width;
}

int PictureBox::Height() const {
    const_cast<PictureBox*>(this)->willRun("Height");
    return view_.height;
}

void PictureBox::setWidth(double pixels) {
    willRun("setWidth");
    resizeTo(sizeFrom(pixels, name_ + ".Width"), view_.height);
}

void PictureBox::setHeight(double pixels) {
    willRun("setHeight");
    resizeTo(view_.width, sizeFrom(pixels, name_ + ".Height"));
}

// A size the image's memory still holds is laid out in it: no fresh pages to fault in
// and none to give back, which a handler setting height then width would pay twice.
void PictureBox::resizeTo(int width, int height) {
    if (width == view_.width && height == view_.height) return;
    // Still valid after a successful reshape, which leaves the pixels where they lie for
    // copyOverlap to move.
    const PixelView before = view_;
    checkImageSize(width, height);
    if (image_->reshape(width, height)) {
        view_ = image_->view();
        copyOverlap(before, view_);
    } else {
        // The old image goes only after the copy, since before points into it; a throwing
        // allocation changes nothing.
        std::unique_ptr<ImageStorage> next = allocate_(width, height); // the size checked above
        const PixelView nextView = next->view();
        copyOverlap(before, nextView);
        image_ = std::move(next);
        view_ = nextView;
    }
    // Going from 100 x 50 to 120 x 40 keeps 100 x 40 pixels and fills 20 columns at the right; the
    // strip below is empty.
    fillOutside(view_, std::min(before.width, width), std::min(before.height, height), backColor_);
    resized();
}

DrawingContext& PictureBox::hDC() {
    willRun("hDC");
    return *this;
}

ConstPixelView PictureBox::Image() const {
    const_cast<PictureBox*>(this)->willRun("Image");
    return view_;
}

void PictureBox::setPicture(const Bitmap* picture) {
    willRun("setPicture");
    // The picture is drawn at its own size, so this colour stays visible wherever it does not
    // reach.
    fillRect(view_, {0, 0, view_.width, view_.height}, backColor_);
    if (picture)
        stretchNearest(picture->view(), view_, {0, 0, picture->width(), picture->height()});
    changed({0, 0, view_.width, view_.height});
}

void PictureBox::PaintPicture(ConstPixelView picture, double x, double y, double width,
                              double height) {
    willRun("PaintPicture");
    const Rect destination{toInt32(x), toInt32(y), toInt32(width), toInt32(height)};
    if (destination.width < 0 || destination.height < 0)
        throw Failure("mirrored PaintPicture is not supported");
    const Rect area = stretchNearest(picture, view_, destination);
    if (!area.empty()) changed(area);
}

} // namespace platform
