// Windows BMP: BITMAPFILEHEADER (14 bytes), BITMAPINFOHEADER (40 bytes), the
// colour table of an indexed format, then the rows bottom-up, each padded to 4 bytes.
#include <cstring>

#include "platform/surface/surface.h"

namespace pv {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;

void PutU16(std::uint8_t*& p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p += 2;
}

void PutU32(std::uint8_t*& p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
    p += 4;
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap) {
    const std::uint32_t bits = std::uint32_t(BitsPerPixel(bitmap.PixelFormat()));
    const std::uint32_t width = std::uint32_t(bitmap.Width());
    const std::uint32_t height = std::uint32_t(bitmap.Height());
    const std::uint32_t stride = (std::uint32_t(bitmap.RowBytes()) + 3) & ~3u;
    const std::uint32_t colours = std::uint32_t(bitmap.Palette().size());
    const std::uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes + 4 * colours;
    const std::uint32_t imageBytes = stride * height;

    std::vector<std::uint8_t> out(size_t(offset) + imageBytes, 0);
    std::uint8_t* p = out.data();
    // BITMAPFILEHEADER
    PutU16(p, 0x4D42);  // "BM"
    PutU32(p, offset + imageBytes);
    PutU32(p, 0);  // reserved
    PutU32(p, offset);
    // BITMAPINFOHEADER: positive height means bottom-up rows, compression BI_RGB.
    PutU32(p, kInfoHeaderBytes);
    PutU32(p, width);
    PutU32(p, height);
    PutU16(p, 1);  // planes
    PutU16(p, bits);
    PutU32(p, 0);
    PutU32(p, imageBytes);
    PutU32(p, 3780);  // 96 pixels per inch, in pixels per metre
    PutU32(p, 3780);
    PutU32(p, colours);
    PutU32(p, 0);  // all colours important
    for (TColor c : bitmap.Palette()) {
        p[0] = std::uint8_t(c >> 16);  // blue, green, red, reserved
        p[1] = std::uint8_t(c >> 8);
        p[2] = std::uint8_t(c);
        p += 4;
    }
    if (bitmap.RowBytes() == 0) return out;
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(out.data() + offset + size_t(height - 1 - y) * stride, bitmap.ScanLine(int(y)),
                    size_t(bitmap.RowBytes()));
    return out;
}

}  // namespace pv
