// Bitmaps for encoder tests and benchmarks, filled through ScanLine with the
// packing written out here, so that a fault in the surface's own drawing
// cannot hide one in an encoder.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface/surface.h"

namespace pv::test {

// A palette bitmap whose pixel (x, y) holds index(x, y).
template <class IndexOf>
TBitmap IndexedBitmap(TPixelFormat format, std::vector<TColor> palette, int width, int height, IndexOf index) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(format);
    bitmap.SetPalette(std::move(palette));
    bitmap.SetSize(width, height);
    const int bits = BitsPerPixel(format);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            const int shift = 8 - bits - bit % 8;
            row[bit / 8] = std::uint8_t((row[bit / 8] & ~(((1 << bits) - 1) << shift)) | (index(x, y) << shift));
        }
    }
    return bitmap;
}

// A 24-bit bitmap whose pixel (x, y) has colour(x, y).
template <class ColourOf>
TBitmap RgbBitmap(int width, int height, ColourOf colour) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const TColor c = colour(x, y);
            row[3 * x] = std::uint8_t(c >> 16);
            row[3 * x + 1] = std::uint8_t(c >> 8);
            row[3 * x + 2] = std::uint8_t(c);
        }
    }
    return bitmap;
}

// Ten chart colours: background, plot area, grid, text and six bar colours.
inline std::vector<TColor> ChartColours() {
    return {RGB(255, 255, 255), RGB(240, 240, 240), RGB(192, 192, 192), RGB(0, 0, 0),     RGB(255, 0, 0),
            RGB(0, 128, 0),     RGB(0, 0, 255),     RGB(255, 165, 0),   RGB(128, 0, 128), RGB(0, 192, 192)};
}

// Palette index of a chart-like picture: a background, a plot area with grid
// lines every 25 pixels, six bars of rising height and a frame.
inline int ChartIndex(int x, int y, int width, int height) {
    const int left = width / 10, top = height / 10, right = width - left, bottom = height - top;
    if (x < left || x >= right || y < top || y >= bottom) return 0;
    if (x == left || x == right - 1 || y == top || y == bottom - 1) return 3;
    const int slot = (x - left) * 6 / (right - left);
    const int barTop = bottom - (bottom - top) * (slot + 2) / 8;
    const int inSlot = (x - left) - slot * (right - left) / 6;
    if (inSlot > 4 && inSlot < (right - left) / 6 - 4 && y >= barTop) return 4 + slot;
    return (y - top) % 25 == 0 ? 2 : 1;
}

inline TBitmap ChartBitmap4Bit(int width, int height) {
    return IndexedBitmap(TPixelFormat::pf4bit, ChartColours(), width, height,
                         [&](int x, int y) { return ChartIndex(x, y, width, height); });
}

// The same picture in 24 bits, each bar shaded from top to bottom, so that it
// holds several hundred colours (as a 24-bit chart does).
inline TBitmap ChartBitmap24Bit(int width, int height) {
    const std::vector<TColor> colours = ChartColours();
    return RgbBitmap(width, height, [&](int x, int y) {
        const int index = ChartIndex(x, y, width, height);
        const TColor c = colours[std::size_t(index)];
        if (index < 4) return c;
        const int shade = y * 96 / height;
        auto darker = [&](int v) { return v > shade ? v - shade : 0; };
        return RGB(darker(int(c & 0xFF)), darker(int((c >> 8) & 0xFF)), darker(int((c >> 16) & 0xFF)));
    });
}

}  // namespace pv::test
