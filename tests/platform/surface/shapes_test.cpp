/*
 * Tests the canvas drawing calls (rectangles, ellipses, pie wedges, polygons and lines) by drawing
 * on a 24-bit white bitmap and checking chosen pixels, the box of all non-white pixels, colour
 * counts or one row as text. The Shapes fixture gives each test a fresh 40 x 30 picture through
 * MakeBlank, which also resets pen and brush. Tests that loop over cases call MakeBlank again for
 * each case, so no case sees what an earlier one drew. Most checks rely on a box (l, t)-(r, b)
 * covering columns l to r - 1 and rows t to b - 1.
 */
#include <climits>
#include <string>
#include <vector>

#include "surface_test_util.h"

namespace pv {
namespace {

using namespace pv::testing;

// One pixel and the colour it must hold after drawing.
struct Expect {
    int x, y;
    TColor colour;
};

// Uses EXPECT rather than ASSERT, so every wrong pixel is reported with `what` and its
// coordinates, not only the first.
void CheckPixels(const TBitmap& b, std::initializer_list<Expect> expected, const std::string& what) {
    for (const Expect& e : expected)
        EXPECT_EQ(b.Pixel(e.x, e.y), e.colour) << what << " at (" << e.x << ", " << e.y << ")";
}

class Shapes : public ::testing::Test {
protected:
    // MakeBlank also resets pen and brush, so each test sets its own pen and brush after this.
    void SetUp() override { MakeBlank(bitmap, 40, 30); }
    TCanvas& canvas() { return bitmap.Canvas(); }
    // Replaces the whole pen at once, so no width or style from an earlier case survives.
    void UsePen(TColor colour, int width, TPenStyle style = TPenStyle::psSolid) { canvas().Pen = {colour, width, style}; }

    TBitmap bitmap;
};

// Row y of the picture as text: '#' for `colour`, '.' for anything else.
std::string RowText(const TBitmap& b, int y, int from, int to, TColor colour) {
    // The string holds to - from characters for the half-open range [from, to); for example,
    // RowText(b, 5, 0, 36, c) gives 36 characters.
    std::string s;
    for (int x = from; x < to; ++x) s += b.Pixel(x, y) == colour ? '#' : '.';
    return s;
}

// The corners (8, 7) and (2, 3) are put in order as the box (2, 3)-(8, 7). The outline lies on
// columns 2 and 7 and rows 3 and 6, the brush fills inside, and column 8 and row 7 stay white.
TEST_F(Shapes, RectangleExcludesRightAndBottomEdges) {
    UsePen(kRed, 1);
    canvas().Brush.SetColor(kBlue);
    canvas().Rectangle(8, 7, 2, 3);  // corners in either order
    CheckPixels(bitmap,
                {{2, 3, kRed}, {7, 3, kRed}, {7, 6, kRed}, {2, 6, kRed}, {3, 4, kBlue}, {6, 5, kBlue},
                 {8, 3, kWhite}, {7, 7, kWhite}, {1, 3, kWhite}, {2, 2, kWhite}},
                "1-px pen");
    EXPECT_EQ(InkBounds(bitmap), (TBounds{2, 3, 8, 7}));
}

// On the box 10..19, a centred pen of width 3 covers one pixel each side of the edge (9..11 and
// 18..20). Width 2 covers 9..10 and 18..19, so its extra pixel goes up and left. psInsideFrame
// keeps all three pixels within the box (10..12 and 17..19).
TEST_F(Shapes, RectangleOutlinesByPenWidthAndStyle) {
    struct Case {
        const char* name;
        TPen pen;
        TBrushStyle brush;
        std::vector<Expect> expected;
    };
    // Box (10, 10)-(20, 20): outermost pixels 10 and 19.
    const Case cases[] = {
        {"width 3 centred", {kRed, 3, TPenStyle::psSolid}, TBrushStyle::bsSolid,
         {{9, 9, kRed}, {11, 15, kRed}, {12, 15, kBlue}, {17, 15, kBlue}, {18, 15, kRed}, {20, 20, kRed},
          {21, 20, kWhite}, {8, 15, kWhite}}},
        {"width 2 centred", {kRed, 2, TPenStyle::psSolid}, TBrushStyle::bsSolid,
         {{9, 9, kRed}, {10, 15, kRed}, {11, 15, kBlue}, {18, 15, kRed}, {19, 19, kRed}, {20, 20, kWhite},
          {8, 15, kWhite}}},
        {"width 3 inside the frame", {kRed, 3, TPenStyle::psInsideFrame}, TBrushStyle::bsSolid,
         {{9, 9, kWhite}, {10, 10, kRed}, {12, 15, kRed}, {13, 15, kBlue}, {16, 15, kBlue}, {17, 15, kRed},
          {19, 19, kRed}, {20, 20, kWhite}}},
        {"clear pen", {kRed, 1, TPenStyle::psClear}, TBrushStyle::bsSolid,
         {{10, 10, kBlue}, {19, 19, kBlue}, {20, 19, kWhite}, {9, 10, kWhite}}},
        {"clear brush", {kRed, 1, TPenStyle::psSolid}, TBrushStyle::bsClear,
         {{10, 10, kRed}, {11, 11, kWhite}, {18, 18, kWhite}, {19, 18, kRed}}},
    };
    for (const Case& c : cases) {
        // The brush style from one case would otherwise carry into the next, since MakeBlank only
        // resets the brush colour.
        MakeBlank(bitmap, 40, 30);
        canvas().Pen = c.pen;
        canvas().Brush.SetColor(kBlue);
        // The style is set after the colour because SetColor turns a clear brush solid, as the
        // next test shows. The other order would undo bsClear.
        canvas().Brush.SetStyle(c.brush);
        canvas().Rectangle(10, 10, 20, 20);
        for (const Expect& e : c.expected)
            EXPECT_EQ(bitmap.Pixel(e.x, e.y), e.colour) << c.name << " at (" << e.x << ", " << e.y << ")";
    }
}

TEST_F(Shapes, ClearBrushTakesAColourAndBecomesSolid) {
    TBrush brush;
    brush.SetStyle(TBrushStyle::bsClear);
    brush.SetColor(kRed);
    // The style read back is solid although bsClear was set: SetColor changed it.
    EXPECT_EQ(brush.Style(), TBrushStyle::bsSolid);
}

TEST_F(Shapes, EllipseStaysInsideItsBox) {
    // The last box is the whole picture, so the checks after the loop see that ellipse.
    for (TBounds box : {TBounds{3, 2, 13, 8}, TBounds{5, 5, 30, 26}, TBounds{10, 10, 11, 12}, TBounds{0, 0, 40, 30}}) {
        MakeBlank(bitmap, 40, 30);
        UsePen(kRed, 1);
        canvas().Brush.SetColor(kBlue);
        canvas().Ellipse(box.left, box.top, box.right, box.bottom);
        EXPECT_EQ(InkBounds(bitmap), box);
        // Symmetric about both middle lines of the box.
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                // Mirrors across the vertical middle line: in box 3..13, x = 3 pairs with 3 + 13 -
                // 1 - 3 = 12. The next line does the same for rows.
                ASSERT_EQ(bitmap.Pixel(x, y), bitmap.Pixel(box.left + box.right - 1 - x, y)) << x << "," << y;
                ASSERT_EQ(bitmap.Pixel(x, y), bitmap.Pixel(x, box.top + box.bottom - 1 - y)) << x << "," << y;
            }
    }
    // The 25 x 21 ellipse: outline at the ends of the middle row, brush inside, corners untouched.
    CheckPixels(bitmap, {{0, 15, kRed}, {39, 15, kRed}, {1, 15, kBlue}, {20, 0, kRed}, {20, 1, kBlue}, {0, 0, kWhite}},
                "whole picture");
}

TEST_F(Shapes, ThinEllipseOutlineHasNoGapsAndNoClumps) {
    UsePen(kRed, 1);
    // With a clear brush only the red outline is drawn, so every red pixel belongs to the curve.
    canvas().Brush.SetStyle(TBrushStyle::bsClear);
    // The two-pixel margin keeps the neighbour reads at x ± 1 and y ± 1 inside the 40 x 30
    // picture.
    canvas().Ellipse(2, 2, 37, 27);
    // Every outline pixel has exactly two outline pixels among its 8 neighbours
    // except where the curve turns a stair corner (then 3).
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            if (bitmap.Pixel(x, y) != kRed) continue;
            int neighbours = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) neighbours += (i || j) && bitmap.Pixel(x + i, y + j) == kRed;
            // Fewer than two outline neighbours would mean a break in the curve; more than three
            // would mean a clump.
            EXPECT_GE(neighbours, 2) << x << "," << y;
            EXPECT_LE(neighbours, 3) << x << "," << y;
        }
}

// A canvas reuses the rows of the last ellipse for the next one of the same size:
// each shape of a sequence must come out as it does alone on a fresh canvas.
TEST_F(Shapes, EllipsesInASequenceAsEachAlone) {
    struct Shape {
        TBounds box;
        int penWidth;  // 0: no pen
        bool wedge;
    };
    const Shape shapes[] = {
        {{2, 2, 8, 8}, 1, false},    {{12, 3, 18, 9}, 1, false},   // the same size elsewhere
        {{22, 2, 28, 8}, 3, false},  {{31, 1, 39, 9}, 1, false},   // one outline box, two pens
        {{42, 2, 48, 8}, 0, false},  {{52, 2, 59, 9}, 1, false},   // no pen; one row more
        {{62, 2, 68, 8}, 1, true},                                  // a wedge
        {{2, 20, 40, 58}, 2, false}, {{44, 20, 82, 58}, 2, true},  // a large one and its wedge
        {{90, -1500, 110, 1500}, 1, false},                         // taller than remembered
        {{72, 2, 78, 8}, 1, false},
    };
    auto draw = [](TCanvas& c, const Shape& s) {
        // A pen width of 0 is drawn as a clear pen of width 1, so only the brush shows.
        c.Pen = s.penWidth ? TPen{kRed, s.penWidth, TPenStyle::psSolid} : TPen{kRed, 1, TPenStyle::psClear};
        c.Brush.SetColor(kBlue);
        // The sweep runs between the rays from the centre to the box's top-right and top-left
        // corners.
        if (s.wedge) c.Pie(s.box.left, s.box.top, s.box.right, s.box.bottom, s.box.right, s.box.top, s.box.left, s.box.top);
        else c.Ellipse(s.box.left, s.box.top, s.box.right, s.box.bottom);
    };
    // 120 x 60 holds all the shapes side by side; the parts of the tall and the wide shapes
    // outside it are clipped.
    MakeBlank(bitmap, 120, 60);
    // All shapes go through one canvas, in order, so anything the canvas keeps between ellipses is
    // reused.
    for (const Shape& s : shapes) draw(canvas(), s);
    for (const Shape& s : shapes) {
        // Each shape is redrawn alone on a new bitmap, whose canvas has drawn nothing before.
        TBitmap alone;
        MakeBlank(alone, 120, 60);
        draw(alone.Canvas(), s);
        // Rows are clamped to [0, 60) because one box spans -1500..1500. Every box's columns
        // already lie within the 120-pixel width.
        for (int y = std::max(s.box.top, 0); y < std::min(s.box.bottom, 60); ++y)
            for (int x = s.box.left; x < s.box.right; ++x)
                ASSERT_EQ(bitmap.Pixel(x, y), alone.Pixel(x, y)) << s.box << " at " << x << "," << y;
    }
}

// A pen over a brush of the same colour covers exactly what the pen and a brush of
// another colour cover together: the pen's ring and the brush's inside meet without
// gap or overlap, however the shape is scaled, swept or clipped.
TEST_F(Shapes, PenOverItsOwnColourCoversWhatPenAndBrushCover) {
    struct Case {
        TBounds box;
        int penWidth;
        bool wedge;
        double scale;
    };
    // The boxes include a 3 x 3 one, scaled ones, and two that run off the picture.
    const Case cases[] = {
        {{2, 2, 8, 8}, 1, false, 1},     {{10, 3, 13, 6}, 1, false, 1},  {{20, 2, 40, 30}, 3, false, 1},
        {{42, 2, 70, 28}, 2, true, 1},   {{2, 30, 30, 58}, 1, true, 1.5}, {{34, 30, 60, 58}, 4, false, 2},
        {{-10, -10, 12, 12}, 1, false, 1}, {{64, 30, 90, 80}, 1, false, 1},  // clipped
    };
    for (const Case& c : cases) {
        // Both pictures get the same scale, pen and shape; only the brush colour differs.
        const auto draw = [&](TBitmap& b, TColor brush) {
            MakeBlank(b, 100, 60);
            TCanvas& canvas = b.Canvas();
            canvas.SetScale(c.scale);
            canvas.Pen = TPen{kRed, c.penWidth, TPenStyle::psSolid};
            canvas.Brush.SetColor(brush);
            if (c.wedge) canvas.Pie(c.box.left, c.box.top, c.box.right, c.box.bottom, c.box.right, c.box.top, c.box.left, c.box.bottom);
            else canvas.Ellipse(c.box.left, c.box.top, c.box.right, c.box.bottom);
        };
        TBitmap one, two;
        draw(one, kRed);
        draw(two, kBlue);
        for (int y = 0; y < one.Height(); ++y)
            for (int x = 0; x < one.Width(); ++x) {
                const TColor apart = two.Pixel(x, y);
                // Each pixel blue in `two` must be red in `one`, and every other pixel must match
                // exactly.
                ASSERT_EQ(one.Pixel(x, y), apart == kBlue ? kRed : apart) << c.box << " at " << x << "," << y;
            }
    }
}

// LineTo draws from the pen position up to, but not including, the end point, and leaves the pen
// at the end point.
TEST_F(Shapes, LineLeavesOutItsEndPixel) {
    struct Case {
        TPoint from, to, lastDrawn;
    };
    const Case cases[] = {
        {{1, 1}, {6, 1}, {5, 1}},   {{6, 2}, {1, 2}, {2, 2}},     {{3, 20}, {3, 10}, {3, 11}},
        {{0, 0}, {5, 5}, {4, 4}},   {{10, 5}, {20, 10}, {19, 10}}, {{30, 5}, {25, 25}, {26, 21}},
    };
    for (const Case& c : cases) {
        MakeBlank(bitmap, 40, 30);
        UsePen(kRed, 1);
        canvas().MoveTo(c.from.x, c.from.y);
        canvas().LineTo(c.to.x, c.to.y);
        EXPECT_EQ(canvas().PenPos(), c.to);
        EXPECT_EQ(bitmap.Pixel(c.from.x, c.from.y), kRed);
        EXPECT_EQ(bitmap.Pixel(c.lastDrawn.x, c.lastDrawn.y), kRed) << c.to.x << "," << c.to.y;
        EXPECT_EQ(bitmap.Pixel(c.to.x, c.to.y), kWhite) << c.to.x << "," << c.to.y;
        // Pixels drawn equal the steps along the longer axis: (10, 5) to (20, 10) gives max(10, 5)
        // = 10 red pixels.
        const int length = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
        EXPECT_EQ(CountColour(bitmap, kRed), length);
    }
}

// Each line runs from (0, 5) to (35, 5), so a 1-pixel pen leaves column 35 white. The wide dashed
// pen is drawn solid, and its round end covers column 35.
TEST_F(Shapes, PenPatterns) {
    struct Case {
        TPenStyle style;
        int width;
        const char* row;  // 36 pixels of the line from x = 0
    };
    const Case cases[] = {
        {TPenStyle::psSolid, 1, "###################################."},
        {TPenStyle::psDot, 1, "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#."},
        {TPenStyle::psDash, 1, "##################......###########."},
        {TPenStyle::psDashDot, 1, "#########......###......#########..."},
        {TPenStyle::psDashDotDot, 1, "#########...###...###...#########..."},
        {TPenStyle::psDash, 2, "####################################"},  // wide: solid, round end
        {TPenStyle::psClear, 1, "...................................."},
    };
    for (const Case& c : cases) {
        MakeBlank(bitmap, 40, 30);
        UsePen(kRed, c.width, c.style);
        canvas().MoveTo(0, 5);
        canvas().LineTo(35, 5);
        // The style is printed as its number.
        EXPECT_EQ(RowText(bitmap, 5, 0, 36, kRed), c.row) << int(c.style) << " width " << c.width;
    }
}

// A solid brush is the opaque background of a patterned line: it fills the gaps.
TEST_F(Shapes, PatternGapsTakeASolidBrush) {
    // Dash-dot on a 30-step line: 9 red, 6 gap, 3 red, 6 gap, then the next dash is cut at column
    // 29. With a solid blue brush the gaps show blue.
    UsePen(kRed, 1, TPenStyle::psDashDot);
    canvas().Brush.SetColor(kBlue);
    canvas().MoveTo(0, 5);
    canvas().LineTo(30, 5);
    EXPECT_EQ(RowText(bitmap, 5, 0, 31, kBlue), ".........######...######.......");
    // With a clear brush the gaps keep the white below. This row marks white as '#', so column 30,
    // the end point, shows '#'.
    canvas().Brush.SetStyle(TBrushStyle::bsClear);
    canvas().MoveTo(0, 6);
    canvas().LineTo(30, 6);
    EXPECT_EQ(RowText(bitmap, 6, 0, 31, kWhite), ".........######...######......#");
}

TEST_F(Shapes, DottedRectangleCarriesThePatternRoundTheCorners) {
    UsePen(kRed, 1, TPenStyle::psDot);
    canvas().Brush.SetStyle(TBrushStyle::bsClear);
    // Clockwise from (0, 0), the top row is steps 0 to 5, the right side 6 to 9, the bottom row 10
    // to 14 and the left side 15 to 17. Even steps are drawn. 18 is even, so the walk returns to
    // (0, 0) in step with the pattern.
    canvas().Rectangle(0, 0, 6, 5);  // outline of 18 pixels, walked clockwise
    EXPECT_EQ(RowText(bitmap, 0, 0, 6, kRed), "#.#.#.");
    EXPECT_EQ(RowText(bitmap, 4, 0, 6, kRed), "#.#.#.");
    EXPECT_EQ(RowText(bitmap, 2, 0, 6, kRed), "#....."); // (5, 2) is step 7
    // Top row 3, (5, 1) and (5, 3) 2, bottom row 3, and (0, 2) 1 make 9.
    EXPECT_EQ(CountColour(bitmap, kRed), 9);
}

TEST_F(Shapes, WideLinesAreCentred) {
    struct Case {
        int width;
        int firstRow, lastRow;  // rows covered in the middle of the line
    };
    // Even widths put their extra row above the line: width 2 covers rows 9 to 10, width 4 covers
    // 8 to 11.
    for (const Case& c : {Case{2, 9, 10}, Case{3, 9, 11}, Case{4, 8, 11}, Case{5, 8, 12}}) {
        MakeBlank(bitmap, 40, 30);
        UsePen(kRed, c.width);
        canvas().MoveTo(5, 10);
        canvas().LineTo(30, 10);
        EXPECT_EQ(bitmap.Pixel(15, c.firstRow - 1), kWhite) << c.width;
        EXPECT_EQ(bitmap.Pixel(15, c.firstRow), kRed) << c.width;
        EXPECT_EQ(bitmap.Pixel(15, c.lastRow), kRed) << c.width;
        EXPECT_EQ(bitmap.Pixel(15, c.lastRow + 1), kWhite) << c.width;
        // A 1-pixel line would leave (30, 10) white, as LineLeavesOutItsEndPixel shows.
        EXPECT_EQ(bitmap.Pixel(30, 10), kRed) << "round end reaches past the end point";
    }
}

// Wedges on the box (0, 0)-(21, 21), centre (10, 10), radius 10.
TEST_F(Shapes, PieWedgesRunCounterClockwise) {
    struct Case {
        const char* name;
        TPoint from, to;
        TBounds extent;
        std::vector<Expect> expected;
    };
    // The from and to points only set rays from the centre and need not lie on the circle, for
    // example (10, 30) and (25, 10).
    const Case cases[] = {
        {"right to top", {20, 10}, {10, 0}, {10, 0, 21, 11}, {{15, 5, kBlue}, {5, 5, kWhite}, {15, 15, kWhite}}},
        {"bottom to right", {10, 30}, {25, 10}, {10, 10, 21, 21}, {{15, 15, kBlue}, {15, 5, kWhite}, {5, 15, kWhite}}},
        {"top to bottom (left half)", {10, 0}, {10, 20}, {0, 0, 11, 21},
         {{5, 10, kBlue}, {15, 10, kWhite}, {10, 0, kRed}, {10, 20, kRed}}},
        {"three quarters", {20, 10}, {10, 20}, {0, 0, 21, 21},
         {{5, 5, kBlue}, {5, 15, kBlue}, {15, 5, kBlue}, {15, 15, kWhite}}},
    };
    for (const Case& c : cases) {
        MakeBlank(bitmap, 40, 30);
        UsePen(kRed, 1);
        canvas().Brush.SetColor(kBlue);
        canvas().Pie(0, 0, 21, 21, c.from.x, c.from.y, c.to.x, c.to.y);
        // "right to top" fills the upper-right quarter, columns 10 to 20 and rows 0 to 10, so the
        // bounds are [10, 21) x [0, 11).
        EXPECT_EQ(InkBounds(bitmap), c.extent) << c.name;
        for (const Expect& e : c.expected)
            EXPECT_EQ(bitmap.Pixel(e.x, e.y), e.colour) << c.name << " at (" << e.x << ", " << e.y << ")";
        EXPECT_EQ(bitmap.Pixel(10, 10), kRed) << c.name << ": the radii meet at the centre";
    }
    // Ends on one ray, as rounding gives a very small wedge: a radius, no disc.
    MakeBlank(bitmap, 40, 30);
    UsePen(kRed, 1);
    canvas().Brush.SetColor(kBlue);
    // (21, 10) and (20, 10) lie on the same ray to the right, so only the radius on row 10,
    // columns 10 to 20, is drawn.
    canvas().Pie(0, 0, 21, 21, 21, 10, 20, 10);
    EXPECT_EQ(CountColour(bitmap, kBlue), 0);
    EXPECT_EQ(RowText(bitmap, 10, 9, 22, kRed), ".###########.");
}

TEST_F(Shapes, PolygonFillAndOutline) {
    const TPoint square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    UsePen(kRed, 1, TPenStyle::psClear);
    canvas().Brush.SetColor(kBlue);
    canvas().Polygon(square);
    // With a clear pen the fill covers columns and rows 2 to 7, leaving out 8 as Rectangle does.
    EXPECT_EQ(InkBounds(bitmap), (TBounds{2, 2, 8, 8})) << "fill alone keeps the rectangle rule";

    MakeBlank(bitmap, 40, 30);
    const TPoint triangle[] = {{20, 2}, {30, 12}, {10, 12}};
    UsePen(kRed, 1);
    canvas().Brush.SetColor(kBlue);
    canvas().Polygon(triangle);
    // The outline draws the corner (30, 12), so the bounds reach 31 and 13.
    EXPECT_EQ(InkBounds(bitmap), (TBounds{10, 2, 31, 13})) << "the outline closes through every corner";
    CheckPixels(bitmap, {{20, 2, kRed}, {30, 12, kRed}, {10, 12, kRed}, {20, 8, kBlue}, {20, 13, kWhite}}, "triangle");
}

// Sizes and coordinates from a careless script: every call returns promptly and
// draws what falls on the picture.
TEST_F(Shapes, HugeAndOddGeometryIsClipped) {
    // Half of a 65535-pixel width far exceeds the 30 rows, so a line along row 15 covers every
    // pixel.
    UsePen(kRed, 65535);
    canvas().MoveTo(-1000000, 15);
    canvas().LineTo(1000000, 15);
    EXPECT_EQ(CountColour(bitmap, kRed), 40 * 30);

    MakeBlank(bitmap, 40, 30);
    UsePen(kRed, 1);
    canvas().MoveTo(INT_MIN, INT_MIN);
    canvas().LineTo(INT_MAX, INT_MAX);
    EXPECT_EQ(bitmap.Pixel(5, 5), kRed);
    EXPECT_EQ(bitmap.Pixel(6, 5), kWhite);
    // Every point of this line has x + y = 39, so it crosses 30 rows, (39, 0) to (10, 29), without
    // meeting the first diagonal: 30 + 30 = 60 red pixels.
    canvas().MoveTo(INT_MAX, 39 - INT_MAX);  // crosses the picture from (39, 0) to (10, 29)
    canvas().LineTo(39 - INT_MAX, INT_MAX);
    EXPECT_EQ(CountColour(bitmap, kRed), 60);
    EXPECT_EQ(bitmap.Pixel(10, 29), kRed);

    MakeBlank(bitmap, 40, 30);
    UsePen(kRed, 1, TPenStyle::psDot);
    // From INT_MIN to x = 0 is 2^31 steps, an even number, so the dot pattern is on at x = 0.
    canvas().MoveTo(INT_MIN, 20);  // an even number of steps before x = 0
    canvas().LineTo(INT_MAX, 20);
    EXPECT_EQ(RowText(bitmap, 20, 0, 40, kRed), "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.");

    MakeBlank(bitmap, 40, 30);
    // A ring this wide covers the whole ellipse, so no brush pixel is left.
    UsePen(kRed, INT_MAX);
    canvas().Brush.SetColor(kBlue);
    canvas().Ellipse(0, 0, 40, 30);
    EXPECT_EQ(CountColour(bitmap, kRed), 40 * 30) << "all outline";
    UsePen(kRed, 65535);
    canvas().Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(CountColour(bitmap, kBlue), 40 * 30) << "all inside, the frame is far off";

    MakeBlank(bitmap, 40, 30);
    UsePen(kRed, 1);
    // The brush is still black from MakeBlank, and the pen ring lies far off the picture, so every
    // pixel is black.
    canvas().Ellipse(-1000000000, -1000000000, 1000000000, 1000000000);
    EXPECT_EQ(CountColour(bitmap, kBlack), 40 * 30) << "inside of a huge disc";
    // The pie, the polygon and the empty rectangle below only have to return. The row checked
    // after them is drawn last, over whatever they left.
    canvas().Pie(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, 0, 0, INT_MIN);
    const TPoint far[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN + 7}, {INT_MAX - 3, INT_MAX}, {INT_MIN, INT_MAX}};
    canvas().Polygon(far);
    canvas().Rectangle(5, 5, 5, 9);  // empty box
    UsePen(kRed, -7);                // counts as 1
    canvas().MoveTo(0, 0);
    canvas().LineTo(3, 0);
    EXPECT_EQ(RowText(bitmap, 0, 0, 4, kRed), "###.");
}

// A bitmap with no columns but two billion rows holds no pixel: shapes on it must
// not walk its rows one by one.
TEST_F(Shapes, ShapesOnABitmapWithoutColumnsReturnAtOnce) {
    TBitmap tall;
    // The box spans INT_MAX rows with no columns. The test passes if every call returns and the
    // size stays as set.
    tall.SetSize(0, INT_MAX);
    TCanvas& c = tall.Canvas();
    c.Rectangle(0, 0, 10, INT_MAX);
    c.Ellipse(32, -64, INT_MAX, INT_MAX);
    c.Pie(0, 0, INT_MAX, INT_MAX, INT_MAX, 0, 0, INT_MAX);
    // Text output on the same bitmap must also return without walking its rows.
    c.TextOut(0, 0, u"text");
    EXPECT_EQ(tall.Width(), 0);
    EXPECT_EQ(tall.Height(), INT_MAX);
}

}  // namespace
}  // namespace pv
