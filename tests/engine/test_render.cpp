// The render driver: data checks, the colour census and the bitmap it gives,
// the copy handed to the caller, extra lines, and settings that must never
// break a rendering.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/errors.h"
#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

// Distinct colours, none of them black or white (the settings' own colours).
std::u16string DataColour(int i) {
    // Only the low eight bits of i reach the text, so i and i + 256 give the same colour; every
    // caller here stays below 256. For i = 26 the digits are 1 and A, giving "011A02".
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string s = u"01";
    s += digits[(i >> 4) & 15];
    s += digits[i & 15];
    s += u"02";
    return s;
}

// The format steps up when the colour count passes 16 and again when it passes 256. The cases sit
// on each side of both steps: 16 and 17 colours, then 256 and 257, counting the two default
// colours.
TEST(Census, PixelFormatFollowsTheNumberOfDistinctColours) {
    // The default settings bring two colours of their own: black and white.
    const std::pair<int, TPixelFormat> cases[] = {
        {14, TPixelFormat::pf4bit}, {15, TPixelFormat::pf8bit}, {254, TPixelFormat::pf8bit},
        {255, TPixelFormat::pf24bit}};
    for (const auto& [dataColours, format] : cases) {
        TPlotvane pv(kUS);
        // Empty names and equal values keep the picture simple; only the number of distinct colour
        // texts matters to the census.
        for (int i = 0; i < dataColours; ++i) pv.AddData(u"", 1, DataColour(i));
        pv.AddData(u"", 1, DataColour(0));  // a repeat adds nothing
        const TBitmap picture = Render(pv);
        EXPECT_EQ(picture.PixelFormat(), format) << dataColours + 2 << " colours";
        // ColoursUsed holds each distinct colour once, including the two the settings bring, so
        // its size is the same count that chose the format.
        EXPECT_EQ(pv.ColoursUsed.size(), std::size_t(dataColours + 2));
    }
}

// The colours of extra lines count in the census as well as those of the data items.
TEST(Census, PaletteHoldsTheColoursInSortedOrder) {
    TPlotvane pv(kUS);
    pv.AddData(u"A", 1, u"ff0000");
    pv.AddData(u"B", 1, u"00FF00");
    pv.AddExtraLine(0, 0, 1, 1, 1, TPenStyle::psSolid, Blue);  // "0000FF"
    const TBitmap picture = Render(pv);
    ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf4bit);
    // Five colours fit the 4-bit format, whose sixteen palette entries are zero past the fifth.
    // The lower-case "ff0000" still takes Red's single place.
    const std::vector<TColor> expected = {Black, Blue, Green, Red, White, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(picture.Palette(), expected);
}

TEST(RenderDriver, EachGraphTypeNeedsItsOwnData) {
    struct Case {
        const char* what;
        TGraphType type;
        std::function<void(TPlotvane&)> setup;
    };
    // Bars need AddData items, a line graph needs points, and stacked bars need stacked data. The
    // two empty setups check the same refusal when nothing at all was added.
    const Case cases[] = {
        {"bars without named values", dgtVBar, [](TPlotvane& p) { p.AddPoint(1, 1, u"FF0000", u"L"); }},
        {"horizontal bars without named values", dgtHBar, [](TPlotvane&) {}},
        {"line graph with named values only", dgtLine, [](TPlotvane& p) { p.AddData(u"A", 1, u"FF0000"); }},
        {"stacked bars with named values only", dgtVStackedBar, [](TPlotvane& p) { p.AddData(u"A", 1, u"FF0000"); }},
        {"horizontal stacked bars", dgtHStackedBar, [](TPlotvane&) {}},
    };
    for (const Case& c : cases) {
        TPlotvane pv(kUS);
        c.setup(pv);
        // The caller's bitmap is given a size of its own so that a refused call can be seen to
        // leave both the object and its 7 x 7 size in place.
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetSize(7, 7);
        const TBitmap* before = bitmap.get();
        try {
            pv.GetGraph(bitmap, c.type);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "No data items or points defined.") << c.what;
        }
        EXPECT_EQ(bitmap.get(), before) << c.what << ": caller's bitmap untouched";
        EXPECT_EQ(bitmap->Width(), 7);
    }
}

TEST(RenderDriver, GraphTypeOutOfRangeIsRefused) {
    TPlotvane pv(kUS);
    pv.AddData(u"A", 1, u"FF0000");
    std::unique_ptr<TBitmap> bitmap;
    try {
        // The six graph types run from dgtPie to dgtHStackedBar, so 6 is just past them and -1
        // just before. Handle refuses both the same way GetGraph does.
        pv.GetGraph(bitmap, TGraphType(6));
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Invalid graph type.");
    }
    EXPECT_THROW(pv.Handle(TGraphType(-1)), EInvalidGraphic);
}

TEST(RenderDriver, PieWithoutATotalHasNoPixels) {
    // With no items or only zero values the total is zero. The picture is then 0 x 0 even though a
    // title and a free text would otherwise draw something.
    for (bool withItems : {false, true}) {
        TPlotvane pv(kUS);
        if (withItems) {
            pv.AddData(u"A", 0, u"FF0000");
            pv.AddData(u"B", 0, u"00FF00");
        }
        pv.FTitle = u"Title";
        pv.AddText(u"free", 1, 1, 0);
        const TBitmap picture = Render(pv);
        EXPECT_EQ(picture.Width(), 0);
        EXPECT_EQ(picture.Height(), 0);
    }
}

TEST(RenderDriver, CallerGetsACopyAndTheEngineKeepsThePicture) {
    TPlotvane pv(kUS);
    pv.FWidth = 320;
    pv.FHeight = 240;
    pv.AddData(u"A", 1, u"FF0000");
    auto bitmap = std::make_unique<TBitmap>();
    // The 5 x 5 preset must be replaced by the 320 x 240 picture, not drawn into.
    bitmap->SetSize(5, 5);
    pv.GetGraph(bitmap, dgtPie);
    ASSERT_NE(pv.FBitmap, nullptr);
    EXPECT_NE(bitmap.get(), pv.FBitmap.get());
    EXPECT_EQ(bitmap->Width(), 320);
    EXPECT_EQ(bitmap->Height(), 240);
    // The pie centre stays at (175, 150) whatever FWidth and FHeight are, so the pixel there is
    // the single wedge's red in both the copy and the engine's own bitmap.
    EXPECT_EQ(bitmap->Pixel(175, 150), Red);
    EXPECT_EQ(pv.FBitmap->Pixel(175, 150), Red);
    EXPECT_EQ(bitmap->Palette(), pv.FBitmap->Palette());
}

// The output members' way: the same picture and map, but the engine's own
// bitmap is handed over, not copied, and the engine keeps none.
TEST(RenderDriver, ReleaseGraphHandsOverTheSamePicture) {
    TPlotvane pv(kUS);
    pv.FWidth = 320;
    pv.FHeight = 240;
    pv.FUseImageMap = true;
    pv.AddData(u"A", 1, u"FF0000");
    pv.AddData(u"B", 2, u"00FF00");
    std::unique_ptr<TBitmap> copy;
    pv.GetGraph(copy, dgtPie);
    const std::u16string map = pv.FImageMapText;
    // ReleaseGraph renders again for the type given, so this second pie is compared with the copy
    // that GetGraph made from the same data.
    const std::unique_ptr<TBitmap> released = pv.ReleaseGraph(dgtPie);
    EXPECT_EQ(pv.FBitmap, nullptr);
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(pv.FImageMapText, map);
    ASSERT_EQ(released->Palette(), copy->Palette());
    ASSERT_EQ(released->Height(), copy->Height());
    // Each row is compared as raw bytes over the copy's RowBytes, so equal palettes plus equal
    // bytes mean the same indexed picture.
    for (int y = 0; y < copy->Height(); ++y)
        ASSERT_TRUE(std::equal(copy->ScanLine(y), copy->ScanLine(y) + copy->RowBytes(), released->ScanLine(y))) << y;
    // With only named values and no points, a line graph is refused here just as GetGraph refuses
    // it.
    EXPECT_THROW(pv.ReleaseGraph(dgtLine), EInvalidGraphic);
}

TEST(RenderDriver, TextMeasuresUseTheSelectedFont) {
    TPlotvane pv(kUS);
    // PrepareCanvas creates FBitmap, so its canvas exists before the font is set. The measure
    // calls read whatever font that canvas holds.
    PrepareCanvas(pv);
    pv.FBitmap->Canvas().Font = pv.FLabelFont;
    EXPECT_EQ(pv.MeasureTextWidth(u""), 0);
    const int small = pv.MeasureTextWidth(u"Wide text");
    EXPECT_GT(small, 0);
    EXPECT_GT(pv.MeasureTextHeight(u"Wide text"), 0);
    pv.FBitmap->Canvas().Font.Size = 16;
    EXPECT_GT(pv.MeasureTextWidth(u"Wide text"), small);
}

TEST(ExtraLines, DrawnOverEverythingWithTheirOwnPen) {
    TPlotvane pv(kUS);
    pv.AddData(u"A", 1, u"0000FF");
    // The opaque free text and the legend both lie under row 20 near column 330, so the red line
    // must be drawn after them to show there.
    pv.AddText(u"XXXXXXXX", 320, 15, 0);
    pv.FTextTransparent = false;
    pv.AddExtraLine(0, 20, 400, 20, 3, TPenStyle::psSolid, Red);
    pv.AddExtraLine(175, 0, 175, 300, 1, TPenStyle(9), Green);  // unknown style: solid
    const TBitmap picture = Render(pv);
    // A pen of width 3 centred on row 20 covers rows 19 to 21. The vertical line crosses the pie
    // centre, and three green pixels in a row below it rule out a dashed or dotted pen for the
    // unknown style.
    const TPixelCase cases[] = {
        {"over the background", 10, 20, Red},  {"three pixels thick", 10, 19, Red},
        {"three pixels thick", 10, 21, Red},   {"not four", 10, 22, White},
        {"over the legend and free text", 330, 20, Red},
        {"vertical line over the pie", 175, 150, Green}, {"solid, not dashed", 175, 151, Green},
        {"solid, not dashed", 175, 152, Green}, {"solid, not dashed", 175, 153, Green},
    };
    ExpectPixels(picture, cases);
}

// The free-text step sets the brush even when there is no free text, so the
// gaps of a dotted line show the background or TextBGColor, never the title's.
TEST(ExtraLines, GapsFollowTheFreeTextBackgroundRule) {
    const struct {
        const char* what;
        bool transparent;
        TColor gaps;
    } cases[] = {{"transparent free texts", true, White}, {"opaque free texts", false, Blue}};
    for (const auto& c : cases) {
        TPlotvane pv(kUS);
        pv.AddData(u"A", 1, u"00FF00");
        pv.FTitleBGColour = Yellow;  // the brush the title step leaves
        pv.FTextTransparent = c.transparent;
        pv.FTextBGColor = Blue;
        // On a dotted pen, column 10 of row 290 is a dot and column 11 a gap. That gap takes the
        // brush left by the free-text step, which is white when transparent and TextBGColor
        // otherwise.
        pv.AddExtraLine(0, 290, 100, 290, 1, TPenStyle::psDot, Red);
        const TBitmap picture = Render(pv);
        const TPixelCase pixels[] = {{c.what, 10, 290, Red}, {c.what, 11, 290, c.gaps}};
        ExpectPixels(picture, pixels);
    }
}

TEST(ExtraLines, MalformedEntryFailsTheRendering) {
    TPlotvane pv(kUS);
    pv.AddData(u"A", 1, u"FF0000");
    // The fourth field is not an integer, so parsing the entry throws during rendering, after the
    // data checks have passed.
    pv.ExtraLines.push_back(u"1,2,3,x,1,0,255");
    auto bitmap = std::make_unique<TBitmap>();
    const TBitmap* before = bitmap.get();
    try {
        pv.GetGraph(bitmap, dgtPie);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
    }
    // A failed rendering leaves the caller's pointer as it was.
    EXPECT_EQ(bitmap.get(), before);
}

// Whatever a script sets, a rendering ends with a picture or a clear error.
TEST(RenderDriver, HostileSettingsNeverBreakARendering) {
    const std::u16string huge(100000, u'W');
    struct Case {
        const char* what;
        std::function<void(TPlotvane&)> setup;
    };
    const Case cases[] = {
        {"zero width", [](TPlotvane& p) { p.FWidth = 0; }},
        {"zero height", [](TPlotvane& p) { p.FHeight = 0; }},
        {"largest picture", [](TPlotvane& p) { p.FWidth = p.FHeight = 65535; }},
        {"largest pie", [](TPlotvane& p) { p.FPieDia = 65535; }},
        {"largest pie with a large wedge on a large picture",
         [](TPlotvane& p) {
             // The values make the total 1 + 2 + 50 = 53, because the negative value counts by its
             // size in the wedge. The big item's wedge is therefore 50 / 53 of 2 pi, about 5.93
             // radians, over the 5.5 that splits a wedge.
             p.FWidth = p.FHeight = 6000;
             p.FCentreX = p.FCentreY = 3000;
             p.FPieDia = 65535;
             p.AddData(u"big", 50, u"00FF00");
         }},
        {"pie far outside", [](TPlotvane& p) { p.FCentreX = p.FCentreY = 65535; }},
        {"largest offset", [](TPlotvane& p) { p.FOffset = 65535; }},
        {"huge start angle", [](TPlotvane& p) { p.FStartAngle = 1e30f; }},
        {"large start angle", [](TPlotvane& p) { p.FStartAngle = 1e9f; }},
        {"NaN start angle", [](TPlotvane& p) { p.FStartAngle = std::numeric_limits<float>::quiet_NaN(); }},
        {"infinite start angle", [](TPlotvane& p) { p.FStartAngle = std::numeric_limits<float>::infinity(); }},
        {"many decimals", [](TPlotvane& p) { p.FDecimals = 100000; }},
        {"many fixed decimals", [](TPlotvane& p) { p.FDecimals = std::numeric_limits<Integer>::min(); }},
        {"largest legend", [](TPlotvane& p) { p.FSquare = p.FPadding = p.FLegendX = p.FLegendY = 65535; }},
        {"legend anchored far", [](TPlotvane& p) { p.FLegendAlign = dgtaBottomRight; p.FSquare = 65535; }},
        {"zero square and padding", [](TPlotvane& p) { p.FSquare = p.FPadding = 0; }},
        {"huge texts",
         [&huge](TPlotvane& p) {
             p.FTitle = huge;
             p.AddData(huge, 1, u"00FF00");
             p.AddText(huge, 0, 0, 33);
         }},
        {"empty names", [](TPlotvane& p) { p.AddData(u"", 1, u"00FF00"); }},
        {"thousands of items",
         [](TPlotvane& p) {
             // Five thousand items cycle through values 1 to 7 under one repeated name and colour
             // text.
             for (int i = 0; i < 5000; ++i) p.AddData(u"Item", 1 + i % 7, u"R");
         }},
        {"odd free texts",
         [](TPlotvane& p) {
             // These free texts use the widest integer coordinates with a huge angle, and a NaN
             // angle at an ordinary place.
             p.AddText(u"a", std::numeric_limits<Integer>::max(), std::numeric_limits<Integer>::min(), 1e30f);
             p.AddText(u"b", 10, 10, std::numeric_limits<float>::quiet_NaN());
         }},
        {"odd fonts",
         [](TPlotvane& p) {
             p.FLabelFont.Size = 0;
             p.FLegendFont.Size = -8;
             p.FTitleFont.Size = 300;
             p.FTitle = u"T";
         }},
        {"extreme font sizes",
         [](TPlotvane& p) {
             p.FLabelFont.Size = std::numeric_limits<int>::min();
             p.FLegendFont.Size = std::numeric_limits<int>::max();
         }},
        {"huge values", [](TPlotvane& p) { p.AddData(u"x", 1e308, u"00FF00"); p.AddData(u"y", 1e308, u"0000FF"); }},
        {"odd extra lines",
         [](TPlotvane& p) {
             p.AddExtraLine(-100000, -5, 100000, 5, 1000, TPenStyle::psDash, Red);
             p.AddExtraLine(0, 0, 10, 10, -3, TPenStyle::psDot, Red);
             p.ExtraLines.push_back(u"1,1,2,2,1,77,-1");
         }},
    };
    for (const Case& c : cases) {
        TPlotvane pv(kUS);
        // Every case starts from one positive item, one negative item and one map area before its
        // own setup runs.
        pv.AddData(u"A", 1, u"FF0000");
        pv.AddData(u"B", -2, u"0000FF");
        pv.AddMapArea(u"u", u"t", u"");
        c.setup(pv);
        try {
            std::unique_ptr<TBitmap> bitmap;
            pv.GetGraph(bitmap, dgtPie);
            // The zero-size cases pass here too, since a width of 0 must come back as 0.
            EXPECT_EQ(bitmap->Width(), pv.FWidth) << c.what;
        } catch (const Exception& e) {
            // Any other exception, or any other message, fails the case. The only failure allowed
            // is running out of memory for the largest picture.
            EXPECT_STREQ(e.what(), "Not enough memory for a bitmap of 65535 x 65535 pixels.") << c.what;
        }
    }
}

}  // namespace
}  // namespace pv::test
