/*
 * Exercises how the canvas draws text into the raster: where each alignment puts the cell around
 * the reference point, how a clear brush leaves the background, how escapement turns the cell
 * about that point, how multi-line text stacks, how text is measured, which colours reach palette
 * pictures, and what happens at extreme sizes and positions. The CanvasText fixture gives each
 * test a blank 160 by 120 bitmap with 10-point black Arial on a yellow brush. Tests that redraw
 * call MakeBlank again and then set the yellow brush again before drawing.
 */
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "surface_test_util.h"

namespace pv {
namespace {

using namespace pv::testing;

class CanvasText : public ::testing::Test {
protected:
    void SetUp() override {
        MakeBlank(bitmap, 160, 120);
        canvas().Font.Name = u"Arial";
        canvas().Font.Size = 10;
        canvas().Font.Color = kBlack;
        canvas().Brush.SetColor(kYellow);
    }
    TCanvas& canvas() { return bitmap.Canvas(); }

    TBitmap bitmap;
};

TEST(Font, PixelHeightIsMulDivAt96PixelsPerInch) {
    struct Case {
        int size, pixels;
    };
    // Size × 96 / 72 rounds to the nearest value (8 gives 10.67 → 11, 10 gives 13.33 → 13).
    // Negative sizes mirror the positive ones, and the integer extremes come back unchanged rather
    // than overflowing.
    for (Case c : {Case{8, 11}, Case{9, 12}, Case{10, 13}, Case{12, 16}, Case{1, 1}, Case{0, 0}, Case{-8, -11},
                   Case{-9, -12}, Case{INT_MAX, INT_MAX}, Case{INT_MIN, INT_MIN}}) {
        TFont f;
        f.Size = c.size;
        EXPECT_EQ(f.PixelHeight(), c.pixels) << c.size;
    }
}

TEST_F(CanvasText, EachAlignmentPutsItsReferencePointOnTheCell) {
    const std::u16string text = u"Hgx";
    const TSize size = canvas().TextExtent(text);
    const TTextMetric m = canvas().TextMetrics();
    ASSERT_GT(size.cx, 10);
    ASSERT_EQ(size.cy, m.Height);
    // The cell height is exactly ascent plus descent, which the baseline and bottom cases rely on.
    ASSERT_EQ(m.Height, m.Ascent + m.Descent);
    struct Case {
        THAlign h;
        TVAlign v;
        int dx, dy;  // cell's top-left relative to the reference point
    };
    // Centre uses -(cx / 2) with integer division, the same rounding as the text's left edge.
    const Case cases[] = {
        {THAlign::Left, TVAlign::Top, 0, 0},
        {THAlign::Centre, TVAlign::Top, -(size.cx / 2), 0},
        {THAlign::Right, TVAlign::Top, -size.cx, 0},
        {THAlign::Left, TVAlign::Baseline, 0, -m.Ascent},
        {THAlign::Centre, TVAlign::Baseline, -(size.cx / 2), -m.Ascent},
        {THAlign::Right, TVAlign::Baseline, -size.cx, -m.Ascent},
        {THAlign::Left, TVAlign::Bottom, 0, -m.Height},
        {THAlign::Centre, TVAlign::Bottom, -(size.cx / 2), -m.Height},
        {THAlign::Right, TVAlign::Bottom, -size.cx, -m.Height},
    };
    for (const Case& c : cases) {
        MakeBlank(bitmap, 160, 120);
        canvas().Brush.SetColor(kYellow);
        canvas().SetTextAlign({c.h, c.v});
        canvas().TextOut(80, 60, text);
        // With a yellow brush the whole cell is painted, so the ink box is the cell itself.
        const TBounds expected{80 + c.dx, 60 + c.dy, 80 + c.dx + size.cx, 60 + c.dy + size.cy};
        EXPECT_EQ(InkBounds(bitmap), expected) << int(c.h) << "/" << int(c.v);
        EXPECT_GT(CountColour(bitmap, kBlack), 20) << "ink drawn";
    }
}

TEST_F(CanvasText, ClearBrushLeavesTheBackgroundAndInkStaysInTheCell) {
    canvas().Brush.SetStyle(TBrushStyle::bsClear);
    canvas().TextOut(10, 20, u"Hgx");
    const TSize size = canvas().TextExtent(u"Hgx");
    EXPECT_EQ(CountColour(bitmap, kYellow), 0);
    const TBounds ink = InkBounds(bitmap);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.right, 10 + size.cx);
    EXPECT_LE(ink.bottom, 20 + size.cy);
    // Every pixel is either the white background or the black font colour, so there are no blended
    // shades at the glyph edges.
    EXPECT_EQ(CountColour(bitmap, kWhite) + CountColour(bitmap, kBlack), 160 * 120);
}

// Turned text turns about its reference point (60, 60): at 90 degrees it reads
// upward with its cell above and to the right of the point.
TEST_F(CanvasText, TurnedCellsAboutTheReferencePoint) {
    const std::u16string text = u"Turn";
    const TSize s = canvas().TextExtent(text);
    struct Case {
        int escapement;
        TBounds cell;
    };
    // At 900 the cell is cy wide and cx tall, above the point. At 4500, which is 450 degrees, the
    // result matches 900, and -900 matches 2700.
    const Case cases[] = {
        {0, {60, 60, 60 + s.cx, 60 + s.cy}},
        {900, {60, 60 - s.cx, 60 + s.cy, 60}},
        {1800, {60 - s.cx, 60 - s.cy, 60, 60}},
        {2700, {60 - s.cy, 60, 60, 60 + s.cx}},
        {-900, {60 - s.cy, 60, 60, 60 + s.cx}},
        {4500, {60, 60 - s.cx, 60 + s.cy, 60}},
    };
    for (const Case& c : cases) {
        MakeBlank(bitmap, 160, 120);
        canvas().Brush.SetColor(kYellow);
        canvas().Font.Escapement = c.escapement;
        canvas().TextOut(60, 60, text);
        EXPECT_EQ(InkBounds(bitmap), c.cell) << c.escapement;
        // The four corner pixels are cell, the pixels diagonally beyond them are not.
        const TBounds& b = c.cell;
        // Each entry holds a corner pixel and the diagonal step that leads out of the cell from
        // it.
        for (auto [x, y, ox, oy] : {std::array{b.left, b.top, -1, -1}, {b.right - 1, b.top, 1, -1},
                                   {b.right - 1, b.bottom - 1, 1, 1}, {b.left, b.bottom - 1, -1, 1}}) {
            EXPECT_NE(bitmap.Pixel(x, y), kWhite) << c.escapement << " corner " << x << "," << y;
            EXPECT_EQ(bitmap.Pixel(x + ox, y + oy), kWhite) << c.escapement << " beyond " << x << "," << y;
        }
    }
    // At 90 degrees the first letter sits at the bottom: its ink is in the lower part.
    MakeBlank(bitmap, 160, 120);
    canvas().Brush.SetStyle(TBrushStyle::bsClear);
    canvas().Font.Escapement = 900;
    canvas().TextOut(60, 60, u"T");
    const TBounds t = InkBounds(bitmap);
    // Drawing a longer text over the same point must keep the bottom and reach higher up, which
    // shows the text reads upward from the reference point.
    canvas().TextOut(60, 60, u"T.......");
    EXPECT_EQ(InkBounds(bitmap).bottom, t.bottom);
    EXPECT_LT(InkBounds(bitmap).top, t.top);
}

TEST_F(CanvasText, LinesStartOneCellBelowEachOther) {
    // CR LF, a lone LF and a lone CR each end a line, giving four lines.
    const std::u16string text = u"one\r\nlonger line\nx\rend";
    const TTextMetric m = canvas().TextMetrics();
    const TSize block = canvas().TextBlockExtent(text);
    EXPECT_EQ(block.cx, canvas().TextWidth(u"longer line"));
    EXPECT_EQ(block.cy, 4 * m.Height);
    // A trailing line break still counts one empty line, so two heights.
    EXPECT_EQ(canvas().TextBlockExtent(u"a\r\n").cy, 2 * m.Height);

    canvas().SetTextAlign({THAlign::Right, TVAlign::Top});
    canvas().TextOutLines(150, 10, text);
    EXPECT_EQ(InkBounds(bitmap), (TBounds{150 - block.cx, 10, 150, 10 + block.cy}));
    // Each line is right-aligned on its own: the short last line leaves room on the left.
    const int lastRow = 10 + 3 * m.Height + m.Height / 2;
    EXPECT_EQ(bitmap.Pixel(150 - block.cx, lastRow), kWhite);
    EXPECT_EQ(bitmap.Pixel(149, lastRow), kYellow);
}

TEST_F(CanvasText, MeasuresInTheCurrentFont) {
    // An empty string measures zero wide.
    EXPECT_EQ(canvas().TextWidth(u""), 0);
    const int small = canvas().TextWidth(u"Width");
    canvas().Font.Size = 20;
    EXPECT_GT(canvas().TextWidth(u"Width"), small);
    EXPECT_EQ(canvas().TextHeight(u"W"), canvas().TextMetrics().Height);
    canvas().Font.Escapement = 900;  // turning does not change the measures
    EXPECT_EQ(canvas().TextExtent(u"Width").cx, canvas().TextWidth(u"Width"));
}

// Palette pictures get exactly the font and brush colours: no smoothing shades.
TEST_F(CanvasText, IndexedPicturesUseOnlyTheColoursAskedFor) {
    std::vector<TColor> palette;
    // A grey ramp fills the palette, so any blended shade would show up as an extra colour in the
    // set.
    for (int i = 0; i < 16; ++i) palette.push_back(RGB(i * 17, i * 17, i * 17));  // greys would catch shading
    palette[3] = kRed;
    palette[9] = kYellow;
    for (TPixelFormat format : {TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
        TBitmap b;
        b.SetPixelFormat(format);
        b.SetPalette(palette);
        b.SetSize(120, 60);
        TCanvas& c = b.Canvas();
        c.Pen.Color = kWhite;
        c.Brush.SetColor(kWhite);
        c.Rectangle(0, 0, 120, 60);
        c.Font.Size = 14;
        c.Font.Color = kRed;
        c.Brush.SetColor(kYellow);
        c.TextOut(5, 5, u"Sample");
        c.Brush.SetStyle(TBrushStyle::bsClear);
        // Escapement 300 is 30 degrees, which tests turned glyphs as well.
        c.Font.Escapement = 300;
        c.TextOut(5, 55, u"Turned");
        std::set<TColor> seen;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) seen.insert(b.Pixel(x, y));
        EXPECT_EQ(seen, (std::set<TColor>{kWhite, kRed, kYellow})) << BitsPerPixel(format);
    }
}

TEST_F(CanvasText, OddSizesAndPlacesDrawWhatFits) {
    // A huge font size must still draw, with its yellow cell covering the whole picture.
    canvas().Font.Size = 65535;
    canvas().TextOut(0, 0, u"Big");
    EXPECT_EQ(CountColour(bitmap, kWhite), 0) << "the cell covers the picture";

    MakeBlank(bitmap, 160, 120);
    canvas().Brush.SetColor(kYellow);
    canvas().Font.Size = 10;
    // Reference points at the integer extremes must draw nothing into the picture, even with an
    // INT_MIN escapement.
    for (auto [x, y] : {std::pair{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, 50}, {50, INT_MAX}})
        canvas().TextOut(x, y, u"far away");
    canvas().Font.Escapement = INT_MIN;
    canvas().TextOut(INT_MAX, INT_MIN, u"far away");
    EXPECT_EQ(CountColour(bitmap, kWhite), 160 * 120);

    // Size 0 with 100000 characters must still paint part of its cell, which runs off the right
    // edge with no wrapping.
    canvas().Font.Size = 0;
    canvas().Font.Escapement = 0;
    canvas().TextOut(10, 10, std::u16string(100000, u'W'));  // long text, no wrapping
    EXPECT_GT(CountColour(bitmap, kYellow), 0);
}

}  // namespace
}  // namespace pv
