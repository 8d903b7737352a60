// Small helpers shared by the surface tests: a blank picture and the box of the
// pixels that differ from the background.
#pragma once

#include <gtest/gtest.h>

#include "platform/surface/surface.h"

namespace pv::testing {

constexpr TColor kWhite = RGB(255, 255, 255);
constexpr TColor kBlack = RGB(0, 0, 0);
constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kBlue = RGB(0, 0, 255);
constexpr TColor kYellow = RGB(255, 255, 0);

// A 24-bit picture filled with white, pen and brush reset to black and solid.
inline void MakeBlank(TBitmap& bitmap, int width, int height) {
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(width, height);
    TCanvas& c = bitmap.Canvas();
    c.Pen = TPen{kWhite, 1, TPenStyle::psSolid};
    c.Brush.SetColor(kWhite);
    c.Rectangle(0, 0, width, height);
    c.Pen = TPen{};
    c.Brush.SetColor(kBlack);
}

// Bounds [left, right) x [top, bottom) of all pixels that are not `background`.
struct TBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const TBounds&, const TBounds&) = default;
    friend std::ostream& operator<<(std::ostream& os, const TBounds& b) {
        return os << "[" << b.left << ", " << b.right << ") x [" << b.top << ", " << b.bottom << ")";
    }
};

inline TBounds InkBounds(const TBitmap& bitmap, TColor background = kWhite) {
    TBounds b{bitmap.Width(), bitmap.Height(), 0, 0};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) != background) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

inline int CountColour(const TBitmap& bitmap, TColor colour) {
    int n = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) n += bitmap.Pixel(x, y) == colour;
    return n;
}

}  // namespace pv::testing
