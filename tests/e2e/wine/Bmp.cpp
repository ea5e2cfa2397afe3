/*
 * Checks a bitmap's header and total size before touching its pixels, because the byte reader
 * checks no bounds, then stores the rows top first whichever way the file holds them.
 */
#include "Bmp.h"

#include <cstdint>

namespace quorvel::e2e {

namespace {

// Little-endian, built from the highest byte down: the bytes 10 20 30 (hex) give 0x302010.
std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

} // namespace

std::optional<Image> decodeBmp(const std::string& b) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const std::uint32_t offset = le(b, 10, 4);
    const auto width = static_cast<std::int32_t>(le(b, 18, 4));
    const auto height = static_cast<std::int32_t>(le(b, 22, 4));
    const std::uint32_t bits = le(b, 28, 2);
    const std::uint32_t compression = le(b, 30, 4);
    // 32-bit files may say BI_BITFIELDS with the usual masks; both lay out B, G, R.
    if ((bits != 24 && bits != 32) || (compression != 0 && compression != 3) || width <= 0 ||
        height == 0)
        return std::nullopt;
    const int rows = height < 0 ? -height : height;
    const std::size_t bytesPer = bits / 8;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, stored as 12.
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPer + 3) & ~std::size_t(3);
    if (b.size() < offset + stride * static_cast<std::size_t>(rows)) return std::nullopt;
    Image image{{0, 0, width, rows}, {}};
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        // A positive height means bottom-up: with 3 rows, y 0 reads file row 2.
        const int fileRow = height > 0 ? rows - 1 - y : y;
        const std::size_t row = offset + stride * static_cast<std::size_t>(fileRow);
        for (int x = 0; x < width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * bytesPer;
            // Three bytes even at 32 bits, so the fourth never reaches the pixel's top byte.
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)] = le(b, at, 3);
        }
    }
    return image;
}

} // namespace quorvel::e2e
