// Pie chart pictures: wedges, outline, seam, labels and number texts, read back
// from the bitmap that GetGraph returns. Default geometry: centre (175, 150),
// PieDia 200 drawn as 201, so the disc spans columns 76 to 274, rows 51 to 249.
#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

class PieTest : public ::testing::Test {
protected:
    TPlotvane pv{kUS};
};

TEST_F(PieTest, OneItemIsAFullDiscWithOutlineAndItsLabelEndsAtTheCentre) {
    pv.AddData(u"Apple", 5, u"FF0000");
    const TBitmap picture = Render(pv);
    const TPixelCase cases[] = {
        {"centre", 175, 150, Red},        {"inside left", 80, 150, Red},  {"inside top", 175, 55, Red},
        {"outline left", 76, 150, Black}, {"outside left", 75, 150, White}, {"outline right", 274, 150, Black},
        {"outside right", 275, 150, White}, {"outline top", 175, 51, Black}, {"outside top", 175, 50, White},
        {"outline bottom", 175, 249, Black}, {"outside bottom", 175, 250, White},
    };
    ExpectPixels(picture, cases);
    // Mid angle pi: the left-half rule, so the texts end at CenterX; the name's top
    // is 29 - 11 - 1, the number's 29 + 1.
    ExpectTextCell(picture, 175 - TextSize(pv.FLabelFont, u"Apple").cx, 17, u"Apple", pv.FLabelFont, White);
    ExpectTextCell(picture, 175 - TextSize(pv.FLabelFont, u"5").cx, 30, u"5", pv.FLabelFont, White);
}

TEST_F(PieTest, StartAngleTurnsTheFirstWedgeCounterClockwise) {
    struct Case {
        float startAngle;
        TPixelCase first, second;
    };
    const Case cases[] = {
        {0, {"right half is the first item", 225, 150, Red}, {"left half is the second", 125, 150, Blue}},
        {90, {"top half is the first item", 175, 100, Red}, {"bottom half is the second", 175, 200, Blue}},
    };
    for (const Case& c : cases) {
        TPlotvane engine(kUS);
        engine.FStartAngle = c.startAngle;
        engine.AddData(u"A", 1, u"FF0000");
        engine.AddData(u"B", 1, u"0000FF");
        const TBitmap picture = Render(engine);
        ExpectPixels(picture, std::span(&c.first, 2));
    }
}

TEST_F(PieTest, FirstOfTwoEqualWedgesIsLabelledRightOfTheCentre) {
    pv.AddData(u"A", 1, u"FF0000");
    pv.AddData(u"B", 1, u"0000FF");
    const TBitmap picture = Render(pv);
    // Mid angle pi/2: lx = Round(175 + 110.5) = 286, ly = 150 - D = 149.
    ExpectTextCell(picture, 286, 137, u"A", pv.FLabelFont, White);
    ExpectTextCell(picture, 286, 150, u"1", pv.FLabelFont, White);
}

TEST_F(PieTest, ZeroItemGetsNoWedgeLabelOrArea) {
    pv.FIMLegend = false;
    pv.AddData(u"A", 1, u"FF0000");
    pv.AddData(u"Zero", 0, u"00FF00");
    pv.AddData(u"C", 1, u"0000FF");
    for (const char16_t* name : {u"a", u"zero", u"c"}) pv.AddMapArea(name, name, u"");
    const TBitmap picture = Render(pv);
    EXPECT_EQ(CountOf(picture, Green, {0, 0, 300, 300}), 0) << "only its legend square is green";
    EXPECT_EQ(picture.Pixel(225, 150), Red);
    EXPECT_EQ(picture.Pixel(125, 150), Blue);
    const std::u16string& map = pv.FImageMapText;
    EXPECT_EQ(map.find(u"zero"), std::u16string::npos);
    // Areas keep the item's own index: the third item takes link entry 2.
    EXPECT_NE(map.find(u"<area shape=\"poly\" coords=\"175,250,175,150,175,50,104,79,74,150,104,221\" href=\"c\""),
              std::u16string::npos)
        << std::string(map.begin(), map.end());
}

TEST_F(PieTest, WedgeOverFiveAndAHalfRadiansHasNoSeam) {
    pv.FShowLabel = false;
    pv.FShowNumbers = false;
    pv.AddData(u"Big", 9, u"FF0000");
    pv.AddData(u"Small", 1, u"0000FF");
    pv.AddMapArea(u"big.htm", u"Big", u"");
    const TBitmap picture = Render(pv);
    // The two halves meet on the radius from the centre to P(5) = (79, 179); the
    // box holds that radius and nothing else in the outline colour.
    EXPECT_EQ(CountOf(picture, Black, {85, 152, 150, 178}), 0);
    EXPECT_EQ(picture.Pixel(127, 164), Red);
    EXPECT_EQ(picture.Pixel(76, 150), Black) << "outline stays";
    // Both halves report an area, with the angles of the whole wedge.
    const std::u16string& map = pv.FImageMapText;
    EXPECT_NE(map.find(u"coords=\"79,179,175,150,175,250,"), std::u16string::npos);
    EXPECT_NE(map.find(u"coords=\"116,231,175,150,79,179,"), std::u16string::npos);
}

TEST_F(PieTest, DiameterIsMadeOddAndReadsBackSo) {
    const std::pair<Word, Word> cases[] = {{200, 201}, {201, 201}, {0, 1}, {65534, 65535}};
    for (const auto& [set, drawn] : cases) {
        TPlotvane engine(kUS);
        engine.FPieDia = set;
        engine.AddData(u"A", 1, u"FF0000");
        Render(engine);
        EXPECT_EQ(engine.FPieDia, drawn) << "PieDia " << set;
    }
}

TEST_F(PieTest, PercentTextsShareOutTheTotal) {
    pv.FShowPercent = true;
    pv.AddData(u"A", 1, u"FF0000");
    pv.AddData(u"B", 3, u"0000FF");
    const TBitmap picture = Render(pv);
    // Mid angles pi/4 (right half, starts at lx 253) and 5pi/4 (left half, ends at lx 97).
    ExpectTextCell(picture, 253, 235, u"25%", pv.FLabelFont, White);
    ExpectTextCell(picture, 97 - TextSize(pv.FLabelFont, u"75%").cx, 65, u"75%", pv.FLabelFont, White);
}

TEST_F(PieTest, NegativeValueKeepsItsSignInTheTextButNotInTheWedge) {
    pv.AddData(u"A", -1, u"FF0000");
    pv.AddData(u"B", 3, u"0000FF");
    const TBitmap picture = Render(pv);
    ExpectTextCell(picture, 253, 235, u"-1", pv.FLabelFont, White);

    pv.FShowLabel = false;
    pv.FShowNumbers = false;
    const TBitmap negative = Render(pv);
    TPlotvane positive(kUS);
    positive.FShowLabel = false;
    positive.FShowNumbers = false;
    positive.AddData(u"A", 1, u"FF0000");
    positive.AddData(u"B", 3, u"0000FF");
    const TBitmap expected = Render(positive);
    int differing = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) differing += negative.Pixel(x, y) != expected.Pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(PieTest, NumberAloneSitsHalfAFontAboveTheLabelRow) {
    pv.FShowLabel = false;
    pv.AddData(u"A", 1, u"FF0000");
    pv.AddData(u"B", 3, u"0000FF");
    const TBitmap picture = Render(pv);
    ExpectTextCell(picture, 253, 234 - 11 / 2, u"1", pv.FLabelFont, White);
}

TEST_F(PieTest, LabelBackgroundFollowsLabelTransparent) {
    pv.FLabelBGColour = Yellow;
    pv.AddData(u"A", 1, u"FF0000");
    pv.AddData(u"B", 3, u"0000FF");
    EXPECT_GT(CountOf(Render(pv), Yellow), 0);
    pv.FLabelTransparent = true;
    EXPECT_EQ(CountOf(Render(pv), Yellow), 0);
}

}  // namespace
}  // namespace pv::test
