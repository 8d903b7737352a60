// Line graph pictures: the X axis, the series with its symbols and image-map
// circles, markers and line-graph texts, each step drawn on its own canvas.
// Default geometry: origin (50, 250), X axis 250 pixels long, Y axis 200.
#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

// Points with X 0 to 7 and the automatic X scale: top 8, graduation 2, so the
// ticks 2, 4, 6 and 8 stand 62.5 pixels apart (columns 112, 175, 238, 300).
void AddZeroToSeven(TPlotvane& pv) {
    // Y equals X, all in one colour under one name; the largest X, 7, leads to the automatic top 8
    // described above.
    for (int x = 0; x <= 7; ++x) pv.AddPoint(x, x, u"FF0000", u"L");
}

// An upright tick text centred on column x, 2 pixels below a tick of 4.
void ExpectTickText(const TBitmap& picture, int x, std::u16string_view text, const TFont& font) {
    // The cell is centred with RoundPixel on half the measured width and starts at row 256 = 250 +
    // 4 + 2.
    ExpectTextCell(picture, x - TPlotvane::RoundPixel(TextSize(font, text).cx / 2.0), 256, text, font, White);
}

// One point at serial 40000 (7/6/2009, in the middle) of an X axis from 39999 to
// 40001 with dates as tick texts.
void AddDateAxis(TPlotvane& pv) {
    // With graduation 1 the ticks fall on 39999, 40000 and 40001, 125 pixels apart, so the point's
    // serial sits at column 175.
    pv.AddPoint(40000, 1, u"FF0000", u"L");
    pv.FXOffset = 39999;
    pv.FXTop = 40001;
    pv.FXGrad = 1;
    // Upright texts so their cells can be compared with ExpectTextCell.
    pv.FXValuesVertical = false;
    pv.FUseXAxisDates = true;
    pv.FDateTimeFormat = dtDate;
}

TEST(LineXAxis, AutomaticScaleTicksAndUprightTexts) {
    TPlotvane pv(kUS);
    AddZeroToSeven(pv);
    pv.FXValuesVertical = false;
    PrepareCanvas(pv, dgtLine);
    pv.DrawLineXAxis();
    const TBitmap& picture = *pv.FBitmap;
    // Drawing the axis on its own, outside GetGraph, writes the automatic scale into FXTop and
    // FXGrad.
    EXPECT_EQ(pv.FXTop, 8);
    EXPECT_EQ(pv.FXGrad, 2);
    // 250 pixels over a top of 8 give 31.25 pixels a unit; the tick of 2 at 50 + 62.5 = 112.5
    // lands on 112 and the tick of 6 at 237.5 on 238, halves rounding to even.
    EXPECT_EQ(pv.XLinePX, 250.0 / 8);
    const TPixelCase cases[] = {
        {"axis start", 50, 250, Black},    {"axis end", 300, 250, Black},  {"past the end", 301, 250, White},
        {"tick 2", 112, 254, Black},       {"tick 4", 175, 254, Black},    {"tick 6 (187.5 to even)", 238, 254, Black},
        {"tick 8", 300, 254, Black},       {"tick ends at its length", 112, 255, White},
        {"no tick at 62.5 rounded up", 113, 254, White},
    };
    ExpectPixels(picture, cases);
    const int h = TPlotvane::FontHeight(pv.FLabelFont);
    for (const auto& [x, text] : {std::pair{50, u"0"}, {112, u"2"}, {175, u"4"}, {238, u"6"}, {300, u"8"}})
        ExpectTickText(picture, x, text, pv.FLabelFont);
    // TextBottom is the axis row plus the tick, the text's height and the two-pixel gap.
    EXPECT_EQ(pv.TextBottom, 250 + 4 + h + 2);
}

// Turned texts are the default here, so the text's width, not the font height, sets TextBottom.
TEST(LineXAxis, TurnedTextsEndTwoPixelsBelowTheTick) {
    TPlotvane pv(kUS);
    AddZeroToSeven(pv);
    PrepareCanvas(pv, dgtLine);
    pv.DrawLineXAxis();
    const int w = TextSize(pv.FLabelFont, u"8").cx;
    EXPECT_EQ(pv.TextBottom, 250 + 4 + w + 2);
    // The text of 8 reads upwards from row 256 + w, its cell centred on column 300.
    const TBounds ink = BoundsOf(*pv.FBitmap, Black, {290, 255, 310, 300});
    EXPECT_GE(ink.top, 256);
    EXPECT_LE(ink.bottom, 256 + w);
    EXPECT_GE(ink.left, 300 - 6);
    EXPECT_LE(ink.right, 300 + 6);
}

TEST(LineXAxis, OffsetRuleAndHiddenNumbers) {
    struct Case {
        const char* what;
        double top, grad, offset;
        bool numbers;
        double xLinePX, offsetAfter;
    };
    // Both rows use a top of 5 with graduation 1: 250 / 5 gives 50 pixels a unit and ticks at
    // columns 100 to 300.
    const Case cases[] = {
        // XTop 5 is not above XOffset 5: the offset becomes 0 and stays so.
        {"offset rule", 5, 1, 5, true, 50, 0},
        {"numbers off", 5, 1, 0, false, 50, 0},
    };
    for (const Case& c : cases) {
        TPlotvane pv(kUS);
        pv.AddPoint(1, 1, u"FF0000", u"L");
        pv.FXTop = c.top;
        pv.FXGrad = c.grad;
        pv.FXOffset = c.offset;
        pv.FShowNumbers = c.numbers;
        PrepareCanvas(pv, dgtLine);
        pv.DrawLineXAxis();
        EXPECT_EQ(pv.XLinePX, c.xLinePX) << c.what;
        EXPECT_EQ(pv.FXOffset, c.offsetAfter) << c.what;
        for (int x : {100, 150, 200, 250, 300}) EXPECT_EQ(pv.FBitmap->Pixel(x, 254), Black) << c.what << " tick " << x;
        // Ticks end at row 254, so any black from row 255 down can only come from tick texts.
        const int ink = CountOf(*pv.FBitmap, Black, {0, 255, 400, 300});
        if (c.numbers) {
            EXPECT_GT(ink, 0) << c.what;
        } else {
            EXPECT_EQ(ink, 0) << c.what << ": no texts";
            // With numbers off, TextBottom stays at the axis row.
            EXPECT_EQ(pv.TextBottom, 250) << c.what;
        }
    }
}

// No positive X value: the automatic top 1 is spread over the 100 negative pixels.
TEST(LineXAxis, NegativeOnlyValuesUseTheNegativePart) {
    TPlotvane pv(kUS);
    pv.FOriginX = 150;
    pv.FXAxisNegative = 100;
    pv.FXValuesVertical = false;
    pv.AddPoint(-3, 1, u"FF0000", u"L");
    PrepareCanvas(pv, dgtLine);
    pv.DrawLineXAxis();
    // A top of 1 over the 100 negative pixels gives 100 a unit; the axis then spans the full 250
    // pixels from column 50, the tick of -1 at the negative end and that of 1 at column 250.
    EXPECT_EQ(pv.XLinePX, 100);
    const TPixelCase cases[] = {
        {"axis from the negative end", 50, 250, Black}, {"not beyond", 49, 250, White},
        {"axis to the positive end", 300, 250, Black},  {"tick of -1", 50, 254, Black},
        {"tick of 1", 250, 254, Black},
    };
    ExpectPixels(*pv.FBitmap, cases);
    ExpectTickText(*pv.FBitmap, 50, u"-1", pv.FLabelFont);
}

TEST(LineXAxis, UserLabelsShowOnlyTheirTicks) {
    TPlotvane pv(kUS);
    pv.AddPoint(5, 1, u"FF0000", u"L");
    pv.FXTop = 5;
    pv.FXGrad = 1;
    pv.FXValuesVertical = false;
    // The user label replaces the number at its own value only; the other ticks get no text.
    pv.FUseXAxisLabels = true;
    pv.FShowSeparatorX = true;
    pv.AddXValue(3, u"three");
    PrepareCanvas(pv, dgtLine);
    pv.DrawLineXAxis();
    // Ticks every 50 pixels; only the tick of 3 (column 200) has a text.
    ExpectTickText(*pv.FBitmap, 200, u"three", pv.FLabelFont);
    // Columns 180 and 222 leave room for the text around column 200; outside that window, below
    // row 256, nothing may be inked.
    EXPECT_EQ(CountOf(*pv.FBitmap, Black, {0, 256, 180, 300}), 0);
    EXPECT_EQ(CountOf(*pv.FBitmap, Black, {222, 256, 400, 300}), 0);
}

TEST(LineXAxis, DatesAsTickTexts) {
    TPlotvane pv(kUS);
    AddDateAxis(pv);
    PrepareCanvas(pv, dgtLine);
    pv.DrawLineXAxis();
    // The first tick, at the offset 39999, stands on the origin column; the middle one on 175.
    ExpectTickText(*pv.FBitmap, 50, u"7/5/2009", pv.FLabelFont);
    ExpectTickText(*pv.FBitmap, 175, u"7/6/2009", pv.FLabelFont);
}

// With user labels on, the formatted date is converted back to a number, and the failure message
// quotes that text.
TEST(LineXAxis, DateTicksWithUserLabelsFailNamingTheText) {
    TPlotvane pv(kUS);
    AddDateAxis(pv);
    pv.FUseXAxisLabels = true;
    pv.FDateFormat = u"mmm d, yyyy";
    PrepareCanvas(pv, dgtLine);
    try {
        pv.DrawLineXAxis();
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'Jul 6, 2009' is not a valid floating point value.");
    }
}

// Nine symbols at (20, 20): the boxes exclude their right and bottom edge, the
// lines their end point, polygons are outlined through every corner.
TEST(PointSymbols, ShapesAndExtents) {
    // bounds is the expected box of red pixels as BoundsOf reports it; centre is the colour at
    // (20, 20), white where the symbol is hollow or absent.
    struct Case {
        TPointStyle style;
        Word size;
        TBounds bounds;
        TColor centre;
    };
    const Case cases[] = {
        {dgpsNone, 3, {0, 0, 0, 0}, White},
        {dgpsDot, 3, {17, 17, 23, 23}, Red},
        {dgpsCircle, 3, {17, 17, 23, 23}, White},
        {dgpsDCross, 2, {18, 18, 23, 23}, Red},
        {dgpsVCross, 2, {18, 18, 23, 23}, Red},
        {dgpsSquare, 2, {18, 18, 22, 22}, Red},
        {dgpsDiamond, 2, {19, 18, 22, 23}, Red},
        {dgpsTriangleU, 3, {17, 17, 24, 24}, Red},
        {dgpsTriangleD, 3, {17, 17, 24, 24}, Red},
    };
    for (const Case& c : cases) {
        TPlotvane pv(kUS);
        pv.FWidth = pv.FHeight = 40;
        pv.FGridColour = Red;  // in the palette
        // The pen is set to blue before drawing so the checks can tell whether DrawPoint puts it
        // back and leaves a solid brush.
        pv.FTrendLineColour = Blue;
        PrepareCanvas(pv, dgtLine);
        pv.FBitmap->Canvas().Pen.Color = Blue;
        pv.DrawPoint(20, 20, c.style, c.size, Red);
        const TBitmap& picture = *pv.FBitmap;
        const int style = int(c.style);
        // A symbol of no style draws nothing, so there is no box to compare and the count must be
        // zero.
        if (c.style == dgpsNone) {
            EXPECT_EQ(CountOf(picture, Red), 0);
        } else {
            EXPECT_EQ(BoundsOf(picture, Red), c.bounds) << "style " << style;
        }
        EXPECT_EQ(picture.Pixel(20, 20), c.centre) << "style " << style;
        EXPECT_EQ(pv.FBitmap->Canvas().Pen.Color, Blue) << "pen colour kept, style " << style;
        EXPECT_EQ(pv.FBitmap->Canvas().Brush.Style(), TBrushStyle::bsSolid) << "style " << style;
    }
}

// Size 2 puts the side corners one pixel from the centre and the top and bottom corners two.
TEST(PointSymbols, DiamondCornersOfSizeTwo) {
    TPlotvane pv(kUS);
    pv.FWidth = pv.FHeight = 40;
    pv.FGridColour = Red;  // in the palette
    PrepareCanvas(pv, dgtLine);
    pv.DrawPoint(20, 20, dgpsDiamond, 2, Red);
    const TPixelCase cases[] = {
        {"left corner", 19, 20, Red}, {"right corner", 21, 20, Red}, {"top corner", 20, 18, Red},
        {"bottom corner", 20, 22, Red}, {"beyond left", 18, 20, White}, {"beyond top", 20, 17, White},
    };
    ExpectPixels(*pv.FBitmap, cases);
}

// The series on a scale of 10 pixels per unit both ways.
class LineSeriesTest : public ::testing::Test {
protected:
    // Sets the scale directly instead of drawing the X axis, so the point (x, y) lands at (50 +
    // 10x, 250 - 10y); returns a copy of the picture.
    TBitmap Draw() {
        PrepareCanvas(pv, dgtLine);
        pv.XLinePX = pv.YLinePX = 10;
        pv.DrawLineSeries();
        return *pv.FBitmap;
    }
    TPlotvane pv{kUS};
};

// Colours are matched without regard to case, so ff0000 joins the FF0000 line; the blue point has
// no partner of its colour and draws no line.
TEST_F(LineSeriesTest, SmallLettersJoinTheLineOfTheirColour) {
    pv.AddPoint(1, 5, u"FF0000", u"red");
    pv.AddPoint(3, 10, u"0000FF", u"blue");
    pv.AddPoint(5, 5, u"ff0000", u"red");
    const TBitmap picture = Draw();
    // The red line runs from (1, 5) at (60, 200) to (5, 5) at (100, 200), its last pixel left out.
    const TPixelCase cases[] = {
        {"red line from (60, 200)", 60, 200, Red}, {"red line middle", 80, 200, Red},
        {"red end point excluded", 100, 200, White}, {"lone blue point draws no line", 80, 150, White},
    };
    ExpectPixels(picture, cases);
    // With the default point settings the lone blue point leaves no blue pixel at all.
    EXPECT_EQ(CountOf(picture, Blue), 0);
}

// Points are joined 3, 1, 2 as entered, not sorted by X, and no closing segment returns to the
// first.
TEST_F(LineSeriesTest, PointsAreJoinedInTheOrderOfEntry) {
    pv.AddPoint(3, 0, u"FF0000", u"L");
    pv.AddPoint(1, 2, u"FF0000", u"L");
    pv.AddPoint(2, 0, u"FF0000", u"L");
    const TBitmap picture = Draw();
    const TPixelCase cases[] = {
        {"3 to 1 passes (2, 1)", 70, 240, Red},
        {"1 to 2 passes (1.5, 1)", 65, 240, Red},
        {"no segment from 2 to 3 at Y 0", 75, 250, White},
    };
    ExpectPixels(picture, cases);
}

// Square symbols are drawn after the lines; the 3-pixel pen reaches row 231, one below the blue
// line's row 230, and the pen width is set back to 1 afterwards.
TEST_F(LineSeriesTest, SymbolsOverAllLinesAndCirclesWithoutLines) {
    pv.AddPoint(2, 2, u"FF0000", u"a");
    pv.AddPoint(6, 2, u"0000FF", u"b");
    pv.AddPoint(10, 2, u"0000FF", u"b");
    pv.FPointStyle = dgpsSquare;
    pv.FLineWidth = 3;
    const TBitmap picture = Draw();
    EXPECT_EQ(picture.Pixel(70, 229), Red) << "red square at (70, 230) over the blue line";
    EXPECT_EQ(picture.Pixel(120, 231), Blue) << "blue line 3 pixels wide";
    EXPECT_EQ(pv.FBitmap->Canvas().Pen.Width, 1);
}

// With lines off and the default style nothing is drawn, yet linked points still get circles; the
// radius, 6, is twice the point size of 3.
TEST_F(LineSeriesTest, ImageMapCirclesEvenWithNothingDrawn) {
    pv.FShowLine = false;
    pv.FPointSize = 3;
    pv.AddPoint(1, 1, u"FF0000", u"a");
    pv.AddPoint(2, 1, u"00FF00", u"b");
    pv.AddPoint(3, 2, u"FF0000", u"a");
    pv.AddMapArea(u"p0", u"t0", u"");
    pv.AddMapArea(u"p1", u"t1", u"x=1");
    const TBitmap picture = Draw();
    EXPECT_EQ(CountOf(picture, Red) + CountOf(picture, Green), 0);
    // List order is red, red, green: the second red point takes link entry 1.
    EXPECT_EQ(pv.FImageMapText,
              u"<area shape=\"circle\" coords=\"60,240,6\" href=\"p0\" title=\"t0\"  alt=\"t0\" />"
              u"<area shape=\"circle\" coords=\"80,230,6\" href=\"p1\" title=\"t1\" x=1 alt=\"t1\" />");
}

// The read-back fields and pixels-per-unit copy the scale actually used, and GraphX and GraphY
// invert the mapping: (75 - 50) / 10 = 2.5 and (250 - 230) / 10 = 2.
TEST_F(LineSeriesTest, ReadBackFieldsTakeTheScale) {
    pv.AddPoint(1, 1, u"FF0000", u"a");
    pv.FXTop = 8;
    pv.FXGrad = 2;
    pv.FYTop = 40;
    pv.FYGrad = 10;
    Draw();
    EXPECT_EQ(pv.FXPixelsPerUnit, 10);
    EXPECT_EQ(pv.FYPixelsPerUnit, 10);
    EXPECT_EQ(pv.FReadXTop, 8);
    EXPECT_EQ(pv.FReadXGrad, 2);
    EXPECT_EQ(pv.FReadYTop, 40);
    EXPECT_EQ(pv.FReadYGrad, 10);
    // 10 pixels a unit from the origin (50, 250).
    EXPECT_EQ(pv.GraphX(50), 0);
    EXPECT_EQ(pv.GraphX(75), 2.5);
    EXPECT_EQ(pv.GraphY(230), 2);
}

// Before any line graph GraphX and GraphY give 0 for every input and PixelColour gives all ones;
// after a pie rendering it reads the picture, whose centre lies in the one red wedge, and still
// gives all ones off the picture.
TEST(CoordinateQueries, NothingBeforeALineGraph) {
    TPlotvane pv(kUS);
    for (Integer x : {0, 50, -7, 1 << 30}) {
        EXPECT_EQ(pv.GraphX(x), 0);
        EXPECT_EQ(pv.GraphY(x), 0);
    }
    EXPECT_EQ(pv.PixelColour(0, 0), 0xFFFFFFFFu);
    pv.AddData(u"A", 1, u"FF0000");
    Render(pv);
    EXPECT_EQ(pv.PixelColour(175, 150), Red);
    EXPECT_EQ(pv.PixelColour(-1, 0), 0xFFFFFFFFu);
}

// The square of size 2 at (2, 3) lands at (70, 220) and spans 68 to 72 both ways; a marker of no
// style draws nothing, and the far-off marker must not stop the drawing.
TEST(Markers, DrawnAtTheirValuesInTheirOwnStyle) {
    TPlotvane pv(kUS);
    pv.AddMarker(2, 3, dgpsSquare, 2, u"FF0000");
    pv.AddMarker(4, 3, dgpsNone, 5, u"00FF00");
    pv.AddMarker(1e9, -1e9, dgpsDot, 65535, u"0000FF");  // far outside: no crash
    PrepareCanvas(pv, dgtLine);
    pv.XLinePX = pv.YLinePX = 10;
    pv.DrawMarkers();
    const TBitmap& picture = *pv.FBitmap;
    EXPECT_EQ(BoundsOf(picture, Red), (TBounds{68, 218, 72, 222}));
    EXPECT_EQ(CountOf(picture, Green), 0);
}

// Line-graph texts on a scale of 10 pixels a unit; the font and metrics are the
// canvas's own, so the expected boxes follow the tables of offsets.
class LineTextTest : public ::testing::Test {
protected:
    // Opaque texts and distinct border and leader colours let BoundsOf and the pixel checks pick
    // out each part.
    void SetUp() override {
        pv.FLineGraphTextTransparent = false;
        pv.FLineGraphBorderColor = Blue;
        pv.FLineGraphLeaderColor = Red;
    }
    const TBitmap& Draw() {
        PrepareCanvas(pv, dgtLine);
        pv.XLinePX = pv.YLinePX = 10;
        pv.DrawLineGraphTexts();
        return *pv.FBitmap;
    }
    // Measured on a scratch bitmap in the same font, so expectations use the metrics the canvas
    // draws with.
    TTextMetric Metrics() {
        TBitmap scratch;
        scratch.Canvas().Font = pv.FLineGraphFont;
        return scratch.Canvas().TextMetrics();
    }
    TPlotvane pv{kUS};
};

// The point (0, 0) is the origin (50, 250); the text sits 10 right and 10 up at (60, 240), and the
// red leader joins the two, leaving out its last pixel.
TEST_F(LineTextTest, LeaderFromTheDataPointToTheOffsetText) {
    pv.FLineGraphTextLeader = true;
    pv.FLineGraphTextXOffset = 10;
    pv.FLineGraphTextYOffset = 10;
    pv.AddLineGraphText(u"T", 0, 0, 0);
    const TBitmap& picture = Draw();
    const TPixelCase cases[] = {
        {"leader starts at the origin", 50, 250, Red}, {"leader middle", 55, 245, Red},
        {"leader before its end", 59, 241, Red},        {"end point excluded", 60, 240, White},
    };
    ExpectPixels(picture, cases);
    ExpectTextCell(picture, 60, 240, u"T", pv.FLineGraphFont, White);
}

TEST_F(LineTextTest, BorderBoxesOfTheNineAlignmentsLyingFlat) {
    const std::u16string text = u"Wide\nA";
    const TTextMetric m = Metrics();
    // The block is as wide as its widest line and two line heights tall.
    const TSize block{TextSize(pv.FLineGraphFont, u"Wide").cx, 2 * m.Height};
    const int w = block.cx, h = block.cy, c = TPlotvane::RoundPixel(w / 2.0);
    // The border starts 2 columns left of the block and ends 1 right of it; left, centre and right
    // alignment shift the block left by 0, c or w.
    const int lefts[] = {-2, -2 - c, -2 - w}, rights[] = {w + 1, c + 1, 1};
    // The anchor row lies 0, one ascent or one line height below the block's top for the top,
    // middle and bottom alignments.
    const int tops[] = {0, m.Ascent, m.Height};
    for (int a = 0; a < 9; ++a) {
        TPlotvane& p = pv;
        p.LineGraphTextList.clear();
        p.FLineGraphTextBorder = true;
        p.FLineGraphTextAlign = TTextAlign(a);
        p.AddLineGraphText(text, 10, 10, 0);  // P = (150, 150)
        const TBitmap& picture = Draw();
        // For a = 0, top-left, the box runs from (148, 150) to (151 + w, 151 + h).
        const int l = lefts[a % 3], r = rights[a % 3], t = tops[a / 3], b = h - t + 1;
        EXPECT_EQ(BoundsOf(picture, Blue), (TBounds{150 + l, 150 - t, 150 + r, 150 + b})) << "alignment " << a;
    }
}

// At 90 degrees width and height trade places: the box rises w + 1 above the point and reaches a
// line height plus 1 to its right; at 45 degrees no border is drawn.
TEST_F(LineTextTest, BorderBoxOfAnUprightTextAndNoneAtOtherAngles) {
    pv.FLineGraphTextBorder = true;
    pv.FLineGraphTextAlign = dgtaTopLeft;
    pv.AddLineGraphText(u"Up", 10, 10, 90);
    const TTextMetric m = Metrics();
    const int w = TextSize(pv.FLineGraphFont, u"Up").cx;
    EXPECT_EQ(BoundsOf(Draw(), Blue), (TBounds{150, 150 - w - 1, 150 + m.Height + 1, 150 + 2}));

    pv.LineGraphTextList.clear();
    pv.AddLineGraphText(u"Up", 10, 10, 45);
    EXPECT_EQ(CountOf(Draw(), Blue), 0);
}

// Lying flat, the text splits at the line break into lines one line height apart; turned, it is
// drawn whole in a font turned by the same angle, 300 tenths of a degree.
TEST_F(LineTextTest, TwoLinesLyingFlatOneLineWhenTurned) {
    pv.AddLineGraphText(u"One\nTwo", 10, 10, 0);
    const TTextMetric m = Metrics();
    const TBitmap& flat = Draw();
    ExpectTextCell(flat, 150, 150, u"One", pv.FLineGraphFont, White);
    ExpectTextCell(flat, 150, 150 + m.Height, u"Two", pv.FLineGraphFont, White);

    pv.LineGraphTextList.clear();
    pv.AddLineGraphText(u"One\nTwo", 10, 10, 30);
    const TBitmap& turned = Draw();
    TFont font = pv.FLineGraphFont;
    font.Escapement = 300;
    ExpectTextInk(turned, 150, 150, u"One\nTwo", font);
}

// Whole line graphs through GetGraph.
TEST(LineGraph, PlotAreaOfTheDefaultGeometry) {
    TPlotvane pv(kUS);
    pv.FPlotAreaColor = Grey;
    pv.FShowLegend = false;
    AddZeroToSeven(pv);
    const TBitmap picture = Render(pv, dgtLine);
    const TPixelCase cases[] = {
        {"top row", 100, 50, Grey},         {"above", 100, 49, White},      {"right column", 300, 100, Grey},
        {"right of it", 301, 100, White},   {"bottom row is the X axis", 100, 250, Black},
        {"above the axis", 299, 249, Grey}, {"Y axis at the left column", 50, 100, Black},
        {"below the axis", 100, 251, White},
    };
    ExpectPixels(picture, cases);
    // Y axis 0 to 8 over 200 pixels, X 0 to 8 over 250: the point (4, 4) at (175, 150).
    EXPECT_EQ(picture.Pixel(175, 150), Red);
}

// An automatic scale serves the rendering only: FXTop, FXGrad and FYTop keep the script's 0 while
// the read-back fields and pixels-per-unit show the scale used.
TEST(LineGraph, AutomaticScaleLivesOnlyInTheReadBacks) {
    TPlotvane pv(kUS);
    AddZeroToSeven(pv);
    pv.AddData(u"A", 3, u"00FF00");
    pv.AddData(u"B", 5, u"0000FF");
    Render(pv, dgtVBar);
    // The bar chart's read-backs are saved to check that a line rendering leaves them alone.
    const Integer bars[] = {pv.FFirstBarPos, pv.FLastBarPos, pv.FReadBarGap, pv.FReadBarWidth};
    Render(pv, dgtLine);
    EXPECT_EQ(pv.FXTop, 0);
    EXPECT_EQ(pv.FXGrad, 0);
    EXPECT_EQ(pv.FYTop, 0);
    EXPECT_EQ(pv.FReadXTop, 8);
    EXPECT_EQ(pv.FReadXGrad, 2);
    EXPECT_EQ(pv.FReadYTop, 8);
    EXPECT_EQ(pv.FXPixelsPerUnit, 250 / pv.FReadXTop);
    EXPECT_EQ(pv.FYPixelsPerUnit, 200 / pv.FReadYTop);
    EXPECT_EQ(pv.GraphX(50), pv.FXOffset);
    EXPECT_EQ(pv.GraphY(250), pv.FYOffset);
    EXPECT_EQ(pv.GraphX(300), 8);
    // GraphX keeps the last line graph's scale across a bar rendering.
    Render(pv, dgtVBar);
    EXPECT_EQ(pv.GraphX(300), 8) << "still the scale of the last line graph";
    Render(pv, dgtLine);
    EXPECT_GT(bars[3], 0);
    const Integer kept[] = {pv.FFirstBarPos, pv.FLastBarPos, pv.FReadBarGap, pv.FReadBarWidth};
    EXPECT_TRUE(std::equal(std::begin(bars), std::end(bars), kept)) << "the bar chart's read-backs stay";

    // A top not above its offset resets the offset to 0; that change stays after the rendering
    // while FXTop keeps 5.
    pv.FXTop = 5;
    pv.FXOffset = 5;
    Render(pv, dgtLine);
    EXPECT_EQ(pv.FXOffset, 0) << "offset rule, kept after the render";
    EXPECT_EQ(pv.FXTop, 5);
}

// A render that fails half-way puts the script's scale back all the same: an
// automatic top must not turn into a fixed one for the next render.
TEST(LineGraph, FailedRenderKeepsTheScriptsScale) {
    // Dates with user labels fail with EConvertError as above; the output pointer stays null and
    // every scale field is back at 0.
    TPlotvane pv(kUS);
    AddZeroToSeven(pv);
    pv.FUseXAxisDates = true;
    pv.FUseXAxisLabels = true;
    std::unique_ptr<TBitmap> bitmap;
    EXPECT_THROW(pv.GetGraph(bitmap, dgtLine), EConvertError);
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(pv.FXTop, 0);
    EXPECT_EQ(pv.FXGrad, 0);
    EXPECT_EQ(pv.FYTop, 0);
    EXPECT_EQ(pv.FYGrad, 0);
}

// Circles are listed colour by colour, both red points first; top 2 on both axes puts (1, 1) at
// (175, 150) and (2, 2) at (300, 50). The empty URL drops href, and the blue point, third, has no
// entry.
TEST(LineGraph, ImageMapHasACircleForEachLinkedPoint) {
    TPlotvane pv(kUS);
    pv.FIMLegend = false;
    pv.AddPoint(1, 1, u"FF0000", u"a");
    pv.AddPoint(2, 2, u"FF0000", u"a");
    pv.AddPoint(2, 1, u"0000FF", u"b");
    pv.AddMapArea(u"one.htm", u"One", u"");
    pv.AddMapArea(u"", u"Two", u"");
    Render(pv, dgtLine);
    // Top 2 on both axes: 125 pixels a unit across, 100 up.
    EXPECT_EQ(pv.FImageMapText,
              u"<map name=\"map1\" id=\"map1\" >"
              u"<area shape=\"circle\" coords=\"175,150,4\" href=\"one.htm\" title=\"One\"  alt=\"One\" />"
              u"<area shape=\"circle\" coords=\"300,50,4\" title=\"Two\"  alt=\"Two\" /></map>");
}

// Whatever a script sets, a line graph ends with a picture or a clear error.
TEST(LineGraph, HostileInputGivesAPictureOrAClearError) {
    // Each setup changes one thing on top of a small valid graph with a link entry; any exception
    // other than EConvertError with the date message fails the test.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(TPlotvane&)> setup;
    };
    const Case cases[] = {
        {"odd coordinates",
         [&](TPlotvane& p) {
             for (double v : {nan, inf, -inf, 1e308, -1e308, 1e-308}) p.AddPoint(v, -v, u"00FF00", u"x");
         }},
        {"top below the offset", [](TPlotvane& p) { p.FXTop = 2; p.FXOffset = 1e6; p.FYTop = -3; p.FYOffset = 4; }},
        {"negative graduations", [](TPlotvane& p) { p.FXTop = 10; p.FXGrad = -1; p.FYTop = 10; p.FYGrad = -2; }},
        {"sliver graduations", [](TPlotvane& p) { p.FXTop = 1e300; p.FXGrad = 1e-300; p.FYTop = 1e300; p.FYGrad = 1e-300; p.FXAxisNegative = 100; }},
        // Ticks of the smallest graduation all round to the origin (found by fuzzing).
        {"denormal graduation", [](TPlotvane& p) { p.FXTop = 1; p.FXGrad = std::numeric_limits<double>::denorm_min(); }},
        {"infinite scale", [&](TPlotvane& p) { p.FXTop = inf; p.FXGrad = 1; p.FYTop = nan; p.FXOffset = -inf; }},
        {"axes longer than the picture", [](TPlotvane& p) { p.FMaxX = p.FMaxY = p.FXAxisNegative = p.FYAxisNegative = 65535; p.FOriginX = p.FOriginY = 65535; }},
        {"negative parts longer than the axes", [](TPlotvane& p) { p.FXAxisNegative = 300; p.FYAxisNegative = 300; }},
        {"largest symbols and pens",
         [](TPlotvane& p) {
             p.FPointStyle = dgpsTriangleD;
             p.FPointSize = 65535;
             p.FLineWidth = 65535;
             p.AddMarker(1, 1, dgpsDiamond, 65535, u"0000FF");
         }},
        {"texts at any angle",
         [&](TPlotvane& p) {
             p.FLineGraphTextBorder = p.FLineGraphTextLeader = true;
             for (float a : {0.5f, 90.9f, -90.0f, 720.0f, 1e30f, float(nan), float(inf)})
                 p.AddLineGraphText(u"Text\nmore", 3, 3, a);
             p.FLineGraphTextXOffset = std::numeric_limits<Integer>::min();
             p.FLineGraphTextYOffset = std::numeric_limits<Integer>::max();
         }},
        {"far outside",
         [](TPlotvane& p) {
             p.AddMarker(1e300, -1e300, dgpsCircle, 3, u"0000FF");
             p.AddLineGraphText(u"far", 3e38f, -3e38f, 0);
             p.AddExtraLine(-2000000000, 5, 2000000000, 7, 5, TPenStyle::psDash, Red);
         }},
        {"dates out of the calendar", [](TPlotvane& p) { p.FUseXAxisDates = true; p.FXOffset = -1e9; }},
        {"100,000 points on one X",
         [](TPlotvane& p) {
             // Many points on one X in two alternating colours, so the drawing and map output run
             // through long lists.
             for (int i = 0; i < 100000; ++i) p.AddPoint(2, i % 1000, i % 2 ? u"0000FF" : u"00FF00", u"y");
         }},
        {"tiny label font", [](TPlotvane& p) { p.FLabelFont.Size = 0; }},
    };
    for (const Case& c : cases) {
        TPlotvane pv(kUS);
        pv.AddPoint(1, 2, u"FF0000", u"a");
        pv.AddPoint(3, 1, u"FF0000", u"a");
        pv.AddMapArea(u"u", u"t", u"");
        c.setup(pv);
        try {
            std::unique_ptr<TBitmap> bitmap;
            pv.GetGraph(bitmap, dgtLine);
            // A picture must come back at the configured width.
            EXPECT_EQ(bitmap->Width(), pv.FWidth) << c.what;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Invalid date value.") << c.what;
        }
    }
}

}  // namespace
}  // namespace pv::test
