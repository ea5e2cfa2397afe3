#pragma once

#include "platform/ImageStorage.h"
#include "platform/Pixels.h"

#include <string>

namespace platform {

// The drawing context of a picture area: its persistent image.
class DrawingContext {
public:
    virtual ~DrawingContext() = default;
    [[nodiscard]] virtual PixelView pixels() = 0;
    // The memory behind pixels(), for a reader that writes into it by its own calls.
    [[nodiscard]] virtual ImageStorage& storage() = 0;
    // Tells the owner which part was drawn, so only that part is repainted.
    virtual void drawn(Rect area) = 0;
};

// A picture area with a persistent image (AutoRedraw on) and no border, so its
// outer size, inner size and image size are one. The image logic is the same on
// every backend; a backend hears of changes through the protected hooks and may
// give the image's storage through `allocate`, called at every (re)allocation: a
// new size the storage can take in its own memory (ImageStorage::reshape) needs none.
class PictureBox : private DrawingContext {
public:
    PictureBox(std::string name, int width, int height, Pixel backColor,
               ImageAllocator allocate = plainImage);
    ~PictureBox() override = default;
    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] int Width() const;
    [[nodiscard]] int Height() const;
    // Sizes are in the container's pixels; a negative size is refused, a fraction
    // rounds half to even.
    void setWidth(double pixels);
    void setHeight(double pixels);

    [[nodiscard]] DrawingContext& hDC();
    [[nodiscard]] ConstPixelView Image() const;
    // Repaints the persistent image with the picture (none: the back colour),
    // wiping what was drawn.
    void setPicture(const Bitmap* picture);
    // The whole picture, stretched into (x, y, width, height) by nearest neighbour.
    void PaintPicture(ConstPixelView picture, double x, double y, double width, double height);

    [[nodiscard]] Pixel backColor() const { return backColor_; }

protected:
    // The persistent image as it stands, for a backend's own use (no operation runs).
    [[nodiscard]] ConstPixelView imageView() const { return view_; }
    // Called before every operation: a backend may refuse it with a Failure.
    virtual void willRun(const char* /*operation*/) {}
    virtual void resized() {}
    virtual void changed(Rect /*area*/) {}

private:
    PixelView pixels() override { return view_; }
    ImageStorage& storage() override { return *image_; }
    void drawn(Rect area) override { changed(area); }
    void resizeTo(int width, int height);
    // A new image, its pixels as they come; the old one stays whole when it cannot be had.
    [[nodiscard]] std::unique_ptr<ImageStorage> made(int width, int height) const;

    std::string name_;
    Pixel backColor_;
    ImageAllocator allocate_;
    std::unique_ptr<ImageStorage> image_;
    PixelView view_; // image_'s pixels, asked once per allocation
};

} // namespace platform
