// Pictures at Scale: the chart laid out in its own units and drawn magnified, the
// image map in chart units as at Scale 1.
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "platform/errors.h"
#include "tests/engine/test_render_support.h"
#include "tests/support/magnified.h"

namespace pv::test {
namespace {

void AddFruit(TPlotvane& pv) {
    pv.AddData(u"Apple", 5, u"FF0000");
    pv.AddData(u"Pear", 3, u"00FF00");
    pv.AddData(u"Plum", 2, u"0000FF");
}

// Data for every graph type.
void AddEverything(TPlotvane& pv) {
    AddFruit(pv);
    for (int i = 0; i < 6; ++i) {
        pv.AddPoint(i, 3 + i % 4, u"FF0000", u"North");
        pv.AddPoint(i, 7 - i % 3, u"0000FF", u"South");
    }
    pv.AddStackedData(u"Q1", u"A", 4, u"FF0000");
    pv.AddStackedData(u"Q1", u"B", 2, u"0000FF");
    pv.AddStackedData(u"Q2", u"A", 3, u"FF0000");
    pv.AddStackedData(u"Q2", u"B", 5, u"0000FF");
}

constexpr TGraphType kAllTypes[] = {dgtPie, dgtVBar, dgtHBar, dgtLine, dgtVStackedBar, dgtHStackedBar};

TEST(RasterScale, PicturesAreWidthAndHeightTimesTheScale) {
    struct Case {
        double scale;
        Word width, height;
        int pixelsAcross, pixelsDown;
    };
    const Case cases[] = {
        {2, 400, 300, 800, 600},
        {1.5, 401, 301, 602, 452},  // 601.5 and 451.5 round up
        {1.25, 400, 300, 500, 375},
        {4, 120, 90, 480, 360},
        {0.5, 400, 300, 400, 300},  // held to 1
        {9, 50, 40, 200, 160},      // held to 4
    };
    for (const Case& c : cases) {
        TPlotvane pv(kUS);
        AddEverything(pv);
        pv.FWidth = c.width;
        pv.FHeight = c.height;
        pv.SetScale(c.scale);
        for (TGraphType type : kAllTypes) {
            const TBitmap picture = Render(pv, type);
            EXPECT_EQ(picture.Width(), c.pixelsAcross) << "scale " << c.scale << ", type " << int(type);
            EXPECT_EQ(picture.Height(), c.pixelsDown) << "scale " << c.scale << ", type " << int(type);
        }
        const HBITMAP handle = pv.Handle(dgtVBar);
        THandleInfo info;
        ASSERT_TRUE(GetHandleInfo(handle, info));
        EXPECT_EQ(info.Width, c.pixelsAcross) << "handle at scale " << c.scale;
        EXPECT_EQ(info.Height, c.pixelsDown) << "handle at scale " << c.scale;
        EXPECT_TRUE(DeleteObject(handle));
    }
}

// Going back to Scale 1 gives the unscaled picture again, byte for byte.
TEST(RasterScale, ScaleOneAfterAnotherScaleIsTheUnscaledPicture) {
    TPlotvane pv(kUS);
    AddEverything(pv);
    for (TGraphType type : kAllTypes) {
        const std::vector<std::uint8_t> before = EncodeBmp(Render(pv, type));
        pv.SetScale(3);
        Render(pv, type);
        pv.SetScale(1);
        EXPECT_EQ(EncodeBmp(Render(pv, type)), before) << "type " << int(type);
    }
}

// The wedges, outline and seam at Scale 2 and 3 are the Scale-1 pie magnified
// everywhere but along its edges.
TEST(RasterScale, PieWedgesAreTheUnitPieMagnifiedOffTheirEdges) {
    struct Case {
        const char* what;
        double values[3];
    };
    const Case cases[] = {{"three wedges", {5, 3, 2}}, {"a large wedge with its seam", {9, 1, 0}}};
    for (const Case& c : cases) {
        for (int s : {2, 3}) {
            TPlotvane pv(kUS);
            pv.FShowLabel = false;
            pv.FShowLegend = false;
            pv.FStartAngle = 20;
            const char16_t* colours[] = {u"FF0000", u"00FF00", u"0000FF"};
            for (int i = 0; i < 3; ++i)
                if (c.values[i] > 0) pv.AddData(u"x", c.values[i], colours[i]);
            const TBitmap unit = Render(pv);
            pv.SetScale(s);
            const TBitmap big = Render(pv);
            EXPECT_EQ(MagnifiedMismatches(unit, big, s, true), 0) << c.what << " at scale " << s;
            // The edge band is a small part of the disc (radius 100 chart pixels).
            const double disc = std::numbers::pi * 100 * 100 * s * s;
            EXPECT_LT(MagnifiedMismatches(unit, big, s, false), disc / 20) << c.what << " at scale " << s;
        }
    }
}

// Bars, axes and grid lie on whole chart pixels: the bar chart magnifies exactly
// but for its texts.
TEST(RasterScale, BarChartWithoutTextsIsExactlyMagnified) {
    TPlotvane pv(kUS);
    AddFruit(pv);
    pv.FShowGrid = true;
    pv.FShowLegend = false;
    pv.FShowNumbers = false;
    pv.FShowLabel = false;
    pv.FShowBarTotal = false;
    const TBitmap unit = Render(pv, dgtVBar);
    pv.SetScale(2);
    const TBitmap big = Render(pv, dgtVBar);
    int mismatches = 0;
    // The plot area with its axis line: right of the axis labels, above the category names.
    for (int y = 2 * (pv.FOriginY - pv.FMaxY); y < 2 * (pv.FOriginY + 1); ++y)
        for (int x = 2 * pv.FOriginX; x < 2 * (pv.FOriginX + pv.FMaxX); ++x)
            mismatches += big.Pixel(x, y) != unit.Pixel(x / 2, y / 2);
    EXPECT_EQ(mismatches, 0);
}

TEST(RasterScale, TitleIsTwiceAsTallWithinAPixel) {
    TPlotvane pv(kUS);
    AddFruit(pv);
    constexpr TColor kTitleInk = RGB(0x12, 0x34, 0x56);
    pv.FTitle = u"HELLO";
    pv.FTitleFont.Color = kTitleInk;
    pv.FTitleFont.Size = 14;
    struct TInk {
        int top = std::numeric_limits<int>::max(), bottom = -1, left = std::numeric_limits<int>::max(), right = -1;
    };
    const auto inkOf = [&](const TBitmap& b) {
        TInk ink;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (b.Pixel(x, y) == kTitleInk) {
                    ink = {std::min(ink.top, y), std::max(ink.bottom, y + 1), std::min(ink.left, x),
                           std::max(ink.right, x + 1)};
                }
        return ink;
    };
    const TInk unit = inkOf(Render(pv));
    ASSERT_GT(unit.bottom, unit.top);
    pv.SetScale(2);
    const TInk big = inkOf(Render(pv));
    EXPECT_NEAR(big.bottom - big.top, 2 * (unit.bottom - unit.top), 1);
    EXPECT_NEAR(big.top, 2 * unit.top, 1);
    EXPECT_NEAR(big.left, 2 * unit.left, 2);
    EXPECT_NEAR(big.right - big.left, 2 * (unit.right - unit.left), 5);  // five capitals
}

// The map stays in chart units: the same markup at every scale.
TEST(RasterScale, ImageMapIsTheSameAtEveryScale) {
    for (TGraphType type : kAllTypes) {
        TPlotvane pv(kUS);
        AddEverything(pv);
        pv.FShowLinesWithBars = true;
        for (int i = 0; i < 6; ++i) pv.AddMapArea(u"item.htm?n=" + std::u16string(1, char16_t(u'0' + i)), u"T", u"");
        Render(pv, type);
        const std::u16string unitMap = pv.FImageMapText;
        ASSERT_NE(unitMap.find(u"<area"), std::u16string::npos) << "type " << int(type);
        for (double s : {2.0, 1.5, 4.0}) {
            pv.SetScale(s);
            Render(pv, type);
            EXPECT_EQ(pv.FImageMapText, unitMap) << "type " << int(type) << " at scale " << s;
        }
    }
}

// A picture that fits at Scale 1 but not at Scale 4 fails as any too large one does.
TEST(RasterScale, TooLargeAtTheScaleIsTheNormalMemoryError) {
    TPlotvane pv(kUS);
    AddFruit(pv);
    pv.FWidth = 10000;
    pv.FHeight = 9000;
    // 4 bits a pixel for the pie's few colours: well within the limit unscaled.
    ASSERT_LT(std::int64_t(10000) * 9000 / 2, kMaxBitmapBytes);
    pv.SetScale(4);
    for (TGraphType type : {dgtPie, dgtVBar}) {
        try {
            Render(pv, type);
            ADD_FAILURE() << "no error for type " << int(type);
        } catch (const EOutOfResources& e) {
            EXPECT_STREQ(e.what(), "Not enough memory for a bitmap of 40000 x 36000 pixels.");
        }
    }
    EXPECT_THROW(pv.Handle(dgtPie), EOutOfResources);
}

}  // namespace
}  // namespace pv::test
