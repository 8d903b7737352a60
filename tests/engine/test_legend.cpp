// Legends: entries, layout, anchors and image-map areas. Defaults: LegendX 320,
// LegendY 10, Square 8, Padding 5, an 11-pixel font, so the row step is 16 and
// three entries make a box 53 high. The picture background is grey so that the
// legend's white fill shows.
#include <string>

#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

class LegendTest : public ::testing::Test {
protected:
    // The grey background tells the white legend fill apart from the picture; labels and numbers
    // are off so no other text falls into the legend's cells.
    LegendTest() {
        pv.FBGColour = Grey;
        pv.FShowLabel = false;
        pv.FShowNumbers = false;
    }
    // Three entries of equal value named A, B and C in red, green and blue, listed top to bottom
    // in that order.
    void AddThree() {
        pv.AddData(u"A", 1, u"FF0000");
        pv.AddData(u"B", 1, u"00FF00");
        pv.AddData(u"C", 1, u"0000FF");
    }
    // Measured in the legend font on this platform, so expected columns follow the real glyph
    // widths.
    int Width(std::u16string_view text) const { return TextSize(pv.FLegendFont, text).cx; }
    // The widest name sets the box width for every entry.
    int WidestOfThree() const { return std::max({Width(u"A"), Width(u"B"), Width(u"C")}); }

    TPlotvane pv{kUS};
};

TEST_F(LegendTest, DefaultsPlaceTheFirstSquareAndTextAsWorkedOut) {
    AddThree();
    const TBitmap picture = Render(pv);
    // Padding left of the square, between square and text and after the text, plus the square
    // itself: widest + 3 * 5 + 8.
    const int right = 320 + WidestOfThree() + 23;  // W = widest + 3p + s
    // The frame takes the outermost row and column with the white fill inside; each square is 8
    // pixels from column 325 with a one-pixel black outline around its entry colour, and the next
    // square sits 16 rows further down.
    const TPixelCase cases[] = {
        {"frame top-left", 320, 10, Black},      {"left of the frame", 319, 10, Grey},
        {"above the frame", 320, 9, Grey},       {"frame bottom row (height 53)", 320, 62, Black},
        {"below the frame", 320, 63, Grey},      {"frame right column", right - 1, 30, Black},
        {"right of the frame", right, 30, Grey}, {"fill", 322, 30, White},
        {"square 1 top-left", 325, 16, Black},   {"square 1 bottom-right", 332, 23, Black},
        {"square 1 fill", 328, 20, Red},         {"left of square 1", 324, 20, White},
        {"right of square 1", 333, 20, White},   {"below square 1", 328, 24, White},
        {"square 2 top-left", 325, 32, Black},   {"square 2 fill", 328, 36, Green},
        {"square 3 top-left", 325, 48, Black},   {"square 3 fill", 328, 52, Blue},
    };
    ExpectPixels(picture, cases);
    // Text starts at column 338 = 325 + 8 + 5, two rows above its square's top.
    ExpectTextCell(picture, 338, 14, u"A", pv.FLegendFont, White);
    ExpectTextCell(picture, 338, 30, u"B", pv.FLegendFont, White);
}

TEST_F(LegendTest, LargeSquareSetsTheRowStep) {
    // The row step is the taller of square and font plus padding, so a 20-pixel square gives 25;
    // the box is 3 x 25 + 5 = 80 high, its last row 89.
    pv.FSquare = 20;  // larger than the font: row step 20 + 5
    AddThree();
    const TBitmap picture = Render(pv);
    // Reference row 10 + Round(30 / 2) = 25; squares 20 wide from column 325.
    const TPixelCase cases[] = {
        {"square 1 top-left", 325, 15, Black}, {"square 1 bottom-right", 344, 34, Black},
        {"square 1 fill", 335, 25, Red},       {"square 2 top-left", 325, 40, Black},
        {"square 2 fill", 335, 50, Green},     {"square 3 fill", 335, 75, Blue},
        {"frame bottom row (3 x 25 + 5)", 320, 89, Black}, {"below the frame", 320, 90, Grey},
    };
    ExpectPixels(picture, cases);
    // Text column 350 = 325 + 20 + 5.
    ExpectTextCell(picture, 350, 19, u"A", pv.FLegendFont, White);
}

// The box is moved left by none, half or all of its width and up by none, half or all of its
// height, by the alignment's column and row in the 3 x 3 order, so that point lands on (360, 150).
TEST_F(LegendTest, AlignmentNamesTheCornerOrEdgeAtLegendXY) {
    AddThree();
    pv.FLegendX = 360;
    pv.FLegendY = 150;
    const int w = WidestOfThree() + 23;
    const int ht = 53;
    // Integer halves: for a = 4, the centre, the box's top-left is (360 - w / 2, 150 - 26).
    const int dxs[] = {0, w / 2, w};
    const int dys[] = {0, ht / 2, ht};
    for (int a = 0; a < 9; ++a) {
        pv.FLegendAlign = TTextAlign(a);
        const TBitmap picture = Render(pv);
        const int left = 360 - dxs[a % 3];
        const int top = 150 - dys[a / 3];
        const TPixelCase cases[] = {
            {"frame top-left", left, top, Black},
            {"left of the frame", left - 1, top, Grey},
            {"above the frame", left, top - 1, Grey},
            {"frame bottom-right", left + w - 1, top + ht - 1, Black},
            {"beyond the bottom-right", left + w, top + ht, Grey},
        };
        // Traced per iteration so a failing pixel names its alignment.
        SCOPED_TRACE(::testing::Message() << "LegendAlign " << a);
        ExpectPixels(picture, cases);
    }
}

// In a row the box is one entry high, 11 + 2 * 5 = 21, and each entry takes square, padding, text
// and padding: the second square starts at 338 + wa + 5 = 343 + wa, its text 13 further at 356 +
// wa.
TEST_F(LegendTest, EntriesInARow) {
    pv.FLegendVertical = false;
    AddThree();
    const TBitmap picture = Render(pv);
    const int wa = Width(u"A");
    // Box 21 high; squares at the top (21 - 8) div 2 = 6 below LegendY.
    const TPixelCase cases[] = {
        {"frame bottom row", 320, 30, Black},           {"below the frame", 320, 31, Grey},
        {"square 1 top-left", 325, 16, Black},          {"square 1 fill", 328, 20, Red},
        {"square 2 top-left", 343 + wa, 16, Black},     {"square 2 fill", 346 + wa, 20, Green},
    };
    ExpectPixels(picture, cases);
    ExpectTextCell(picture, 338, 14, u"A", pv.FLegendFont, White);
    ExpectTextCell(picture, 356 + wa, 14, u"B", pv.FLegendFont, White);
}

// Inverting reverses the drawing order, but link entries still follow screen positions: the top
// entry, C, gets u0. Each entry gives two areas, its square first and then its text.
TEST_F(LegendTest, InvertedLegendListsBackwardsAndNumbersAreasByPosition) {
    pv.FLegendInvert = true;
    pv.FIMDataArea = false;
    pv.FIMLabel = false;
    AddThree();
    // Each URL doubles as its title, so the expected areas show which entry went where.
    for (const char16_t* url : {u"u0", u"u1", u"u2"}) pv.AddMapArea(url, url, u"");
    const TBitmap picture = Render(pv);
    const TPixelCase cases[] = {
        {"first square is C", 328, 20, Blue},
        {"second square is B", 328, 36, Green},
        {"third square is A", 328, 52, Red},
    };
    ExpectPixels(picture, cases);
    ExpectTextCell(picture, 338, 14, u"C", pv.FLegendFont, White);

    // The two spaces stand where the empty extra would go.
    const auto area = [](std::string coords, std::string url) {
        return "<area shape=\"rect\" coords=\"" + coords + "\" href=\"" + url + "\" title=\"" + url + "\"  alt=\"" +
               url + "\" />";
    };
    // A text area runs from column 338 to the text's right edge and ends 12 rows below its top.
    const auto text = [&](int top, std::u16string_view name) {
        return "338," + std::to_string(top) + "," + std::to_string(338 + Width(name)) + "," + std::to_string(top + 12);
    };
    const std::string expected = "<map name=\"map1\" id=\"map1\" >" + area("325,16,333,24", "u0") +
                                 area(text(14, u"C"), "u0") + area("325,32,333,40", "u1") +
                                 area(text(30, u"B"), "u1") + area("325,48,333,56", "u2") +
                                 area(text(46, u"A"), "u2") + "</map>";
    EXPECT_EQ(std::string(pv.FImageMapText.begin(), pv.FImageMapText.end()), expected);
}

// The same one-entry legend is drawn two ways on a prepared canvas; the map text is cleared before
// each call so only that legend's areas are searched.
TEST_F(LegendTest, TextAreaBottomInARowDiffersBetweenNamedAndLineLegends) {
    pv.FLegendVertical = false;
    pv.AddMapArea(u"u", u"t", u"");
    pv.AddPoint(1, 1, u"FF0000", u"A");
    pv.AddData(u"A", 1, u"FF0000");
    const int right = 338 + Width(u"A");
    // Returns the right and bottom coordinates that follow "338,14," in the first matching text
    // area, or an empty string when there is none.
    const auto bottomOf = [](const std::u16string& map16) {
        const std::string map(map16.begin(), map16.end());
        const std::string prefix = "coords=\"338,14,";
        const auto at = map.find(prefix);
        if (at == std::string::npos) return std::string();
        return map.substr(at + prefix.size(), map.find('"', at + prefix.size()) - at - prefix.size());
    };
    // The named legend ends the text area one font height below its top (14 + 11);
    // the line legend at the reference row plus half the font (20 + 6).
    PrepareCanvas(pv);
    pv.FImageMapText.clear();
    pv.DrawLegend(dgtPie);
    EXPECT_EQ(bottomOf(pv.FImageMapText), std::to_string(right) + ",25");
    pv.FImageMapText.clear();
    pv.DrawLineLegend();
    EXPECT_EQ(bottomOf(pv.FImageMapText), std::to_string(right) + ",26");
}

// Draws only the legend on a prepared canvas and checks each square's fill at column 328, rows 20,
// 36, 52 and on, then that the frame ends after exactly that many entries: height 16n + 5, last
// row 10 + 16n + 4.
TEST_F(LegendTest, EntryChoice) {
    struct Case {
        const char* what;
        void (*setup)(TPlotvane&);
        TGraphType type;  // whose census the bitmap gets
        void (*draw)(TPlotvane&);
        std::vector<TColor> squares;  // fills of the squares, top to bottom
    };
    const auto named = [](TPlotvane& p) { p.DrawLegend(dgtPie); };
    const auto bars = [](TPlotvane& p) { p.DrawLegend(dgtVBar); };
    const auto lines = [](TPlotvane& p) { p.DrawLineLegend(); };
    const auto stacked = [](TPlotvane& p) { p.DrawStackedLegend(); };
    const Case cases[] = {
        {"empty names hidden",
         [](TPlotvane& p) {
             // The green entry with an empty name is dropped, leaving red then blue.
             p.FLegendHideEmptyNames = true;
             p.AddData(u"A", 1, u"FF0000");
             p.AddData(u"", 1, u"00FF00");
             p.AddData(u"C", 1, u"0000FF");
         },
         dgtPie, named, {Red, Blue}},
        {"bar legend adds the trend line and one entry per line",
         [](TPlotvane& p) {
             // Entry order: data entries, then the named trend line in its own colour, then one
             // entry per line colour among the points.
             p.AddData(u"A", 1, u"FF0000");
             p.FShowTrendLine = true;
             p.FTrendLineName = u"Trend";
             p.FTrendLineColour = Magenta;
             p.FShowLinesWithBars = true;
             // Two green points and one blue point give only one green and one blue entry.
             p.AddPoint(1, 1, u"00FF00", u"G");
             p.AddPoint(1, 2, u"0000FF", u"B");
             p.AddPoint(2, 1, u"00FF00", u"G");
         },
         dgtVBar, bars, {Red, Magenta, Green, Blue}},
        {"trend line without a name gives no entry; a pie legend no line entries",
         [](TPlotvane& p) {
             // The trend line has no name here, and the pie legend takes no entries from the
             // points either.
             p.AddData(u"A", 1, u"FF0000");
             p.FShowTrendLine = true;
             p.FShowLinesWithBars = true;
             p.AddPoint(1, 1, u"00FF00", u"G");
         },
         dgtPie, named, {Red}},
        {"custom legend replaces everything",
         [](TPlotvane& p) {
             p.AddData(u"A", 1, u"FF0000");
             p.FShowLinesWithBars = true;
             p.AddPoint(1, 1, u"00FF00", u"G");
             // With the custom legend on, only its own entries are listed; data and line entries
             // are left out.
             p.FCustomLegend = true;
             p.AddCustomLegend(u"K", u"FFFF00");
         },
         dgtVBar, bars, {Yellow}},
        {"line legend: one entry per colour run, named by its first named point",
         [](TPlotvane& p) {
             // The red run's first point has no name, yet the run keeps its entry under the later
             // name R, so hiding empty names does not drop it.
             p.FLegendHideEmptyNames = true;
             p.AddPoint(1, 1, u"FF0000", u"");
             p.AddPoint(2, 1, u"FF0000", u"R");
             p.AddPoint(1, 2, u"0000FF", u"B");
         },
         dgtLine, lines, {Red, Blue}},
        {"stacked names x, y, x (and X) give x and y",
         [](TPlotvane& p) {
             // Only a name's first occurrence gives an entry, in that occurrence's colour: g2's x
             // merges with g1's x and, as only two entries appear, X merges too.
             p.AddStackedData(u"g1", u"x", 1, u"FF0000");
             p.AddStackedData(u"g1", u"y", 2, u"00FF00");
             p.AddStackedData(u"g2", u"x", 3, u"0000FF");
             p.AddStackedData(u"g2", u"X", 4, u"FFFF00");
         },
         dgtVStackedBar, stacked, {Red, Green}},
        {"stacked, inverted, empty names hidden",
         [](TPlotvane& p) {
             // Inverted order with the empty name removed: b, then a.
             p.FLegendInvert = true;
             p.FLegendHideEmptyNames = true;
             p.AddStackedData(u"g", u"a", 1, u"FF0000");
             p.AddStackedData(u"g", u"", 1, u"00FF00");
             p.AddStackedData(u"g", u"b", 1, u"0000FF");
         },
         dgtVStackedBar, stacked, {Blue, Red}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPlotvane engine(kUS);
        engine.FBGColour = Grey;
        c.setup(engine);
        // The graph type given here decides which colours the bitmap is prepared for before the
        // legend alone is drawn.
        PrepareCanvas(engine, c.type);
        c.draw(engine);
        const TBitmap& picture = *engine.FBitmap;
        const int n = int(c.squares.size());
        for (int k = 0; k < n; ++k) EXPECT_EQ(picture.Pixel(328, 20 + 16 * k), c.squares[std::size_t(k)]) << k;
        EXPECT_EQ(picture.Pixel(320, 10 + 16 * n + 4), Black) << "frame bottom row";
        EXPECT_EQ(picture.Pixel(320, 10 + 16 * n + 5), Grey) << "below the frame";
    }
}

// With the box switched off the frame is not drawn, but the fill and the squares' outlines stay;
// with the legend off none of it is drawn.
TEST_F(LegendTest, BoxAndVisibility) {
    AddThree();
    pv.FShowLegendBox = false;
    TBitmap picture = Render(pv);
    EXPECT_EQ(picture.Pixel(320, 10), White) << "no frame, still filled";
    EXPECT_EQ(picture.Pixel(325, 16), Black) << "squares keep their outline";
    pv.FShowLegend = false;
    picture = Render(pv);
    EXPECT_EQ(picture.Pixel(320, 10), Grey);
    EXPECT_EQ(picture.Pixel(328, 20), Grey);
}

}  // namespace
}  // namespace pv::test
