/*
 * Reads a rectangle of X pixels back as 0x00RRGGBB values and checks it against a function that
 * gives the colour wanted at each root coordinate. Both readers end in readImage, which fetches a
 * ZPixmap image and decodes it with the root's pixel format; the result is labelled in root
 * coordinates whichever drawable it came from. compare reduces such an image to counts and a few
 * samples, and waitForMatch repeats a caller's read and comparison until they agree or time runs
 * out.
 */
#include "harness/Pixels.h"
#include "harness/Wait.h"

#include "harness/PixelFormat.h"
#include "harness/Xcb.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace quorvel::e2e {
namespace {

std::string hex(uint32_t rgb) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%06x", rgb);
    return buffer;
}

// `area` in the drawable's own coordinates.
Reply<xcb_get_image_reply_t> getImage(xcb_connection_t* c, xcb_drawable_t d, const Rect& area) {
    xcb_generic_error_t* rawError = nullptr;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, d, static_cast<int16_t>(area.x),
                      static_cast<int16_t>(area.y), static_cast<uint16_t>(area.width),
                      static_cast<uint16_t>(area.height), ~0u),
        &rawError));
    Reply<xcb_generic_error_t> error(rawError);
    if (!reply) {
        std::ostringstream what;
        what << "GetImage of " << area << " failed";
        if (error) what << " with X error " << int{error->error_code};
        throw std::runtime_error(what.str());
    }
    return reply;
}

// What `d` holds at `from` (its own coordinates), told as the root's `area`.
Image readImage(xcb_connection_t* c, xcb_drawable_t d, const Rect& from, const Rect& area) {
    const PixelFormat pf = rootPixelFormat(c);
    const auto reply = getImage(c, d, from);
    const uint8_t* data = xcb_get_image_data(reply.get());
    // Rows start a stride apart, not width times pixel size: at 16 bits a pixel with a 32-bit pad,
    // 3 pixels fill 6 bytes but the row takes 8.
    const std::size_t stride = pf.stride(area.width);
    // The loop below indexes the reply without further checks, so a short one has to be refused
    // here.
    if (static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) <
        stride * static_cast<std::size_t>(area.height))
        throw std::runtime_error("GetImage returned less data than asked for");
    Image image{area, {}};
    image.pixels.reserve(static_cast<std::size_t>(area.width) *
                         static_cast<std::size_t>(area.height));
    for (int row = 0; row < area.height; ++row)
        for (int column = 0; column < area.width; ++column)
            image.pixels.push_back(
                pf.toRgb(pf.load(data + stride * static_cast<std::size_t>(row) +
                                 pf.bytesPerPixel() * static_cast<std::size_t>(column))));
    return image;
}

} // namespace

Image readRoot(xcb_connection_t* c, const Rect& area) {
    return readImage(c, rootOf(c), area, area);
}

Image readWindow(xcb_connection_t* c, xcb_window_t w, const Rect& area) {
    const Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, w, rootOf(c), 0, 0), nullptr));
    if (!at) throw std::runtime_error("the window to read is gone");
    // dst_x and dst_y are where the window's origin lies on the root. With the window at (100,50),
    // root area (110,60) is read from the window's own (10,10).
    return readImage(c, w, {area.x - at->dst_x, area.y - at->dst_y, area.width, area.height},
                     area);
}

Comparison compare(const Image& image, const Expectation& expected, std::size_t keep) {
    Comparison result;
    result.area = image.area;
    for (int y = image.area.y; y < image.area.bottom(); ++y)
        for (int x = image.area.x; x < image.area.right(); ++x) {
            ++result.checked;
            const uint32_t want = expected(x, y);
            const uint32_t got = image.atRoot(x, y);
            // Equality is exact, so where a channel has fewer than 8 bits the expectation must
            // already give quantised colours.
            if (want == got) continue;
            // The count goes on after `keep` samples are stored, so describe() can still give the
            // full total.
            if (result.mismatches++ < keep) result.first.push_back({{x, y}, want, got});
        }
    return result;
}

std::string Comparison::describe() const {
    std::ostringstream text;
    text << mismatches << " of " << checked << " pixels differ in " << area;
    for (const Mismatch& m : first)
        text << "\n  at " << m.at << ": expected " << hex(m.expected) << ", got " << hex(m.actual);
    if (mismatches > first.size()) text << "\n  ...";
    return text.str();
}

Comparison waitForMatch(const std::function<Comparison()>& comparison,
                        std::chrono::milliseconds bound) {
    Comparison last;
    waitUntil(
        [&] {
            // Kept outside the lambda so that a timeout still returns the comparison that failed.
            last = comparison();
            return last.matches();
        },
        bound);
    return last;
}

} // namespace quorvel::e2e
