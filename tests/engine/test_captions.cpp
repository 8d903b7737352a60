// Title, axis captions and free texts. Where a test needs a text's cell as one
// block, its font and its background share a colour, so the cell reads back as
// a solid rectangle.
#include <cmath>

#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

class CaptionTest : public ::testing::Test {
protected:
    CaptionTest() {
        pv.FShowLabel = false;
        pv.FShowNumbers = false;
        pv.AddData(u"A", 1, u"FF0000");
    }
    TPlotvane pv{kUS};
};

TEST_F(CaptionTest, TitleAlignmentNamesThePointAtTitleXY) {
    pv.FTitle = u"Quarterly";
    pv.FTitleX = 200;
    pv.FTitleY = 100;
    pv.FTitleFont.Color = Yellow;
    pv.FTitleBGColour = Yellow;
    const TSize size = TextSize(pv.FTitleFont, pv.FTitle);
    TBitmap scratch;
    scratch.Canvas().Font = pv.FTitleFont;
    const int ascent = scratch.Canvas().TextMetrics().Ascent;
    const int lefts[] = {200, 200 - size.cx / 2, 200 - size.cx};
    const int tops[] = {100, 100 - ascent, 100 - size.cy};
    for (int a = 0; a < 9; ++a) {
        pv.FTitleTextAlign = TTextAlign(a);
        const TBounds expected{lefts[a % 3], tops[a / 3], lefts[a % 3] + size.cx, tops[a / 3] + size.cy};
        EXPECT_EQ(BoundsOf(Render(pv), Yellow), expected) << "TitleTextAlign " << a;
    }
}

TEST_F(CaptionTest, TitleBackgroundFollowsTitleTransparent) {
    pv.FTitle = u"Quarterly";
    pv.FTitleBGColour = Yellow;
    TBitmap picture = Render(pv);
    ExpectTextCell(picture, 0, 0, pv.FTitle, pv.FTitleFont, Yellow);
    pv.FTitleTransparent = true;
    picture = Render(pv);
    EXPECT_EQ(CountOf(picture, Yellow), 0);
    EXPECT_GT(CountOf(picture, Black, {0, 0, 100, 20}), 0) << "the ink stays";
}

TEST_F(CaptionTest, AxisCaptionsCentreOnTheirAxes) {
    pv.FXAxisText = u"Months";
    pv.FYAxisText = u"Sales";
    pv.FAxisTextFont.Color = Yellow;
    pv.FAxisTextBGColour = Yellow;
    pv.TextLeft = 40;
    pv.TextBottom = 270;
    const TSize months = TextSize(pv.FAxisTextFont, u"Months");
    const TSize sales = TextSize(pv.FAxisTextFont, u"Sales");
    const auto round = [](double v) { return int(std::nearbyint(v)); };

    struct Case {
        TGraphType type;
        TBounds upright;  // below the axis
        TBounds turned;   // left of the axis texts, reading upward
    };
    // Vertical charts: X caption at (50 + Round((250 - w) / 2), TextBottom + 3); the Y
    // caption's reference point at (TextLeft - h - 5, 250 - Round((200 - w) / 2)),
    // its cell above it. Horizontal bars swap the captions and put the upright one
    // at OriginY + H + TextBottom + XMarkSize + 3.
    const int vx = 50 + round((250 - months.cx) / 2.0);
    const int vy = 250 - round((200 - sales.cx) / 2.0);
    const int hx = 50 + round((200 - sales.cx) / 2.0);
    const int hy = 250 - round((250 - months.cx) / 2.0);
    const Case cases[] = {
        {dgtVBar, {vx, 273, vx + months.cx, 273 + months.cy}, {35 - sales.cy, vy - sales.cx, 35, vy}},
        {dgtLine, {vx, 273, vx + months.cx, 273 + months.cy}, {35 - sales.cy, vy - sales.cx, 35, vy}},
        {dgtHBar, {hx, 538, hx + sales.cx, 538 + sales.cy}, {35 - months.cy, hy - months.cx, 35, hy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "graph type " << int(c.type));
        pv.FHeight = 600;
        PrepareCanvas(pv);
        pv.DrawAxisCaptions(c.type);
        EXPECT_EQ(BoundsOf(*pv.FBitmap, Yellow, {45, 0, 400, 600}), c.upright);
        EXPECT_EQ(BoundsOf(*pv.FBitmap, Yellow, {0, 0, 45, 600}), c.turned);
    }
    // The worked case: the Y caption's middle lies on the middle of the axis, row 150.
    EXPECT_NEAR(vy - sales.cx / 2.0, 150, 1);
}

TEST_F(CaptionTest, FreeTextTurnsAboutItsTopLeftCorner) {
    pv.FTextTransparent = false;
    pv.FTextFont.Color = Magenta;
    pv.FTextBGColor = Magenta;
    const TSize s = TextSize(pv.FTextFont, u"Free");
    struct Case {
        float angle;
        TBounds cell;
    };
    const Case cases[] = {
        {0, {300, 200, 300 + s.cx, 200 + s.cy}},
        {90, {300, 200 - s.cx, 300 + s.cy, 200}},    // reads upward
        {-90, {300 - s.cy, 200, 300, 200 + s.cx}},   // reads downward
        {180, {300 - s.cx, 200 - s.cy, 300, 200}},
    };
    for (const Case& c : cases) {
        TPlotvane engine(kUS);
        engine.AddData(u"A", 1, u"FF0000");
        engine.FTextTransparent = false;
        engine.FTextFont = pv.FTextFont;
        engine.FTextBGColor = Magenta;
        engine.AddText(u"Free", 300, 200, c.angle);
        EXPECT_EQ(BoundsOf(Render(engine), Magenta), c.cell) << "angle " << c.angle;
    }
    // 45 degrees rises to the right from (300, 200).
    pv.AddText(u"Free", 300, 200, 45);
    const TBounds rising = BoundsOf(Render(pv), Magenta);
    EXPECT_NEAR(rising.left, 300, 1);
    EXPECT_LT(rising.top, 200 - s.cx / 2);
    EXPECT_GT(rising.right, 300 + s.cx / 2);
}

TEST_F(CaptionTest, FreeTextsLieOverLegendAndTitle) {
    pv.FTitle = u"Title";
    pv.FTextFont.Color = Green;
    pv.FTextBGColor = Magenta;
    pv.AddText(u"Over", 322, 12, 0);  // inside the legend box
    pv.AddText(u"Over", 2, 1, 0);     // on the title
    const TBitmap shown = Render(pv);
    EXPECT_GT(CountOf(shown, Green, {320, 10, 400, 40}), 0) << "ink over the legend";
    EXPECT_GT(CountOf(shown, Green, {0, 0, 60, 20}), 0) << "ink over the title";
    EXPECT_EQ(CountOf(shown, Magenta), 0) << "transparent by default";
    pv.FTextTransparent = false;
    EXPECT_GT(CountOf(Render(pv), Magenta), 0);
}

}  // namespace
}  // namespace pv::test
