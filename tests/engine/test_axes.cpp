// Value axes and grid, drawn on their own onto a fresh background. Defaults: origin
// (50, 250), plot 250 x 200, tick marks 4 long, an 11-pixel label font, so a
// vertical tick text ends at column 43 and its cell starts 6 rows above the tick.
#include <string>
#include <vector>

#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

struct TTick {
    int distance;  // pixels above (+) or below (-) the origin
    std::u16string text;
};

int Width(std::u16string_view text) { return TextSize(TFont{}, text).cx; }

void Bars(TPlotvane& pv, std::initializer_list<double> values) {
    for (double v : values) pv.AddData(u"x", v, u"FF0000");
}

TBitmap DrawVertical(TPlotvane& pv, TGraphType type = dgtVBar) {
    PrepareCanvas(pv, type);
    pv.DrawVerticalValueAxis(type);
    return *pv.FBitmap;
}

// Tick mark left of the axis and its text ending 2 pixels before the mark.
void ExpectVerticalTicks(const TBitmap& picture, const std::vector<TTick>& ticks) {
    for (const TTick& t : ticks) {
        const int y = 250 - t.distance;
        SCOPED_TRACE(::testing::Message() << "tick " << std::string(t.text.begin(), t.text.end()) << " at row " << y);
        if (t.distance != 0) {
            const TPixelCase cases[] = {{"tick start", 46, y, Black}, {"tick end", 49, y, Black}, {"gap", 45, y, White}};
            ExpectPixels(picture, cases);
        }
        if (!t.text.empty()) ExpectTextCell(picture, 44 - Width(t.text), y - 6, t.text, TFont{}, White);
    }
}

// Rows of the tick marks: column 46 is ink only at a tick.
std::vector<int> TickRows(const TBitmap& picture) {
    std::vector<int> rows;
    for (int y = 0; y < picture.Height(); ++y)
        if (picture.Pixel(46, y) == Black && picture.Pixel(45, y) == White) rows.push_back(y);
    return rows;
}

class ValueAxisTest : public ::testing::Test {
protected:
    TPlotvane pv{kUS};
};

TEST_F(ValueAxisTest, DefaultsGiveHundredsFiftyPixelsApartAndTheOriginText) {
    Bars(pv, {12, 347, 120});
    const TBitmap picture = DrawVertical(pv);
    ExpectVerticalTicks(picture, {{50, u"100"}, {100, u"200"}, {150, u"300"}, {200, u"400"}, {0, u"0"}});
    EXPECT_EQ(TickRows(picture), (std::vector<int>{50, 100, 150, 200}));  // the origin has a text but no mark
    const TPixelCase axis[] = {{"axis top", 50, 50, Black}, {"above the axis", 50, 49, White},
                               {"axis bottom", 50, 250, Black}, {"below the axis", 50, 251, White}};
    ExpectPixels(picture, axis);
    EXPECT_EQ(pv.FYTop, 400);  // the chart steps put the settings back, not the axis
    EXPECT_EQ(pv.FYGrad, 100);
    EXPECT_DOUBLE_EQ(pv.YLinePX, 0.5);
    EXPECT_EQ(pv.TextLeft, 44 - Width(u"400"));
}

// Values -5 and -37: the largest value is -37, the automatic top -37.
TEST_F(ValueAxisTest, NegativeValuesWithAndWithoutANegativePart) {
    struct Case {
        const char* what;
        Word negative;
        double grad;
        std::vector<TTick> ticks;
    };
    const Case cases[] = {
        // Graduation 12 on 200 pixels: 200 x 12 / 37 = 64.9 pixels a tick.
        {"no negative part", 0, 0, {{65, u"12"}, {130, u"24"}, {195, u"36"}}},
        // All values at or below 0: the scale spreads over the 60 negative pixels.
        {"negative part 60, graduation 12", 60, 12,
         {{19, u"12"}, {39, u"24"}, {58, u"36"}, {-19, u"-12"}, {-39, u"-24"}, {-58, u"-36"}}},
        // The automatic graduation on a 140-pixel axis is the whole range.
        {"negative part 60, automatic", 60, 0, {{60, u"37"}, {-60, u"-37"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPlotvane engine(kUS);
        engine.FHeight = 400;  // room for the negative part
        engine.FYAxisNegative = c.negative;
        engine.FYGrad = c.grad;
        Bars(engine, {-5, -37});
        const TBitmap picture = DrawVertical(engine);
        ExpectVerticalTicks(picture, c.ticks);
        EXPECT_EQ(TickRows(picture).size(), c.ticks.size());
        EXPECT_EQ(engine.FYTop, -37);
    }
}

TEST_F(ValueAxisTest, EndOfAxisStopsATickThatRoundsBeyondTheTop) {
    pv.FYTop = 350;
    pv.FYGrad = 100;  // 3.5 graduations round to 4, the fourth is past 350
    Bars(pv, {12});
    const TBitmap picture = DrawVertical(pv);
    EXPECT_EQ(TickRows(picture), (std::vector<int>{79, 136, 193}));  // 250 - Round(57.1 x i)
    ExpectVerticalTicks(picture, {{57, u"100"}, {114, u"200"}, {171, u"300"}});
}

// A million graduations on 200 pixels: far more ticks than pixels, yet every row
// of the axis gets its tick, up to the top.
TEST_F(ValueAxisTest, ASliverGraduationTicksEveryRowUpToTheTop) {
    pv.FYTop = 1e6;
    pv.FYGrad = 1;
    pv.FShowNumbers = false;
    Bars(pv, {12});
    std::vector<int> rows;
    for (int y = 50; y <= 250; ++y) rows.push_back(y);
    EXPECT_EQ(TickRows(DrawVertical(pv)), rows);
}

TEST(ValueAxisTexts, PercentUserLabelAndDateTexts) {
    // Percent mode: tick texts get "%", the origin reads 0% whatever the offset.
    TPlotvane percent(kUS);
    percent.FShowPercent = true;
    percent.FYOffset = 10;
    percent.FYTop = 50;
    percent.FYGrad = 20;
    Bars(percent, {1});
    ExpectVerticalTicks(DrawVertical(percent), {{100, u"30%"}, {0, u"0%"}});

    // User labels: a tick without one is drawn without a text.
    TPlotvane labels(kUS);
    labels.FUseYAxisLabels = true;
    labels.AddYValue(200, u"two hundred");
    labels.AddYValue(0, u"nought");
    Bars(labels, {347});
    const TBitmap picture = DrawVertical(labels);
    ExpectVerticalTicks(picture, {{50, u""}, {100, u"two hundred"}, {0, u"nought"}});
    EXPECT_EQ(CountOf(picture, Black, {0, 194, 44, 206}), 0) << "tick 100 has no text";

    // Dates: serial 40000 is 7/6/2009 in the English (US) settings.
    TPlotvane dates(kUS);
    dates.FUseYAxisDates = true;
    dates.FDateTimeFormat = dtDate;
    dates.FYOffset = 40000;
    dates.FYTop = 40002;
    dates.FYGrad = 1;
    Bars(dates, {1});
    ExpectVerticalTicks(DrawVertical(dates), {{200, u"7/8/2009"}, {0, u"7/6/2009"}});
}

TEST_F(ValueAxisTest, NegativeXPartMovesTextLeftAndDropsTheOriginText) {
    pv.FXAxisNegative = 30;
    Bars(pv, {12, 347, 120});
    const TBitmap picture = DrawVertical(pv);
    // 50 - 30, less half the font height; every tick text starts right of that.
    EXPECT_EQ(pv.TextLeft, 20 - 11 / 2);
    EXPECT_EQ(CountOf(picture, Black, {0, 244, 45, 256}), 0);
}

TEST_F(ValueAxisTest, StackedAxisSwitchesPercentOffForGood) {
    pv.FShowPercent = true;
    pv.AddStackedData(u"A", u"a", 10, u"FF0000");
    pv.AddStackedData(u"A", u"b", 20, u"00FF00");
    const TBitmap picture = DrawVertical(pv, dgtVStackedBar);
    EXPECT_FALSE(pv.FShowPercent);
    EXPECT_EQ(pv.FYTop, 30);
    ExpectVerticalTicks(picture, {{0, u"0"}});
}

TEST_F(ValueAxisTest, GridLinesAtTheTicksAcrossThePlot) {
    pv.FShowGrid = true;
    pv.FGridColour = Red;
    pv.FGridStyle = TPenStyle::psSolid;
    pv.FYAxisNegative = 40;
    pv.FYTop = 320;
    pv.FYGrad = 80;  // 160 pixels: 40 a tick, one below the origin
    Bars(pv, {12});
    TBitmap picture = DrawVertical(pv);
    for (int y : {210, 170, 130, 90, 290}) {
        const TBounds row{0, y, 400, y + 1};
        EXPECT_EQ(BoundsOf(picture, Red, row), (TBounds{51, y, 300, y + 1})) << "row " << y;
    }
    EXPECT_EQ(CountOf(picture, Red), 5 * 249) << "nothing else";

    pv.FHideHGrid = true;
    picture = DrawVertical(pv);
    EXPECT_EQ(CountOf(picture, Red), 0);
}

TEST_F(ValueAxisTest, LineGraphGridHasVerticalLinesAtTheXTicks) {
    pv.FShowGrid = true;
    pv.FGridColour = Red;
    pv.FGridStyle = TPenStyle::psSolid;
    pv.FHideHGrid = true;
    for (double x : {0.0, 10.0}) pv.AddPoint(x, 5, u"0000FF", u"L");
    PrepareCanvas(pv, dgtLine);
    pv.DrawGrid(dgtLine);
    TBitmap picture = *pv.FBitmap;
    // X top 10, graduation 2 on 250 pixels: a line every 50 columns, rows 51 to 250.
    for (int x : {100, 150, 200, 250, 300})
        EXPECT_EQ(BoundsOf(picture, Red, {x, 0, x + 1, 300}), (TBounds{x, 51, x + 1, 251})) << "column " << x;
    EXPECT_EQ(CountOf(picture, Red), 5 * 200) << "nothing else";

    // Only horizontal lines: column 100 is red just where they cross it.
    pv.FHideHGrid = false;
    pv.FHideVGrid = true;
    PrepareCanvas(pv, dgtLine);
    pv.DrawGrid(dgtLine);
    picture = *pv.FBitmap;
    int rows = 0;
    for (int y = 0; y < 300; ++y) {
        rows += picture.Pixel(60, y) == Red;
        EXPECT_EQ(picture.Pixel(100, y) == Red, picture.Pixel(60, y) == Red) << "row " << y;
    }
    EXPECT_GT(rows, 0);
}

class HorizontalAxisTest : public ValueAxisTest {
protected:
    TBitmap DrawHorizontal() {
        PrepareCanvas(pv, dgtHBar);
        pv.DrawHorizontalValueAxis(dgtHBar);
        return *pv.FBitmap;
    }
};

TEST_F(HorizontalAxisTest, TurnedTextsHangBelowTheTicksAndSetTextBottom) {
    Bars(pv, {12, 347, 120});
    pv.AddYValue(0, u"a long origin label");
    pv.AddYValue(100, u"one");
    pv.AddYValue(300, u"three hundred");
    pv.FUseYAxisLabels = true;
    const TBitmap picture = DrawHorizontal();
    const TPixelCase cases[] = {
        {"axis right end", 250, 250, Black}, {"past the right end", 251, 250, White},
        {"tick 100 top", 100, 250, Black},   {"tick 100 bottom", 100, 254, Black},
        {"below tick 100", 100, 255, White}, {"tick 400", 250, 254, Black},
    };
    ExpectPixels(picture, cases);
    TFont turned = TFont{};
    turned.Escapement = 900;
    // Centred on the tick by half the font height (6) and ending 2 below the mark.
    ExpectTextInk(picture, 100 - 6, 256 + Width(u"one"), u"one", turned);
    ExpectTextInk(picture, 200 - 6, 256 + Width(u"three hundred"), u"three hundred", turned);
    ExpectTextInk(picture, 50 - 6, 256 + Width(u"a long origin label"), u"a long origin label", turned);
    EXPECT_EQ(pv.TextBottom, Width(u"three hundred")) << "the origin text does not count";
}

TEST_F(HorizontalAxisTest, UprightTextsNegativeTicksAndGridUpward) {
    pv.FXValuesVertical = false;
    pv.FShowGrid = true;
    pv.FGridColour = Red;
    pv.FGridStyle = TPenStyle::psSolid;
    pv.FYAxisNegative = 50;
    pv.FYTop = 30;
    pv.FYGrad = 10;  // 150 pixels: 50 a tick
    Bars(pv, {5});
    const TBitmap picture = DrawHorizontal();
    for (const auto& [x, text] : std::vector<std::pair<int, std::u16string>>{
             {100, u"10"}, {150, u"20"}, {200, u"30"}, {0, u"-10"}, {50, u"0"}}) {
        ExpectTextInk(picture, x - TPlotvane::RoundPixel(Width(text) / 2.0), 256, text, TFont{});
        if (x != 50) {
            EXPECT_EQ(BoundsOf(picture, Red, {x, 0, x + 1, 300}), (TBounds{x, 1, x + 1, 251})) << "grid at " << x;  // up by MaxX
        }
    }
    EXPECT_EQ(pv.TextBottom, 11);
    EXPECT_EQ(picture.Pixel(1, 250), Black) << "axis reaches the negative end";
}

}  // namespace
}  // namespace pv::test
