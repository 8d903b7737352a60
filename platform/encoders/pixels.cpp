/*
 * Turns a bitmap's rows into red, green, blue bytes. The palette is split into byte triples once,
 * at construction. ReadRGB then either reverses each 24-bit pixel's bytes or looks up each packed
 * index in that table.
 */
#include "platform/encoders/pixels.h"

#include <algorithm>
#include <cstring>

namespace pv {

int PackedRowBytes(const TBitmap& bitmap) {
    // The product is widened to 64 bits, then rounded up to whole bytes: width 5 at 4 bits is 20
    // bits, so 3 bytes.
    return int((std::int64_t(bitmap.Width()) * BitsPerPixel(bitmap.PixelFormat()) + 7) / 8);
}

TColourRows::TColourRows(const TBitmap& bitmap)
    : bitmap_(bitmap), bits_(BitsPerPixel(bitmap.PixelFormat())) {
    const auto& entries = bitmap.Palette();
    // At most 256 entries are copied; unfilled entries stay zero.
    const std::size_t n = std::min<std::size_t>(entries.size(), palette_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const TColor c = entries[i];
        palette_[i] = {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)};
    }
}

void TColourRows::ReadRGB(int y, std::uint8_t* rgb) const {
    const std::uint8_t* row = bitmap_.ScanLine(y);
    const int width = bitmap_.Width();
    if (bits_ == 24) {
        for (int x = 0; x < width; ++x, row += 3, rgb += 3) {
            rgb[0] = row[2];
            rgb[1] = row[1];
            rgb[2] = row[0];
        }
        return;
    }
    for (int x = 0; x < width; ++x, rgb += 3)
        std::memcpy(rgb, palette_[PackedIndex(row, x, bits_)].data(), 3);
}

}  // namespace pv
