// A scaled canvas: the same calls in canvas units, drawn magnified onto a bitmap
// that many times larger.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "surface_test_util.h"
#include "tests/support/magnified.h"

namespace pv {
namespace {

using namespace pv::testing;
using pv::test::MagnifiedMismatches;

constexpr int kWidth = 40, kHeight = 30;

using TDrawing = std::function<void(TCanvas&)>;

// The drawing on a blank picture of kWidth x kHeight canvas units at `scale`.
TBitmap DrawAt(double scale, const TDrawing& draw) {
    TBitmap bitmap;
    bitmap.Canvas().SetScale(scale);
    const TCanvas& canvas = bitmap.Canvas();
    MakeBlank(bitmap, canvas.PixelEdge(kWidth), canvas.PixelEdge(kHeight));
    draw(bitmap.Canvas());
    return bitmap;
}

struct TShapeCase {
    const char* what;
    TDrawing draw;
};

TDrawing WithPen(TPen pen, TDrawing draw) {
    return [pen, draw](TCanvas& c) {
        c.Pen = pen;
        c.Brush.SetColor(kBlue);
        draw(c);
    };
}

TDrawing Line(int x0, int y0, int x1, int y1) {
    return [=](TCanvas& c) {
        c.MoveTo(x0, y0);
        c.LineTo(x1, y1);
    };
}

// Boxes and axis-parallel lines are whole canvas pixels: magnified exactly.
TEST(ScaledCanvas, BoxesAndStraightLinesAreTheUnitPictureMagnified) {
    const TDrawing box = [](TCanvas& c) { c.Rectangle(5, 4, 30, 22); };
    const TDrawing lines = [](TCanvas& c) {
        for (auto [x0, y0, x1, y1] : {std::array{2, 3, 38, 3}, std::array{37, 26, 1, 26}, std::array{4, 2, 4, 29},
                                      std::array{35, 28, 35, 1}}) {
            c.MoveTo(x0, y0);
            c.LineTo(x1, y1);
        }
    };
    const TShapeCase cases[] = {
        {"1-px frame", WithPen({kRed, 1, TPenStyle::psSolid}, box)},
        {"3-px centred frame", WithPen({kRed, 3, TPenStyle::psSolid}, box)},
        {"2-px inside frame", WithPen({kRed, 2, TPenStyle::psInsideFrame}, box)},
        {"no pen", WithPen({kRed, 1, TPenStyle::psClear}, box)},
        {"dashed frame", WithPen({kRed, 1, TPenStyle::psDash}, box)},
        {"dotted frame, clear brush",
         [box](TCanvas& c) {
             c.Pen = {kRed, 1, TPenStyle::psDot};
             c.Brush.SetStyle(TBrushStyle::bsClear);
             box(c);
         }},
        {"a one-pixel box", WithPen({kRed, 1, TPenStyle::psDashDot}, [](TCanvas& c) { c.Rectangle(7, 7, 8, 8); })},
        {"solid lines both ways", WithPen({kRed, 1, TPenStyle::psSolid}, lines)},
        {"dash-dot lines both ways", WithPen({kRed, 1, TPenStyle::psDashDot}, lines)},
        {"dash-dot-dot lines both ways", WithPen({kRed, 1, TPenStyle::psDashDotDot}, lines)},
        {"pixels", [](TCanvas& c) {
             c.SetPixel(0, 0, kRed);
             c.SetPixel(kWidth - 1, kHeight - 1, kBlue);
             c.SetPixel(kWidth, 3, kRed);  // off the picture
         }},
    };
    for (const TShapeCase& shape : cases) {
        const TBitmap unit = DrawAt(1, shape.draw);
        for (int s : {2, 3}) {
            const TBitmap big = DrawAt(s, shape.draw);
            ASSERT_EQ(big.Width(), kWidth * s);
            EXPECT_EQ(MagnifiedMismatches(unit, big, s, false), 0) << shape.what << " at scale " << s;
        }
    }
}

// Curves and slanted edges are drawn at the finer raster, so only their edges move.
TEST(ScaledCanvas, CurvesAndSlantsAgreeWithTheUnitPictureOffTheirEdges) {
    struct Case {
        TShapeCase shape;
        bool area;  // a filled shape, whose edge band is a small share of its pixels
    };
    const Case cases[] = {
        {{"ellipse", WithPen({kRed, 1, TPenStyle::psSolid}, [](TCanvas& c) { c.Ellipse(3, 2, 36, 27); })}, true},
        {{"ellipse, 3-px pen", WithPen({kRed, 3, TPenStyle::psSolid}, [](TCanvas& c) { c.Ellipse(3, 2, 36, 27); })},
         true},
        {{"wedge", WithPen({kRed, 1, TPenStyle::psSolid}, [](TCanvas& c) { c.Pie(4, 1, 35, 29, 35, 5, 6, 25); })},
         true},
        {{"wedge without pen",
          WithPen({kRed, 1, TPenStyle::psClear}, [](TCanvas& c) { c.Pie(4, 1, 35, 29, 10, 1, 35, 29); })},
         true},
        {{"triangle", WithPen({kRed, 1, TPenStyle::psSolid},
                              [](TCanvas& c) {
                                  const TPoint points[] = {{3, 3}, {36, 9}, {12, 27}};
                                  c.Polygon(points);
                              })},
         true},
        {{"5-px line", WithPen({kRed, 5, TPenStyle::psSolid}, Line(6, 24, 33, 6))}, true},
        {{"4-px line", WithPen({kRed, 4, TPenStyle::psSolid}, Line(6, 6, 33, 20))}, true},
        {{"slanted line", WithPen({kRed, 1, TPenStyle::psSolid}, Line(2, 3, 37, 20))}, false},
        {{"steep dashed line", WithPen({kRed, 1, TPenStyle::psDash}, Line(30, 28, 20, 1))}, false},
    };
    for (const auto& [shape, area] : cases) {
        const TBitmap unit = DrawAt(1, shape.draw);
        const TBitmap big = DrawAt(2, shape.draw);
        EXPECT_EQ(MagnifiedMismatches(unit, big, 2, true), 0) << shape.what;
        const int ink = CountColour(big, kRed) + CountColour(big, kBlue);
        if (area) {
            EXPECT_LT(MagnifiedMismatches(unit, big, 2, false), ink / 8) << shape.what;
        }
    }
}

// Every column of a shallow one-pixel line holds two rows of ink at scale 2: the
// 1-pixel pen is 2 pixels wide, without holes or a third row.
TEST(ScaledCanvas, AOnePixelPenIsScalePixelsWide) {
    for (auto [x0, y0, x1, y1] : {std::array{2, 3, 37, 20}, std::array{37, 20, 2, 3}, std::array{3, 25, 36, 4}}) {
        const TBitmap big = DrawAt(2, WithPen({kRed, 1, TPenStyle::psSolid}, Line(x0, y0, x1, y1)));
        // The unit line's pixels, its end excluded, and so the columns of their blocks.
        const int left = x1 > x0 ? x0 : x1 + 1, right = x1 > x0 ? x1 : x0 + 1;
        for (int x = 2 * left; x < 2 * right; ++x) {
            std::vector<int> rows;
            for (int y = 0; y < big.Height(); ++y)
                if (big.Pixel(x, y) == kRed) rows.push_back(y);
            ASSERT_EQ(rows.size(), 2u) << "column " << x << " of the line from " << x0 << "," << y0;
            EXPECT_EQ(rows[1], rows[0] + 1) << "column " << x;
        }
    }
}

// Lengths of the alternating runs of ink and gap along the top copy of a shallow
// dashed line, from its first column.
std::vector<int> RunsAlong(const TBitmap& b, int from, int to, TColor ink, TColor gap) {
    std::vector<int> runs;
    TColor current = 0xFFFFFFFFu;
    for (int x = from; x < to; ++x) {
        TColor here = 0xFFFFFFFFu;
        for (int y = 0; y < b.Height() && here == 0xFFFFFFFFu; ++y)
            if (b.Pixel(x, y) == ink || b.Pixel(x, y) == gap) here = b.Pixel(x, y);
        if (here != current) runs.push_back(0);
        current = here;
        ++runs.back();
    }
    return runs;
}

TEST(ScaledCanvas, APatternedLineKeepsItsDashesStretched) {
    struct Case {
        TPenStyle style;
        std::vector<int> runs;  // one period at scale 1
    };
    const Case cases[] = {{TPenStyle::psDash, {18, 6}},
                          {TPenStyle::psDot, {1, 1}},
                          {TPenStyle::psDashDot, {9, 6, 3, 6}},
                          {TPenStyle::psDashDotDot, {9, 3, 3, 3, 3, 3}}};
    for (const Case& c : cases) {
        // A slanted line long enough for two periods; gaps in the brush colour.
        TBitmap big;
        big.Canvas().SetScale(2);
        MakeBlank(big, 240, 60);
        big.Canvas().Pen = {kRed, 1, c.style};
        big.Canvas().Brush.SetColor(kBlue);
        big.Canvas().MoveTo(0, 5);
        big.Canvas().LineTo(110, 20);
        const std::vector<int> runs = RunsAlong(big, 0, 220, kRed, kBlue);
        std::vector<int> expected;
        int covered = 0;
        for (size_t i = 0; covered < 220; i = (i + 1) % c.runs.size()) {
            expected.push_back(std::min(2 * c.runs[i], 220 - covered));
            covered += expected.back();
        }
        EXPECT_EQ(runs, expected) << "pen style " << int(c.style);
        // Both copies of each column agree: ink over ink, gap over gap.
        for (int x = 0; x < 220; ++x) {
            int top = -1;
            for (int y = 0; y < big.Height() && top < 0; ++y)
                if (big.Pixel(x, y) != kWhite) top = y;
            ASSERT_GE(top, 0);
            EXPECT_EQ(big.Pixel(x, top + 1), big.Pixel(x, top)) << "column " << x;
        }
    }
}

TEST(ScaledCanvas, TextIsDrawnAtTheScaleButMeasuredInCanvasUnits) {
    TFont font;
    font.Size = 20;
    font.Color = kRed;
    const std::u16string text = u"HEH";
    const auto draw = [&](TCanvas& c) {
        c.Font = font;
        c.Brush.SetStyle(TBrushStyle::bsClear);
        c.TextOut(3, 2, text);
    };
    const TBitmap unit = DrawAt(1, draw);
    const TBitmap big = DrawAt(2, draw);
    const TBounds u = InkBounds(unit), b = InkBounds(big);
    ASSERT_GT(u.bottom, u.top);
    // Capitals twice as tall and wide, within a pixel of hinting per side.
    EXPECT_NEAR(b.bottom - b.top, 2 * (u.bottom - u.top), 1);
    EXPECT_NEAR(b.right - b.left, 2 * (u.right - u.left), 3);
    EXPECT_NEAR(b.left, 2 * u.left, 2);
    EXPECT_NEAR(b.top, 2 * u.top, 2);

    TBitmap scaled;
    scaled.Canvas().SetScale(2);
    scaled.Canvas().Font = font;
    TBitmap plain;
    plain.Canvas().Font = font;
    EXPECT_EQ(scaled.Canvas().TextExtent(text), plain.Canvas().TextExtent(text));
    EXPECT_EQ(scaled.Canvas().TextBlockExtent(u"a\nbb"), plain.Canvas().TextBlockExtent(u"a\nbb"));
    EXPECT_EQ(scaled.Canvas().TextMetrics().Height, plain.Canvas().TextMetrics().Height);
}

// An opaque cell is the scaled font's cell; right- and bottom-aligned text ends
// at the magnified reference point, turned text too.
TEST(ScaledCanvas, TextCellsAndAlignmentAtTheScale) {
    TFont font;
    font.Color = kRed;
    for (int escapement : {0, 900}) {
        font.Escapement = escapement;
        const auto draw = [&](TCanvas& c) {
            c.Font = font;
            c.Brush.SetColor(kBlue);
            c.SetTextAlign({THAlign::Right, TVAlign::Bottom});
            c.TextOut(30, 25, u"Ab");
        };
        const TBitmap unit = DrawAt(1, draw);
        const TBitmap big = DrawAt(3, draw);
        const TBounds u = InkBounds(unit), b = InkBounds(big);
        // The cell (ink and brush) ends on the reference point's edges: upright, its
        // right and bottom; turned a quarter, its right and top.
        EXPECT_EQ(b.right, 3 * u.right) << escapement;
        EXPECT_EQ(escapement == 0 ? b.bottom : b.top, 3 * (escapement == 0 ? u.bottom : u.top)) << escapement;
        EXPECT_NEAR(b.bottom - b.top, 3 * (u.bottom - u.top), 3) << escapement;
        EXPECT_NEAR(b.right - b.left, 3 * (u.right - u.left), 3) << escapement;
    }
}

// A pen as wide as an int can say, magnified, still covers everything around its line.
TEST(ScaledCanvas, TheWidestPensCoverThePicture) {
    const int widest = std::numeric_limits<int>::max();
    const TShapeCase cases[] = {
        {"line", WithPen({kRed, widest, TPenStyle::psSolid}, Line(5, 5, 30, 20))},
        {"ellipse outline", WithPen({kRed, widest, TPenStyle::psSolid}, [](TCanvas& c) { c.Ellipse(5, 5, 30, 20); })},
    };
    for (const TShapeCase& shape : cases)
        for (double s : {1.0, 1.5, 2.0, 3.0, 4.0}) {
            const TBitmap big = DrawAt(s, shape.draw);
            EXPECT_EQ(CountColour(big, kRed), big.Width() * big.Height()) << shape.what << " at scale " << s;
        }
}

TEST(ScaledCanvas, ScaleIsHeldToItsRangeAndEdgesRound) {
    TBitmap bitmap;
    TCanvas& c = bitmap.Canvas();
    EXPECT_EQ(c.Scale(), 1);
    struct Case {
        double put, expected;
    };
    for (const Case& k : {Case{2.5, 2.5}, Case{0.5, 1}, Case{-3, 1}, Case{9, 4},
                          Case{std::numeric_limits<double>::quiet_NaN(), 4},
                          Case{std::numeric_limits<double>::infinity(), 4}, Case{1.5, 1.5}}) {
        c.SetScale(k.put);
        EXPECT_EQ(c.Scale(), k.expected) << "after " << k.put;
    }
    // At 1.5, unit edges 0..4 land on 0, 2 (1.5 rounds up), 3, 5 (4.5 up), 6.
    for (int e = -4; e <= 4; ++e) EXPECT_EQ(c.PixelEdge(e), int(std::floor(1.5 * e + 0.5))) << e;
    c.SetScale(4);
    EXPECT_EQ(c.PixelEdge(std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    EXPECT_EQ(c.PixelEdge(std::numeric_limits<int>::min()), std::numeric_limits<int>::min());
}

// At a fractional scale blocks are one or two pixels, tiling without gaps.
TEST(ScaledCanvas, FractionalScaleTilesTheRow) {
    const TBitmap big = DrawAt(1.5, [](TCanvas& c) {
        for (int x = 0; x < kWidth; ++x) c.SetPixel(x, 0, x % 2 ? kRed : kBlue);
    });
    ASSERT_EQ(big.Width(), 60);
    ASSERT_EQ(big.Height(), 45);
    const auto edge = [](int u) { return int(std::floor(1.5 * u + 0.5)); };
    for (int u = 0; u < kWidth; ++u)
        for (int x = edge(u); x < edge(u + 1); ++x) EXPECT_EQ(big.Pixel(x, 0), u % 2 ? kRed : kBlue) << x;
    // Frame of unit box (2, 4)-(6, 8): outer edges 3 and 9 across, 6 and 12 down.
    const TBitmap frame = DrawAt(1.5, [](TCanvas& c) {
        c.Pen = {kRed, 1, TPenStyle::psSolid};
        c.Brush.SetColor(kBlue);
        c.Rectangle(2, 4, 6, 8);
    });
    EXPECT_EQ(InkBounds(frame), (TBounds{3, 6, 9, 12}));
    EXPECT_EQ(frame.Pixel(4, 8), kRed);   // block of unit (2, 5): the left frame
    EXPECT_EQ(frame.Pixel(5, 8), kBlue);  // block of unit (3, 5): inside
}

TEST(ScaledCanvas, PixelReadsTheBlockOfACanvasPixel) {
    TBitmap bitmap;
    bitmap.Canvas().SetScale(3);
    MakeBlank(bitmap, 30, 30);
    TCanvas& c = bitmap.Canvas();
    c.SetPixel(4, 5, kRed);
    EXPECT_EQ(c.Pixel(4, 5), kRed);
    EXPECT_EQ(c.Pixel(5, 5), kWhite);
    EXPECT_EQ(CountColour(bitmap, kRed), 9);
    EXPECT_EQ(InkBounds(bitmap), (TBounds{12, 15, 15, 18}));
    EXPECT_EQ(c.Pixel(10, 0), 0xFFFFFFFFu);  // beyond the picture
}

}  // namespace
}  // namespace pv
