/*
 * Turns outer window measures in twips into the pixel figures that the capture and the layout use.
 */
#include "core/Geometry.h"

#include "platform/Units.h"

namespace core {

using platform::kTwipsPerPixel;
using platform::toInt32;

platform::Point blockOrigin(double left, double width, double top, double height) {
    return {toInt32((left + width) / kTwipsPerPixel), toInt32((top + height) / kTwipsPerPixel)};
}

namespace layout {
double viewHeight(double outerHeight) {
    return outerHeight / kTwipsPerPixel - 47;
}
double viewWidth(double outerWidth) {
    return outerWidth / kTwipsPerPixel - 8;
}
// Not rounded: at 15 twips a pixel, 4500 gives (300 - 27) / 2 = 136.5, which doubles to 273
// against a view of 253.
double bufferHeight(double outerHeight) {
    return (outerHeight / kTwipsPerPixel - 27) / 2;
}
double bufferWidth(double outerWidth) {
    return (outerWidth / kTwipsPerPixel - 8) / 2;
}
} // namespace layout

} // namespace core
