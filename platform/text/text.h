// Text through fontconfig and FreeType: hinted, monochrome glyphs at 96 pixels
// per inch, cached per face and size. The canvas asks this layer for metrics,
// widths and the pixels of a string; it does the painting itself.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pv::text {

struct FontSpec {
    std::u16string name;   // unknown names fall back to the default sans face
    int emPixels = 11;     // character height in pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Like a Windows TEXTMETRIC: ascent and descent are the face's Windows ascent
// and descent scaled to the em and rounded up (Arial, i.e. Liberation Sans, at
// 11 pixels: 9.96 and 2.33 give 10 and 3, a 13-pixel cell).
struct Metrics {
    int height = 0;           // cell height = ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;  // height - emPixels
    int aveCharWidth = 0;
};

// A horizontal run of ink pixels [x0, x1) on row y.
struct Span {
    int y = 0;
    int x0 = 0;
    int x1 = 0;
};

struct Point { int x = 0; int y = 0; };

// Pixels [left, right) x [top, bottom), relative to the reference point.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Render keeps only ink inside this unless told a smaller clip (the bitmap).
inline constexpr Rect kDefaultClip{-(1 << 17), -(1 << 17), 1 << 17, 1 << 17};

// The face a font resolves to.
struct FaceInfo {
    std::string family;  // e.g. "Liberation Sans" for "Arial"
    std::string file;
    bool syntheticBold = false;    // no bold face installed: glyphs are emboldened
    bool syntheticItalic = false;  // no italic face installed: glyphs are slanted
};

struct Rendered {
    std::vector<Span> ink;        // text pixels, relative to the reference point; runs may overlap
    std::array<Point, 4> cell{};  // corners of the (rotated) text cell, same frame
};

// emPixels is clamped to 1..2048; a negative value asks for that cell height
// instead (as a positive font height does on Windows).
Metrics GetMetrics(const FontSpec& font);
FaceInfo DescribeFace(const FontSpec& font);
// Advance width of one line of text in pixels: the sum of the hinted whole-pixel
// advances, no kerning (0 for the empty string; saturates at 2^30).
int MeasureWidth(const FontSpec& font, std::u16string_view line);

// Lays out one line whose unrotated cell has its top-left corner at (left, top)
// relative to the reference point, then turns everything counter-clockwise by
// escapement tenths of a degree about the reference point. Quarter turns move
// whole pixels, each where its centre goes (at 90 degrees pixel (x, y) becomes
// (y, -x - 1), cell corner (x, y) becomes (y, -x)), so turned text has exactly
// the upright pixels; other angles render outlines rotated by FreeType at the
// rounded turned pen positions. Underline and strike-out run across the advance
// width and are part of the ink. Ink outside `clip` is dropped, which keeps the
// result small for any length of text.
Rendered Render(const FontSpec& font, std::u16string_view line, int left, int top, int escapement,
                const Rect& clip = kDefaultClip);

}  // namespace pv::text
