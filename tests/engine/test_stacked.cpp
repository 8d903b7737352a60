// Stacked bar charts, vertical and horizontal. Default plot as for bars; with two
// groups W = 63, G = 62 and S = 62 (stacks at columns 81 and 206 on the vertical
// chart), with one group W = 126 and S = 124.
#include <string>

#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

// Each UTF-16 unit becomes one char, so only ASCII text compares meaningfully.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

int Width(std::u16string_view text) { return TextSize(TFont{}, text).cx; }

class StackedTest : public ::testing::Test {
protected:
    // The legend is off in every test unless the test turns it back on, as the image-map test
    // does.
    StackedTest() { pv.FShowLegend = false; }
    // A: 10, B: 5, A: 20.
    void AddSample() {
        pv.AddStackedData(u"A", u"x", 10, u"FF0000");
        pv.AddStackedData(u"B", u"x", 5, u"0000FF");
        pv.AddStackedData(u"A", u"y", 20, u"00FF00");
    }

    TPlotvane pv{kUS};
};

TEST_F(StackedTest, ItemsPileUpInTheOrderAdded) {
    AddSample();
    pv.FShowBarTotal = true;
    // At 200 / 30 pixels a unit, 10 is 67 pixels above the baseline at row 250, giving their
    // common edge at row 183. B's 5 is 33 pixels, giving its top at row 217.
    const TBitmap picture = Render(pv, dgtVStackedBar);
    // Top 30 on 200 pixels: 10 reaches 67 pixels up, 30 the top.
    const TPixelCase cases[] = {
        {"A: 10 at the bottom", 100, 230, Red},  {"A: 20 above it", 100, 100, Green},
        {"their common edge", 100, 183, Black},  {"A top", 100, 50, Black},
        {"A left edge", 81, 100, Black},         {"A right edge", 143, 100, Black},
        {"B: 5", 230, 240, Blue},                {"B top", 230, 217, Black},
        {"above B", 230, 216, White},
    };
    ExpectPixels(picture, cases);
    // The read-backs report the automatic top of 30 while the user's FYTop stays 0. The first
    // stack's centre is 50 plus half of G (31) to its left edge at 81, plus 32 for half of W.
    EXPECT_EQ(pv.FReadYTop, 30);
    EXPECT_EQ(pv.FReadBarWidth, 63);
    EXPECT_EQ(pv.FFirstBarPos, 31 + 50 + 32);
    EXPECT_EQ(pv.FYTop, 0);
    const int hx = TextSize(TFont{}, u"X").cy;
    // With FShowBarTotal each stack's total is centred on its stack and ends one pixel above the
    // stack's top row.
    ExpectTextCell(picture, TPlotvane::RoundPixel(112.5 - Width(u"30") / 2.0), 50 - hx - 1, u"30", TFont{}, White);
    ExpectTextCell(picture, TPlotvane::RoundPixel(237.5 - Width(u"5") / 2.0), 217 - hx - 1, u"5", TFont{}, White);
}

TEST_F(StackedTest, HorizontalStacksRunRight) {
    AddSample();
    const TBitmap picture = Render(pv, dgtHStackedBar);
    // W = G = 62, S 64: stack A on rows 156 to 217, B on 32 to 93; 200 / 30 pixels a unit.
    const TPixelCase cases[] = {
        {"A: 10", 70, 190, Red},       {"A: 20", 150, 190, Green},   {"A end", 250, 190, Black},
        {"past A", 251, 190, White},   {"A lower edge", 70, 217, Black}, {"below A", 70, 218, White},
        {"A upper edge", 70, 156, Black}, {"B: 5", 60, 60, Blue},    {"B end", 83, 60, Black},
    };
    ExpectPixels(picture, cases);
    // On the horizontal chart the first stack's position is counted up from the baseline at row
    // 250.
    EXPECT_EQ(pv.FFirstBarPos, 250 - 32 - 31);
}

TEST_F(StackedTest, ValueTextsInTheSixAlignments) {
    pv.FShowStackedValues = true;
    pv.AddStackedData(u"A", u"x", 30, u"FF0000");
    // One stack: columns 112 to 237, rows 50 to 250.
    const int w = Width(u"30");
    const int h = TextSize(TFont{}, u"30").cy;
    struct Case {
        TStackedTextAlign align;
        int x, y;
        bool turned;
    };
    // Upright texts are centred on the stack's columns 112 to 237 and rows 50 to 251. Left-aligned
    // ones sit 2 pixels left of the stack, right-aligned ones 3 pixels past its right edge. Turned
    // texts run upward, so their reference row is the centre plus half the text width.
    const Case cases[] = {
        {dgstCentreH, (2 * 112 + 126 - w) / 2, (251 + 50 - h) / 2, false},
        {dgstLeftH, 112 - w - 2, (251 + 50 - h) / 2, false},
        {dgstRightH, 112 + 126 + 3, (251 + 50 - h) / 2, false},
        {dgstCentreV, (2 * 112 + 126 - h) / 2, (251 + 50 + w) / 2, true},
        {dgstLeftV, 112 - h - 2, (251 + 50 + w) / 2, true},
        {dgstRightV, 112 + 126 + 3, (251 + 50 + w) / 2, true},
    };
    for (const Case& c : cases) {
        pv.FStackedTextAlign = c.align;
        // Each alignment renders a fresh picture from the same single stack.
        const TBitmap picture = Render(pv, dgtVStackedBar);
        TFont font;
        if (c.turned) font.Escapement = 900;
        SCOPED_TRACE(::testing::Message() << "alignment " << int(c.align));
        ExpectTextInk(picture, c.x, c.y, u"30", font);
    }
}

TEST_F(StackedTest, ZeroSegmentIsOnePixelHighWithoutText) {
    pv.FShowStackedValues = true;
    pv.AddStackedData(u"A", u"x", 0, u"FF0000");
    pv.AddStackedData(u"B", u"x", 4, u"FF0000");
    const TBitmap picture = Render(pv, dgtVStackedBar);
    // The segment is its outline on the baseline row: nothing of it above, no text.
    EXPECT_EQ(CountOf(picture, Red, {60, 0, 150, 300}), 0);
    // No black in the first stack's rows 100 to 250 shows that its zero value has no text. The
    // check on the 4-unit stack shows texts are on.
    EXPECT_EQ(CountOf(picture, Black, {60, 100, 150, 250}), 0);
    EXPECT_GT(CountOf(picture, Black, {200, 100, 280, 250}), 0) << "the other stack has its text";
}

TEST_F(StackedTest, GroupNameSplitAtTheLastEqualsSign) {
    pv.AddStackedData(u"a=b", u"x", 4, u"FF0000");
    TBitmap picture = Render(pv, dgtVStackedBar);
    // The short name is centred as if it were the whole one.
    const int centre = 62 + 50 + 63;
    // Only the upright vertical name shows "b", and it is placed by the width of the whole "a=b".
    // The turned and horizontal names draw the whole "a=b".
    ExpectTextCell(picture, TPlotvane::RoundPixel(centre - Width(u"a=b") / 2.0), 253, u"b", TFont{}, White);

    pv.FLabelVertical = true;
    picture = Render(pv, dgtVStackedBar);
    TFont turned;
    turned.Escapement = 900;
    const TSize size = TextSize(TFont{}, u"a=b");
    ExpectTextInk(picture, TPlotvane::RoundPixel(centre - size.cy / 2.0), 253 + size.cx, u"a=b", turned);
    // TextBottom reads back the lowest row of the turned name.
    EXPECT_EQ(pv.TextBottom, 253 + size.cx);

    picture = Render(pv, dgtHStackedBar);
    // One stack: W = G = 125, S 125.
    ExpectTextCell(picture, 50 - size.cx - 3, 250 - TPlotvane::RoundPixel(62.5 + 62.5 + size.cy / 2.0), u"a=b",
                   TFont{}, White);
}

TEST_F(StackedTest, ItemNameWithEqualsSignMovesItToAnotherGroup) {
    pv.AddStackedData(u"A", u"x", 10, u"FF0000");
    pv.AddStackedData(u"A", u"p=q", 20, u"00FF00");  // group "A=p", which does not exist
    const TBitmap picture = Render(pv, dgtVStackedBar);
    EXPECT_EQ(CountOf(picture, Green), 0);
    // The green item belongs to no drawn group, so it adds nothing to the automatic top of 10.
    EXPECT_EQ(pv.FReadYTop, 10) << "and it does not count in the top";
}

TEST_F(StackedTest, TopAtOrBelowZeroDrawsAxesOnly) {
    AddSample();
    pv.FYTop = -10;
    pv.FYGrad = 5;
    // A top of -10 draws no segment and writes none of the read-backs. FYTop keeps the user's
    // value.
    const TBitmap picture = Render(pv, dgtVStackedBar);
    EXPECT_EQ(CountOf(picture, Red) + CountOf(picture, Green) + CountOf(picture, Blue), 0);
    EXPECT_EQ(pv.FReadBarWidth, 0) << "read-backs untouched";
    EXPECT_EQ(pv.FYTop, -10);
}

TEST_F(StackedTest, ImageMapHasTheSegments) {
    AddSample();
    pv.FShowLegend = true;
    for (const char16_t* url : {u"u0", u"u1", u"u2"}) pv.AddMapArea(url, url, u"");
    Render(pv, dgtVStackedBar);
    const auto area = [](const char* coords, const char* url) {
        return std::string("<area shape=\"rect\" coords=\"") + coords + "\" href=\"" + url + "\" title=\"" + url +
               "\"  alt=\"" + url + "\" />";
    };
    // The areas are written stack by stack, A's two segments and then B. Each takes the URL of its
    // item's place in the order added: u0, u2, u1. The coords give left, bottom, right, top.
    EXPECT_EQ(Narrow(pv.FImageMapText), "<map name=\"map1\" id=\"map1\" >" + area("81,251,144,183", "u0") +
                                            area("81,184,144,50", "u2") + area("206,251,269,217", "u1") + "</map>");
}

TEST_F(StackedTest, LinesOverStacksStopAtTheLastGroup) {
    AddSample();
    pv.FShowLinesWithBars = true;
    // Three points meet only two groups, so the third is not drawn and the line stops at row 170.
    for (double y : {6, 12, 18}) pv.AddPoint(0, y, u"FF00FF", u"m");
    const TBitmap picture = Render(pv, dgtVStackedBar);
    // Centres 113 and 238; 200 / 30 pixels a unit: rows 210 and 170.
    EXPECT_EQ(BoundsOf(picture, Magenta), (TBounds{113, 170, 238, 211}));
}

}  // namespace
}  // namespace pv::test
