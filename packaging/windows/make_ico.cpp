// Makes the program's .ico at build time from the very XPM the windows show: 16, 32
// and 48 pixels, each a nearest-neighbour scaling of the 32-pixel picture, 32-bit
// with the transparent pixels masked. Runs on the build machine.
#include "platform/Stretch.h"
#include "platform/win32/Xpm.h"

#include "resources/quorvel_icon.xpm"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One icon image: a BITMAPINFOHEADER of twice the height (colour and mask), the
// bottom-up 32-bit colour rows, then the bottom-up 1-bit mask rows.
Bytes iconImage(const platform::Bitmap& picture) {
    const int size = picture.width();
    Bytes out;
    put32(out, 40);
    put32(out, std::uint32_t(size));
    put32(out, std::uint32_t(size * 2));
    put16(out, 1);
    put16(out, 32);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const platform::Pixel p = picture.at(x, y);
            put32(out, p == platform::win32::kTransparent ? 0 : p); // 0xAARRGGBB is BGRA
        }
    const int maskRow = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        Bytes row(std::size_t(maskRow), 0);
        for (int x = 0; x < size; ++x)
            if (picture.at(x, y) == platform::win32::kTransparent)
                row[std::size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ico OUT.ico\n");
        return 2;
    }
    const platform::Bitmap source = platform::win32::decodeXpm(quorvel_icon_xpm);
    std::vector<Bytes> images;
    for (int size : {16, 32, 48}) {
        platform::Bitmap scaled(size, size, platform::win32::kTransparent);
        platform::stretchNearest(source.view(), scaled.view(), {0, 0, size, size});
        images.push_back(iconImage(scaled));
    }
    Bytes file;
    put16(file, 0);
    put16(file, 1); // an icon
    put16(file, unsigned(images.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    const int sizes[] = {16, 32, 48};
    for (std::size_t i = 0; i < images.size(); ++i) {
        file.push_back(static_cast<unsigned char>(sizes[i]));
        file.push_back(static_cast<unsigned char>(sizes[i]));
        file.push_back(0); // more than 256 colours
        file.push_back(0);
        put16(file, 1);
        put16(file, 32);
        put32(file, std::uint32_t(images[i].size()));
        put32(file, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const Bytes& image : images)
        file.insert(file.end(), image.begin(), image.end());
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return out ? 0 : 1;
}
