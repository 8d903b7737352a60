// Bar charts, vertical and horizontal, read back from the picture. Default plot:
// origin (50, 250), 250 wide and 200 high; an 11-pixel label font. The legend is
// off unless a test needs it.
#include <limits>
#include <string>
#include <vector>

#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

int Width(std::u16string_view text) { return TextSize(TFont{}, text).cx; }

TFont Turned() {
    TFont font;
    font.Escapement = 900;
    return font;
}

class BarTest : public ::testing::Test {
protected:
    BarTest() { pv.FShowLegend = false; }
    void Bars(std::initializer_list<double> values, std::u16string_view colour = u"FF0000") {
        char16_t name = u'A';
        for (double v : values) pv.AddData(std::u16string(1, name++), v, colour);
    }

    TPlotvane pv{kUS};
};

TEST_F(BarTest, FourBarsOnTheDefaultPlot) {
    Bars({10, 20, 30, 40});
    const TBitmap picture = Render(pv, dgtVBar);
    // W 32, G 31, S 29: bars start at 64 and 127; top 40 on 200 pixels, 5 a unit.
    const TPixelCase cases[] = {
        {"plot left of bar 1", 63, 230, White}, {"bar 1 left edge", 64, 230, Black},
        {"bar 1 inside", 80, 230, Red},         {"bar 1 right edge", 95, 230, Black},
        {"gap", 96, 230, White},                {"bar 1 top", 80, 200, Black},
        {"above bar 1", 80, 199, White},        {"bar 1 on the baseline", 80, 250, Black},
        {"bar 2 left edge", 127, 230, Black},   {"left of bar 2", 126, 230, White},
        {"bar 2 right edge", 158, 230, Black},  {"bar 2 top", 140, 150, Black},
        {"bar 4 top", 270, 50, Black},
    };
    ExpectPixels(picture, cases);
    ExpectTextCell(picture, 80 - TPlotvane::RoundPixel(Width(u"A") / 2.0), 253, u"A", TFont{}, White);

    EXPECT_EQ(pv.FReadBarWidth, 32);
    EXPECT_EQ(pv.FReadBarGap, 31);
    EXPECT_EQ(pv.FFirstBarPos, 80);
    EXPECT_EQ(pv.FLastBarPos, 80 + 3 * 63);
    EXPECT_EQ(pv.FXPixelsPerUnit, 63);
    EXPECT_EQ(pv.FYPixelsPerUnit, 5);
    EXPECT_EQ(pv.FReadYTop, 40);
    EXPECT_EQ(pv.FReadYGrad, 10);
    // The automatic choices show only in the read-back fields.
    EXPECT_EQ(pv.FBarWidth, 0);
    EXPECT_EQ(pv.FBarGap, 0);
    EXPECT_EQ(pv.FYTop, 0);
    EXPECT_EQ(pv.FYGrad, 0);
    EXPECT_EQ(pv.TextBottom, 250 + 11 + 3);
}

TEST_F(BarTest, FourBarsHorizontal) {
    Bars({10, 20, 30, 40});
    const TBitmap picture = Render(pv, dgtHBar);
    // W = G = 31, S 33: bar 1 between rows 250 - 16 and 250 - 47; 5 pixels a unit.
    const TPixelCase cases[] = {
        {"bar 1 lower edge", 75, 233, Black},  {"below bar 1", 75, 234, White},
        {"bar 1 upper edge", 75, 203, Black},  {"above bar 1", 75, 202, White},
        {"bar 1 inside", 75, 220, Red},        {"bar 1 end", 100, 220, Black},
        {"past bar 1", 101, 220, White},       {"bar 1 on the axis", 50, 220, Black},
        {"bar 2 lower edge", 75, 171, Black},  {"gap", 75, 180, White},
    };
    ExpectPixels(picture, cases);
    const int h = TextSize(TFont{}, u"A").cy;
    ExpectTextCell(picture, 50 - Width(u"A") - 3, 250 - TPlotvane::RoundPixel(16 + 15.5 + h / 2.0), u"A", TFont{},
                   White);
    EXPECT_EQ(pv.FFirstBarPos, 250 - 16 - 16);
    EXPECT_EQ(pv.FLastBarPos, 218 - 3 * 62);
    EXPECT_EQ(pv.FYPixelsPerUnit, 62);
    EXPECT_EQ(pv.FXPixelsPerUnit, 5);
    EXPECT_EQ(pv.TextLeft, 50 - std::max({Width(u"A"), Width(u"B"), Width(u"C"), Width(u"D")}) - 3);
}

TEST_F(BarTest, GivenWidthGetsTheGapFromTheRest) {
    pv.FBarWidth = 20;
    Bars({1, 1, 1, 1, 1});
    const TBitmap picture = Render(pv, dgtVBar);
    // G = (250 - 100) / 5 = 30, S = 30: bars at 65 and 115.
    const TPixelCase cases[] = {{"bar 1", 65, 240, Black}, {"bar 1 right", 84, 240, Black},
                                {"gap", 85, 240, White},   {"bar 2", 115, 240, Black}};
    ExpectPixels(picture, cases);
    EXPECT_EQ(pv.FReadBarGap, 30);
    EXPECT_EQ(pv.FBarWidth, 20);
}

TEST_F(BarTest, BarAtTheOffsetIsOnePixelHighAndMayLoseItsTotal) {
    pv.FShowBarTotal = true;
    pv.FShowLabel = false;
    Bars({0, 10});
    // Two bars: W 63, S 62; bar 1 spans columns 81 to 143.
    for (bool ifZero : {false, true}) {
        pv.FShowTotalIfZero = ifZero;
        const TBitmap picture = Render(pv, dgtVBar);
        // The bar is its outline on the baseline row: nothing of it above.
        EXPECT_EQ(CountOf(picture, Red, {60, 0, 150, 300}), 0);
        EXPECT_EQ(picture.Pixel(81, 250), Black);
        const int inked = CountOf(picture, Black, {60, 200, 150, 250});
        if (ifZero)
            ExpectTextCell(picture, TPlotvane::RoundPixel(112.5 - Width(u"0") / 2.0),
                           250 - TextSize(TFont{}, u"X").cy - 1, u"0", TFont{}, White);
        else
            EXPECT_EQ(inked, 0);
    }
}

TEST_F(BarTest, PercentModeSharesOutTheTotal) {
    pv.FShowPercent = true;
    pv.FShowBarTotal = true;
    Bars({1, 1, 2});
    const TBitmap picture = Render(pv, dgtVBar);
    EXPECT_EQ(pv.FReadYTop, 50);
    EXPECT_EQ(pv.FReadYGrad, 10);
    // 4 pixels a percent; three bars: W 42, S 42, first at column 71.
    const int hx = TextSize(TFont{}, u"X").cy;
    const std::pair<std::u16string, int> totals[] = {{u"25%", 100}, {u"25%", 100}, {u"50%", 200}};
    for (int i = 0; i < 3; ++i) {
        const auto& [text, height] = totals[i];
        const double centre = 21 + i * 83 + 50 + 21;
        EXPECT_EQ(picture.Pixel(int(centre), 250 - height), Black) << "top of bar " << i;
        EXPECT_EQ(picture.Pixel(int(centre), 249 - height), White) << "above bar " << i;
        ExpectTextCell(picture, TPlotvane::RoundPixel(centre - Width(text) / 2.0), 250 - height - hx - 1, text,
                       TFont{}, White);
    }
    ExpectTextCell(picture, 44 - Width(u"10%"), 250 - 40 - 6, u"10%", TFont{}, White);
}

TEST_F(BarTest, NegativeValueNamesAboveOrBelowTheBaseline) {
    pv.FHeight = 400;
    pv.FYAxisNegative = 50;
    Bars({-10, 20});
    // Two bars: centres at 112.5 and 237.5.
    TBitmap picture = Render(pv, dgtVBar);
    ExpectTextCell(picture, TPlotvane::RoundPixel(112.5 - Width(u"A") / 2.0), 250 - 11 - 4, u"A", TFont{}, White);
    ExpectTextCell(picture, TPlotvane::RoundPixel(237.5 - Width(u"B") / 2.0), 253, u"B", TFont{}, White);

    pv.FLabelVertical = true;
    picture = Render(pv, dgtVBar);
    const int h = TextSize(TFont{}, u"A").cy;
    ExpectTextInk(picture, TPlotvane::RoundPixel(112.5 - h / 2.0), 247, u"A", Turned());
    ExpectTextInk(picture, TPlotvane::RoundPixel(237.5 - h / 2.0), 253 + Width(u"B"), u"B", Turned());
    // Below the negative part and half a font, unless the turned name reaches further.
    EXPECT_EQ(pv.TextBottom, std::max(250 + 50 + 11 / 2, 253 + Width(u"B")));
}

TEST_F(BarTest, AllNegativeValuesHangIntoTheNegativePart) {
    pv.FHeight = 400;
    pv.FYAxisNegative = 60;
    pv.FYGrad = 12;
    Bars({-5, -37});
    const TBitmap picture = Render(pv, dgtVBar);
    // Top -37: the 60 negative pixels hold the range, so -37 reaches row 310.
    const TPixelCase cases[] = {{"bar 2 bottom", 237, 310, Black}, {"below bar 2", 237, 311, White},
                                {"bar 2 inside", 237, 300, Red},   {"bar 1 bottom", 112, 258, Black}};
    ExpectPixels(picture, cases);
    EXPECT_DOUBLE_EQ(pv.FYPixelsPerUnit, 60.0 / 37);
}

TEST_F(BarTest, TurnedTotalsAndNamesOnTheVerticalChart) {
    pv.FShowBarTotal = true;
    pv.FBarTotalVertical = true;
    pv.FLabelVertical = true;
    Bars({10, 20});
    const TBitmap picture = Render(pv, dgtVBar);
    const int h = TextSize(TFont{}, u"10").cy;
    // Top 20, 10 a unit: bar 1 ends on row 150, its total reads upward from 147.
    ExpectTextInk(picture, TPlotvane::RoundPixel(112.5 - h / 2.0), 147, u"10", Turned());
    ExpectTextInk(picture, TPlotvane::RoundPixel(237.5 - h / 2.0), 47, u"20", Turned());
}

TEST_F(BarTest, ImageMapOfBarsAndNames) {
    pv.FIMLegend = false;
    pv.FIMLabel = false;
    pv.FShowLegend = true;
    Bars({10, 20});
    pv.AddMapArea(u"a.htm", u"A", u"");
    pv.AddMapArea(u"b.htm", u"B", u"");
    Render(pv, dgtVBar);
    const std::string bars =
        "<area shape=\"rect\" coords=\"81,251,144,150\" href=\"a.htm\" title=\"A\"  alt=\"A\" />"
        "<area shape=\"rect\" coords=\"206,251,269,50\" href=\"b.htm\" title=\"B\"  alt=\"B\" />";
    EXPECT_EQ(Narrow(pv.FImageMapText), "<map name=\"map1\" id=\"map1\" >" + bars + "</map>");

    pv.FIMLabel = true;
    Render(pv, dgtVBar);
    const auto name = [](double centre, std::u16string_view text, const char* url, const char* title) {
        const int w = Width(text);
        return "<area shape=\"rect\" coords=\"" + std::to_string(TPlotvane::RoundPixel(centre - w / 2.0)) +
               ",253," + std::to_string(TPlotvane::RoundPixel(centre + w / 2.0)) + ",264\" href=\"" + url +
               "\" title=\"" + title + "\"  alt=\"" + title + "\" />";
    };
    const std::string expected = "<map name=\"map1\" id=\"map1\" >" +
                                 bars.substr(0, bars.find("<area", 1)) + name(112.5, u"A", "a.htm", "A") +
                                 bars.substr(bars.find("<area", 1)) + name(237.5, u"B", "b.htm", "B") + "</map>";
    EXPECT_EQ(Narrow(pv.FImageMapText), expected);
}

TEST_F(BarTest, TrendLineThroughTheBarTops) {
    pv.FShowTrendLine = true;
    pv.FTrendLineColour = Magenta;
    struct Case {
        const char* what;
        double offset;
        std::vector<double> values;
        TBounds line;
    };
    const Case cases[] = {
        // Top 4, 50 a unit; three bars centred at 92 and 258: from (92, 200) to (258, 100).
        {"1, 2, 3", 0, {1, 2, 3}, {92, 101, 258, 201}},
        // Offset 10, top 30, 10 a unit; two bars centred at 113 and 238.
        {"offset 10", 10, {20, 30}, {113, 51, 238, 151}},
        {"level", 0, {4, 4}, {113, 50, 238, 51}},
    };
    for (const Case& c : cases) {
        TPlotvane engine(kUS);
        engine.FShowLegend = false;
        engine.FShowTrendLine = true;
        engine.FTrendLineColour = Magenta;
        engine.FYOffset = c.offset;
        for (double v : c.values) engine.AddData(u"x", v, u"CCCCCC");
        const TBitmap picture = Render(engine, dgtVBar);
        EXPECT_EQ(BoundsOf(picture, Magenta), c.line) << c.what;
    }
    pv.AddData(u"x", 5, u"CCCCCC");
    EXPECT_EQ(CountOf(Render(pv, dgtVBar), Magenta), 0) << "one bar, no trend";
}

TEST_F(BarTest, TrendLineInPercentModeFollowsTheDrawnBars) {
    pv.FShowTrendLine = true;
    pv.FTrendLineColour = Magenta;
    pv.FShowPercent = true;
    Bars({1, 3});
    const TBitmap picture = Render(pv, dgtVBar);
    // 25% and 75% on a top of 80 (2.5 pixels a percent): bar tops on rows 188 and 62.
    EXPECT_EQ(pv.FReadYTop, 80);
    EXPECT_EQ(picture.Pixel(125, 188), Black);
    EXPECT_EQ(picture.Pixel(220, 62), Black);
    EXPECT_EQ(BoundsOf(picture, Magenta), (TBounds{113, 63, 238, 189}));
}

TEST_F(BarTest, HorizontalTrendLineRunsUpward) {
    pv.FShowTrendLine = true;
    pv.FTrendLineColour = Magenta;
    Bars({1, 2, 3});
    const TBitmap picture = Render(pv, dgtHBar);
    // Top 4, 50 a unit; three bars: W = G = 41, S 45, centres at rows 207 and 43.
    EXPECT_EQ(pv.FFirstBarPos, 250 - 22 - 20);
    EXPECT_EQ(BoundsOf(picture, Magenta), (TBounds{100, pv.FLastBarPos + 1, 200, pv.FFirstBarPos + 1}));
}

TEST_F(BarTest, LinesOverBarsStartAgainAtEachColour) {
    pv.FShowLinesWithBars = true;
    Bars({10, 10, 10}, u"CCCCCC");
    pv.AddPoint(1, 5, u"FF0000", u"red");
    pv.AddPoint(2, 7, u"FF0000", u"red");
    pv.AddPoint(1, 3, u"0000FF", u"blue");
    const TBitmap picture = Render(pv, dgtVBar);
    // Top 10, 20 a unit; bar centres 92 and 175: red from (92, 150) to (175, 110),
    // the end point left out.
    EXPECT_EQ(BoundsOf(picture, Red), (TBounds{92, 110, 175, 151}));
    EXPECT_EQ(CountOf(picture, Blue), 0) << "a line of one point without a symbol draws nothing";
}

TEST_F(BarTest, PointsBeyondTheLastBarAreNotJoined) {
    pv.FShowLinesWithBars = true;
    Bars({10, 10}, u"CCCCCC");
    for (double y : {5, 7, 9, 11}) pv.AddPoint(0, y, u"FF0000", u"red");
    const TBitmap picture = Render(pv, dgtVBar);
    // The points take part in the scale: top 20, 10 a unit. Centres 113 and 238.
    EXPECT_EQ(pv.FReadYTop, 20);
    EXPECT_EQ(BoundsOf(picture, Red), (TBounds{113, 180, 238, 201}));
}

TEST_F(BarTest, HorizontalLinesOverBars) {
    pv.FShowLinesWithBars = true;
    Bars({10, 10}, u"CCCCCC");
    pv.AddPoint(0, 5, u"FF0000", u"red");
    pv.AddPoint(0, 10, u"FF0000", u"red");
    const TBitmap picture = Render(pv, dgtHBar);
    // 20 a unit: from column 150 over bar 1 to column 250 over bar 2, a pitch of 124 up.
    const int first = pv.FFirstBarPos;
    EXPECT_EQ(BoundsOf(picture, Red), (TBounds{150, first - 124 + 1, 250, first + 1}));
}

// Whatever a script sets, a bar chart of any kind is a picture or a clear error.
TEST(BarBadInput, SettingsAndDataGiveAPicture) {
    struct Case {
        const char* what;
        void (*setUp)(TPlotvane&);
    };
    const Case cases[] = {
        {"huge width", [](TPlotvane& pv) { pv.FBarWidth = 0x7FFFFFFF; }},
        {"huge gap", [](TPlotvane& pv) { pv.FBarGap = 0x7FFFFFFF; }},
        {"most negative width and gap", [](TPlotvane& pv) { pv.FBarWidth = pv.FBarGap = -0x7FFFFFFF - 1; }},
        {"negative width", [](TPlotvane& pv) { pv.FBarWidth = -5; }},
        {"huge values", [](TPlotvane& pv) { pv.AddData(u"big", 1e308, u"00FF00"); pv.AddData(u"small", -1e308, u"0000FF"); }},
        {"tiny graduation", [](TPlotvane& pv) { pv.FYTop = 1e300; pv.FYGrad = 1e-300; }},
        {"top below offset", [](TPlotvane& pv) { pv.FYTop = -5; pv.FYOffset = 10; pv.FYGrad = 1; }},
        {"graduation without range", [](TPlotvane& pv) { pv.FYTop = 7; pv.FYOffset = 7; }},
        {"scale not a number", [](TPlotvane& pv) {
             pv.FYTop = std::numeric_limits<double>::quiet_NaN();
             pv.FYGrad = std::numeric_limits<double>::infinity();
             pv.FYOffset = -std::numeric_limits<double>::infinity();
         }},
        {"negative graduation", [](TPlotvane& pv) { pv.FYTop = 50; pv.FYGrad = -10; }},
        // Found by the fuzzer: 65536 ticks on one pixel, each with a 222-point text.
        {"offset far above the automatic top, large font", [](TPlotvane& pv) {
             pv.FYOffset = 4294967295.0;
             pv.FLabelFont.Size = 222;
         }},
        {"everything shown, percent", [](TPlotvane& pv) {
             pv.FShowPercent = pv.FShowBarTotal = pv.FShowGrid = pv.FShowTrendLine = pv.FShowStackedValues = true;
             pv.FLabelVertical = pv.FBarTotalVertical = true;
             pv.FTrendLineWidth = 0x7FFFFFFF;
         }},
        {"zero plot", [](TPlotvane& pv) { pv.FMaxX = 0; pv.FMaxY = 0; }},
        {"negative part beyond the axis", [](TPlotvane& pv) { pv.FYAxisNegative = 65535; pv.FMaxY = 10; }},
        {"10,000 bars and groups", [](TPlotvane& pv) {
             for (int i = 0; i < 10000; ++i) {
                 const std::u16string name(1, char16_t(u'a' + i % 26));
                 pv.AddData(name, i % 7 - 3, u"FF0000");
                 pv.AddStackedData(name + std::u16string(i / 26 % 20, u'x'), u"v", i % 5, u"00FF00");
             }
         }},
        {"long and empty names, no group split", [](TPlotvane& pv) {
             pv.AddData(std::u16string(5000, u'W'), 3, u"FF0000");
             pv.AddData(u"", 4, u"FF0000");
             pv.AddStackedData(u"", u"", 2, u"FF0000");
             pv.AddStackedData(u"g", u"a=b", 2, u"FF0000");
         }},
    };
    for (const Case& c : cases) {
        for (TGraphType type : {dgtVBar, dgtHBar, dgtVStackedBar, dgtHStackedBar}) {
            TPlotvane pv(kUS);
            pv.FShowLinesWithBars = true;
            pv.AddData(u"A", 3, u"FF0000");
            pv.AddStackedData(u"G", u"a", 3, u"FF0000");
            pv.AddPoint(1, 2, u"0000FF", u"L");
            c.setUp(pv);
            std::unique_ptr<TBitmap> bitmap;
            EXPECT_NO_THROW(pv.GetGraph(bitmap, type)) << c.what << ", graph type " << int(type);
            if (bitmap) {
                EXPECT_EQ(bitmap->Width(), 400) << c.what;
            }
        }
    }
}

// A total as wide as text measuring goes (2^30 pixels) at the end of a bar as far
// below the baseline: its far edge lies beyond 32 bits and is held at the pixel
// limit, so TextBottom (vertical) and TextLeft (horizontal) follow it there.
TEST(BarBadInput, WidestTotalUnderTheFurthestBar) {
    constexpr Integer limit = Integer(1) << 30;
    for (TGraphType type : {dgtVBar, dgtHBar}) {
        TPlotvane pv(kUS);
        pv.FShowLegend = pv.FShowLabel = pv.FShowNumbers = false;
        pv.FShowBarTotal = pv.FBarTotalVertical = true;
        pv.FOriginX = 0;
        pv.FLabelFont.Size = 1600;
        pv.FPrefix = std::u16string(600000, u'W');
        pv.AddData(u"A", -1e300, u"FF0000");
        pv.FYTop = 1;
        Render(pv, type);
        if (type == dgtVBar) EXPECT_EQ(pv.TextBottom, limit);
        else EXPECT_EQ(pv.TextLeft, -limit);
    }
}

// The handle rendering makes no data check: a bar chart without bars is axes only.
TEST(BarBadInput, HandleWithoutDataDrawsTheFrame) {
    for (TGraphType type : {dgtVBar, dgtHBar}) {
        TPlotvane pv(kUS);
        const HBITMAP handle = pv.Handle(type);
        THandleInfo info;
        ASSERT_TRUE(GetHandleInfo(handle, info));
        EXPECT_EQ(info.Width, 400);
        EXPECT_TRUE(DeleteObject(handle));
    }
}

}  // namespace
}  // namespace pv::test
