// Helpers of the engine's picture tests: render through GetGraph and read the
// returned bitmap back pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/plotvane.h"
#include "tests/support/regional.h"

namespace pv::test {

constexpr TColor White = 0xFFFFFF;
constexpr TColor Black = 0x000000;
constexpr TColor Red = RGB(255, 0, 0);
constexpr TColor Green = RGB(0, 255, 0);
constexpr TColor Blue = RGB(0, 0, 255);
constexpr TColor Yellow = RGB(255, 255, 0);
constexpr TColor Grey = RGB(0xCC, 0xCC, 0xCC);
constexpr TColor Magenta = RGB(255, 0, 255);

inline TBitmap Render(TPlotvane& pv, TGraphType type = dgtPie) {
    std::unique_ptr<TBitmap> bitmap;
    pv.GetGraph(bitmap, type);
    return std::move(*bitmap);
}

// A fresh engine bitmap of the picture's size, for steps called on their own.
inline void PrepareCanvas(TPlotvane& pv, TGraphType type = dgtPie) {
    pv.PrepareBitmap(type);
    pv.PaintBackground();
}

struct TPixelCase {
    const char* what;
    int x;
    int y;
    TColor expected;
};

inline void ExpectPixels(const TBitmap& bitmap, std::span<const TPixelCase> cases) {
    for (const TPixelCase& c : cases)
        EXPECT_EQ(bitmap.Pixel(c.x, c.y), c.expected) << c.what << " at (" << c.x << ", " << c.y << ")";
}

inline TSize TextSize(const TFont& font, std::u16string_view text) {
    TBitmap scratch;
    scratch.Canvas().Font = font;
    return scratch.Canvas().TextExtent(text);
}

// The text cell with its top-left corner at (x, y) holds exactly what the canvas
// writes there with a solid brush of `background`: right text, right place.
inline void ExpectTextCell(const TBitmap& picture, int x, int y, std::u16string_view text, const TFont& font,
                           TColor background) {
    TBitmap reference;
    reference.SetSize(picture.Width(), picture.Height());
    TCanvas& canvas = reference.Canvas();
    canvas.Font = font;
    canvas.Brush.SetColor(background);
    canvas.TextOut(x, y, text);
    const TSize cell = canvas.TextExtent(text);
    ASSERT_GT(cell.cx, 0);
    int mismatches = 0;
    for (int py = y; py < y + cell.cy; ++py)
        for (int px = x; px < x + cell.cx; ++px)
            if (picture.Pixel(px, py) != reference.Pixel(px, py)) ++mismatches;
    EXPECT_EQ(mismatches, 0) << "text cell of \"" << std::string(text.begin(), text.end()) << "\" at (" << x
                             << ", " << y << ")";
}

// Every pixel that the text (upright or turned, by the font's escapement) inks when
// written at (x, y) has the font colour in the picture; for texts without a
// background, or whose background matches what surrounds them.
inline void ExpectTextInk(const TBitmap& picture, int x, int y, std::u16string_view text, const TFont& font) {
    TBitmap reference;
    reference.SetSize(picture.Width(), picture.Height());
    TCanvas& canvas = reference.Canvas();
    canvas.Brush.SetColor(White);
    canvas.Pen.Color = White;
    canvas.Rectangle(0, 0, picture.Width(), picture.Height());
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
    canvas.Font = font;
    canvas.TextOut(x, y, text);
    int ink = 0, mismatches = 0;
    for (int py = 0; py < picture.Height(); ++py)
        for (int px = 0; px < picture.Width(); ++px)
            if (reference.Pixel(px, py) != White) {
                ++ink;
                mismatches += picture.Pixel(px, py) != font.Color;
            }
    ASSERT_GT(ink, 0) << "text inks nothing inside the picture";
    EXPECT_EQ(mismatches, 0) << "ink of \"" << std::string(text.begin(), text.end()) << "\" at (" << x << ", " << y
                             << ")";
}

// Smallest rectangle (right and bottom excluded) holding every pixel of a colour.
struct TBounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const TBounds&, const TBounds&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const TBounds& b) {
    return os << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}

// Bounds of a colour within `area` (the whole picture when left out).
inline TBounds BoundsOf(const TBitmap& bitmap, TColor colour, TBounds area = {0, 0, 1 << 16, 1 << 16}) {
    TBounds b{area.right, area.bottom, area.left, area.top};
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, bitmap.Height()); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, bitmap.Width()); ++x)
            if (bitmap.Pixel(x, y) == colour) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

inline int CountOf(const TBitmap& bitmap, TColor colour, TBounds area = {0, 0, 1 << 16, 1 << 16}) {
    int n = 0;
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, bitmap.Height()); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.right, bitmap.Width()); ++x)
            n += bitmap.Pixel(x, y) == colour;
    return n;
}

}  // namespace pv::test
