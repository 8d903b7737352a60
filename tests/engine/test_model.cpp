/*
 * Exercises the plot model TPlotvane without drawing anything: its default settings, how it stores
 * every number as text formatted with the FormatSettings it was built with, how reads past the end
 * fall back, how colour texts are normalised, how points are regrouped into runs of one colour,
 * and which state ClearData resets or keeps. Each test builds its own instance, mostly on the US
 * or the comma-decimal settings from the test support header, so no state passes between tests.
 * Expectations are read straight from the public lists, so the stored text format is itself
 * checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/plotvane.h"
#include "platform/text/utf.h"
#include "tests/support/regional.h"

namespace pv {
namespace {

using test::kComma;
using test::kUS;

// Word fields hold 16 bits: a larger value keeps its low 16 bits.
template <typename... T>
constexpr bool AllWords = (std::is_same_v<T, Word> && ...);

TEST(Model, Defaults) {
    TPlotvane g(kUS);
    // Checked at compile time, so the wrap-around shown just below holds for every listed size and
    // position field, not only for FWidth.
    static_assert(AllWords<decltype(g.FWidth), decltype(g.FHeight), decltype(g.FCentreX),
                           decltype(g.FCentreY), decltype(g.FPieDia), decltype(g.FOffset),
                           decltype(g.FLegendX), decltype(g.FLegendY), decltype(g.FSquare),
                           decltype(g.FPadding), decltype(g.FTitleX), decltype(g.FTitleY),
                           decltype(g.FOriginX), decltype(g.FOriginY), decltype(g.FMaxX),
                           decltype(g.FMaxY), decltype(g.FXAxisNegative),
                           decltype(g.FYAxisNegative), decltype(g.FXMarkSize),
                           decltype(g.FYMarkSize), decltype(g.FLineWidth),
                           decltype(g.FPointSize)>);
    g.FWidth = Word(70000);
    // 70000 minus 65536 leaves 4464, the low 16 bits.
    EXPECT_EQ(g.FWidth, 4464);

    // A fresh instance, since the first one's width was just overwritten.
    TPlotvane d(kUS);
    // Gathered into int so one comparison reports every mismatch by position; the order here must
    // match the expected list below field by field.
    const std::vector<int> words = {d.FWidth,   d.FHeight,  d.FCentreX, d.FCentreY, d.FPieDia,
                                    d.FOffset,  d.FLegendX, d.FLegendY, d.FSquare,  d.FPadding,
                                    d.FTitleX,  d.FTitleY,  d.FOriginX, d.FOriginY, d.FMaxX,
                                    d.FMaxY,    d.FXAxisNegative, d.FYAxisNegative,
                                    d.FXMarkSize, d.FYMarkSize, d.FLineWidth, d.FPointSize};
    EXPECT_EQ(words, (std::vector<int>{400, 300, 175, 150, 200, 10, 320, 10, 8, 5, 0, 0, 50,
                                       250, 250, 200, 0, 0, 4, 4, 1, 2}));
    const std::vector<TColor> whites = {d.FBGColour, d.FTransColour, d.FPlotAreaColor,
                                        d.FLabelBGColour, d.FLegendBGColour, d.FTitleBGColour,
                                        d.FAxisTextBGColour, d.FTextBGColor,
                                        d.FLineGraphTextBGColor, d.FStackedTextBGColor};
    for (TColor c : whites) EXPECT_EQ(c, 0xFFFFFFu);
    for (TColor c : {d.FGraphPen, d.FGridColour, d.FLineGraphLeaderColor,
                     d.FLineGraphBorderColor, d.FTrendLineColour})
        EXPECT_EQ(c, 0u);
    const std::vector<bool> trues = {d.FShowLabel, d.FShowNumbers, d.FShowLegend,
                                     d.FShowLegendBox, d.FLegendVertical, d.FTextTransparent,
                                     d.FXValuesVertical, d.FShowTotalIfZero, d.FShowLine,
                                     d.FStackedTextTransparent, d.FIMDataArea, d.FIMLabel,
                                     d.FIMLegend, d.FLineGraphTextTransparent};
    for (bool b : trues) EXPECT_TRUE(b);
    const std::vector<bool> falses = {
        d.FTransparent, d.FShowPercent, d.FLabelVertical, d.FLabelTransparent, d.FShowSeparator,
        d.FShowSeparatorX, d.FShowSeparatorY, d.FLegendInvert, d.FLegendHideEmptyNames,
        d.FCustomLegend, d.FTitleTransparent, d.FAxisTextTransparent, d.FShowBarTotal,
        d.FBarTotalVertical, d.FShowGrid, d.FHideVGrid, d.FHideHGrid, d.FShowPlotBorder,
        d.FUseXAxisLabels, d.FUseYAxisLabels, d.FUseXAxisDates, d.FUseYAxisDates,
        d.FLineGraphTextLeader, d.FLineGraphTextBorder, d.FShowLinesWithBars,
        d.FShowStackedValues, d.FShowTrendLine, d.FUseImageMap};
    for (bool b : falses) EXPECT_FALSE(b);
    for (const TFont* f : {&d.FLabelFont, &d.FLegendFont, &d.FTitleFont, &d.FAxisTextFont,
                           &d.FTextFont, &d.FLineGraphFont, &d.FStackedTextFont}) {
        EXPECT_EQ(f->Name, u"Arial");
        EXPECT_EQ(f->Size, 8);
        EXPECT_EQ(f->Color, 0u);
        // Of the seven fonts, only the title font is bold by default.
        EXPECT_EQ(f->Bold, f == &d.FTitleFont);
        EXPECT_FALSE(f->Italic || f->Underline || f->StrikeOut);
    }
    EXPECT_EQ(d.FGridStyle, TPenStyle::psDot);
    EXPECT_EQ(d.FLegendAlign, dgtaTopLeft);
    EXPECT_EQ(d.FTitleTextAlign, dgtaTopLeft);
    EXPECT_EQ(d.FLineGraphTextAlign, dgtaTopLeft);
    EXPECT_EQ(d.FPointStyle, dgpsNone);
    EXPECT_EQ(d.FStackedTextAlign, dgstCentreH);
    EXPECT_EQ(d.FDateTimeFormat, dtDateTime);
    EXPECT_EQ(d.FIMName, u"map1");
    EXPECT_EQ(d.FTrendLineWidth, 1);
    EXPECT_EQ(d.FRNDColour, 0);
    EXPECT_EQ(d.XLinePX, 1.0);
    EXPECT_EQ(d.YLinePX, 1.0);
    EXPECT_EQ(d.DataCount(), 0);
    // The instance keeps the very settings object it was given, compared by address, so that
    // object must outlive it; built without an argument, it binds to the process-wide settings.
    EXPECT_EQ(&d.fs, &kUS);
    EXPECT_EQ(&TPlotvane().fs, &FormatSettings::Process());
}

TEST(Model, ValuesAreStoredAsFifteenDigitText) {
    struct Case {
        const FormatSettings* fs;
        double value;
        const char16_t* stored;
        double readBack;
        const char16_t* stackedStored;  // the absolute value
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 0.1 + 0.2 is 0.30000000000000004 in binary, which fifteen significant digits round to 0.3;
    // one third keeps exactly fifteen threes; NaN and negative infinity are stored as 0; large and
    // small magnitudes use E notation with the settings' decimal separator.
    const Case cases[] = {
        {&kUS, -12.5, u"-12.5", -12.5, u"12.5"},
        {&kUS, 0.1 + 0.2, u"0.3", 0.3, u"0.3"},
        {&kUS, 1.0 / 3, u"0.333333333333333", 0.333333333333333, u"0.333333333333333"},
        {&kUS, 1e300, u"1E300", 1e300, u"1E300"},
        {&kUS, nan, u"0", 0, u"0"},
        {&kUS, -inf, u"0", 0, u"0"},
        {&kComma, 1234.5, u"1234,5", 1234.5, u"1234,5"},
        {&kComma, -1.5e-7, u"-1,5E-7", -1.5e-7, u"1,5E-7"},
    };
    for (const Case& c : cases) {
        TPlotvane g(*c.fs);
        // Each case goes through three routes in turn: a named value, a stacked value and a point,
        // all on the same instance.
        g.AddData(u"n", c.value, u"R");
        EXPECT_EQ(g.ValueList.at(0), c.stored) << c.value;
        EXPECT_EQ(g.ReadValue(0), c.readBack) << c.value;
        // Stacked values drop the sign, so -12.5 is stored as 12.5.
        g.AddStackedData(u"g", u"n", c.value, u"");
        EXPECT_EQ(g.StackedValueList.at(0), c.stackedStored) << c.value;
        // A point keeps the value its text reads back as, not the number given.
        g.AddPoint(c.value, c.value, u"", u"");
        // Both point texts match the named value's text for the same number.
        EXPECT_EQ(g.XList[0], c.stored) << c.value;
        EXPECT_EQ(g.YList[0], c.stored) << c.value;
        EXPECT_EQ(g.Points.XValue(0), c.readBack) << c.value;
        EXPECT_EQ(g.Points.YValue(0), c.readBack) << c.value;
    }
}

TEST(Model, ReadsOutsideTheListsFallBack) {
    TPlotvane g(kUS);
    for (int i = 0; i < 5; ++i) g.AddData(u"n", i + 1, u"00ff00");
    // Indices just past the end, negative, and at both 32-bit extremes must all miss without the
    // bounds check overflowing.
    for (Integer index : {5, -1, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(g.ReadName(index), u"") << index;
        EXPECT_EQ(g.ReadValue(index), 0) << index;
        // A missing colour reads as the black text 000000.
        EXPECT_EQ(g.ReadColor(index), u"000000") << index;
    }
    EXPECT_EQ(g.ReadValue(4), 5);
    // The colour given as 00ff00 comes back upper-cased.
    EXPECT_EQ(g.ReadColor(4), u"00FF00");
    g.ValueList[4] = u"garbage";  // a text that does not parse reads as 0
    EXPECT_EQ(g.ReadValue(4), 0);
}

TEST(Model, TextIsStoredUnchanged) {
    // A lone high surrogate, a lone low surrogate before a letter, a 100000-character text and a
    // text with equals signs: none of them is validated, trimmed or split.
    const std::u16string texts[] = {u"", std::u16string(1, char16_t(0xD800)),
                                    std::u16string(1, char16_t(0xDC00)) + u"x",
                                    std::u16string(100000, u'\x00e9'), u"a=b=c"};
    TPlotvane g(kUS);
    for (const std::u16string& t : texts) {
        g.AddData(t, 1, u"000000");
        g.AddText(t, 1, 2, 0);
        // The same text goes in as URL, title and extra; only the URL list is checked below.
        g.AddMapArea(t, t, t);
        g.AddCustomLegend(t, u"");
    }
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(g.ReadName(Integer(i)), texts[i]) << i;
        EXPECT_EQ(g.TextList[i].Value, texts[i]) << i;
        EXPECT_EQ(g.IMURLList[i], texts[i]) << i;
        EXPECT_EQ(g.CustomLegendNameList[i], texts[i]) << i;
    }
}

// Points of one colour form one run; runs stand in order of first appearance.
TEST(Model, PointGrouping) {
    struct Case {
        const char* name;
        std::vector<const char16_t*> colours;
        TStrings expectedColours;
        TStrings expectedX;  // X of the points: their order of entry, from 1
    };
    // Runs keep the order in which colours first appear, and points keep their entry order inside
    // a run; in "mixed", A takes points 1, 3 and 6, then B takes 2 and 5, then C takes 4. Colour
    // texts are upper-cased and matched that way, so ff0000 and FF0000 share a run, while a
    // leading # is kept as part of the key, so #FF0000 and FF0000 stay apart. An empty colour
    // forms a run of its own.
    const Case cases[] = {
        {"ABAB then C", {u"A", u"B", u"A", u"B", u"C"}, {u"A", u"A", u"B", u"B", u"C"},
         {u"1", u"3", u"2", u"4", u"5"}},
        {"case folded", {u"ff0000", u"00ff00", u"FF0000"}, {u"FF0000", u"FF0000", u"00FF00"},
         {u"1", u"3", u"2"}},
        {"prefix kept", {u"#FF0000", u"FF0000", u"#ff0000"}, {u"#FF0000", u"#FF0000", u"FF0000"},
         {u"1", u"3", u"2"}},
        {"mixed", {u"A", u"B", u"A", u"C", u"B", u"A"},
         {u"A", u"A", u"A", u"B", u"B", u"C"}, {u"1", u"3", u"6", u"2", u"5", u"4"}},
        {"empty colour", {u"", u"X", u""}, {u"", u"", u"X"}, {u"1", u"3", u"2"}},
    };
    for (const Case& c : cases) {
        TPlotvane g(kUS);
        for (std::size_t i = 0; i < c.colours.size(); ++i)
            g.AddPoint(double(i + 1), -double(i + 1), c.colours[i], u"line");
        EXPECT_EQ(g.LColourList, c.expectedColours) << c.name;
        EXPECT_EQ(g.XList, c.expectedX) << c.name;
        // ASSERT stops this case here because the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(g.YList.size(), g.XList.size()) << c.name;
        for (std::size_t i = 0; i < g.XList.size(); ++i) {
            EXPECT_EQ(g.YList[i], u"-" + g.XList[i]) << c.name;
            // The kept values move with their texts.
            EXPECT_EQ(g.Points.XValue(i), g.StoredValue(g.XList[i])) << c.name << " " << i;
            EXPECT_EQ(g.Points.YValue(i), g.StoredValue(g.YList[i])) << c.name << " " << i;
        }
        // Every point's name stays as given; only the colour drives the grouping.
        EXPECT_EQ(g.LNameList, TStrings(c.colours.size(), u"line")) << c.name;
        EXPECT_EQ(g.DataCount(), 0);  // points are not named values
    }
}

// A line's colour is read from its text once; a text that is no colour is black.
TEST(Model, PointColourValues) {
    TPlotvane g(kUS);
    g.AddPoint(1, 1, u"ff0000", u"");
    g.AddPoint(2, 2, u"bag", u"");
    g.AddPoint(3, 3, u"#00Ff00", u"");
    g.AddPoint(4, 4, u"FF0000", u"");  // joins the first line
    // After grouping the list holds points 1, 4, 2, 3. The text's first two hex digits land in the
    // lowest byte, so ff0000 reads as 0x0000FF; a leading # is skipped, and bag reads as black.
    const TColor expected[] = {0x0000FF, 0x0000FF, 0, 0x00FF00};  // in list order
    ASSERT_EQ(g.Points.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(g.Points.ColourValue(i), expected[i]) << i;
}

TEST(Model, PointGroupingStartsAfreshAfterClearData) {
    TPlotvane g(kUS);
    g.AddPoint(1, 1, u"A", u"");
    g.AddPoint(2, 2, u"B", u"");
    // Clearing also forgets the earlier runs, so B, seen first again, leads the new order.
    g.ClearData();
    g.AddPoint(3, 3, u"B", u"");
    g.AddPoint(4, 4, u"A", u"");
    g.AddPoint(5, 5, u"B", u"");
    // Points 3 and 5 share the B run ahead of point 4 in the A run.
    EXPECT_EQ(g.LColourList, (TStrings{u"B", u"B", u"A"}));
    EXPECT_EQ(g.XList, (TStrings{u"3", u"5", u"4"}));
    const double values[] = {3, 5, 4};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(g.Points.XValue(i), values[i]) << i;
        EXPECT_EQ(g.Points.YValue(i), values[i]) << i;
    }
}

TEST(Model, StackedGroups) {
    TPlotvane g(kUS);
    // Group names match case-sensitively, so G and g are two groups, each listed once in order of
    // first use.
    g.AddStackedData(u"G", u"a", -3, u"#ff0000");
    g.AddStackedData(u"g", u"b", 4, u"bag");
    g.AddStackedData(u"G", u"c=d", 5, u"R");  // no random colours here
    g.AddStackedData(u"G", u"e", 0, u"00ff00");
    EXPECT_EQ(g.StackedGroupList, (TStrings{u"G", u"g"}));
    // Each item is stored as group=name, with an equals sign inside the name kept as given.
    EXPECT_EQ(g.StackedNameList, (TStrings{u"G=a", u"g=b", u"G=c=d", u"G=e"}));
    EXPECT_EQ(g.StackedValueList, (TStrings{u"3", u"4", u"5", u"0"}));
    // Stacked colours drop a leading # and are upper-cased; text that is no colour, and R, both
    // become 000000, and FRNDColour stays 0 because no random colour was taken.
    EXPECT_EQ(g.StackedColourList, (TStrings{u"FF0000", u"000000", u"000000", u"00FF00"}));
    EXPECT_EQ(g.FRNDColour, 0);
}

TEST(Model, AxisLabelsSortedWithoutDuplicates) {
    TPlotvane g(kUS);
    // Keys are formatted to seven significant digits, so 1234567.8 and 1234568.1 both become
    // 1234568, and the second entry, with the same label, is a duplicate.
    g.AddXValue(1234567.8, u"big");
    g.AddXValue(1234568.1, u"big");   // the same key and label: dropped
    g.AddXValue(9, u"nine");
    g.AddXValue(10, u"ten");
    g.AddXValue(1, u"B");
    g.AddXValue(1, u"a");             // before "1=B" without regard to case (ordinal: after)
    g.AddXValue(1, u"A");             // equal to "1=a" without regard to case: dropped
    g.AddXValue(0.5, u"half");
    // The sort compares the whole key=label text character by character, not the numbers, so 10
    // and 1234568 come before 1= because 0 and 2 sort below the equals sign, and 9 comes last.
    EXPECT_EQ(TStrings(g.XAxisValues.begin(), g.XAxisValues.end()),
              (TStrings{u"0.5=half", u"10=ten", u"1234568=big", u"1=a", u"1=B", u"9=nine"}));
    // IndexOf also ignores case, finding 1=B for 1=b at position 4.
    EXPECT_EQ(g.XAxisValues.IndexOf(u"1=b"), 4);
    EXPECT_EQ(g.XAxisValues.IndexOf(u"2=b"), -1);
    EXPECT_TRUE(g.YAxisValues.empty());

    TPlotvane comma(kComma);
    comma.AddYValue(2.25, u"x");
    // 123456789 at seven digits is 1,234568E8 with the comma settings, which sorts before 2,25.
    comma.AddYValue(123456789, u"y");
    EXPECT_EQ(TStrings(comma.YAxisValues.begin(), comma.YAxisValues.end()),
              (TStrings{u"1,234568E8=y", u"2,25=x"}));
    comma.ClearAxisLabels();
    EXPECT_TRUE(comma.YAxisValues.empty());
}

TEST(Model, RecordsAndExtraLines) {
    TPlotvane g(kUS);
    g.AddText(u"t", -5, 7, 45.5f);
    g.AddLineGraphText(u"l", 0.1f, 2.5f, -90);
    // 70001 wraps to 4465 as a Word, so the marker size is truncated like the model's own size
    // fields.
    g.AddMarker(1.25, -3, dgpsDiamond, Word(70001), u"#00ff00");
    g.AddMarker(0, 0, dgpsDot, 1, u"nonsense");
    g.AddExtraLine(1, -2, 3, 4, 5, TPenStyle::psDot, 0xFF);
    g.AddExtraLine(0, 0, 0, 0, 1, TPenStyle::psSolid, 0xFFFFFFFF);

    ASSERT_EQ(g.TextListCount(), 1);
    EXPECT_EQ(g.TextList[0].Value, u"t");
    EXPECT_EQ(g.TextList[0].x, -5.0);
    EXPECT_EQ(g.TextList[0].y, 7.0);
    EXPECT_EQ(g.TextList[0].Angle, 45.5f);
    ASSERT_EQ(g.LineGraphTextListCount(), 1);
    // 0.1f widened to double differs from 0.1, which shows the float was stored without being
    // reparsed at double precision.
    EXPECT_EQ(g.LineGraphTextList[0].x, double(0.1f));  // single precision kept
    EXPECT_EQ(g.LineGraphTextList[0].y, 2.5);
    ASSERT_EQ(g.MarkerListCount(), 2);
    EXPECT_EQ(g.MarkerList[0].x, 1.25);
    EXPECT_EQ(g.MarkerList[0].PointStyle, dgpsDiamond);
    EXPECT_EQ(g.MarkerList[0].PointSize, 4465);
    EXPECT_EQ(g.MarkerList[0].Colour, 0x00FF00u);
    EXPECT_EQ(g.MarkerList[1].Colour, 0u);
    // Each extra line is one comma-joined text: both end points, the width, the pen style as its
    // ordinal (psDot 2, psSolid 0) and the colour as a signed 32-bit number, so 0xFFFFFFFF is
    // written as -1.
    EXPECT_EQ(g.ExtraLines, (TStrings{u"1,-2,3,4,5,2,255", u"0,0,0,0,1,0,-1"}));
}

TEST(Model, ClearDataKeepsSettingsLabelsLegendAndMapSwitch) {
    TPlotvane g(kUS);
    g.AddData(u"a", 1, u"R");
    g.AddPoint(1, 2, u"A", u"line");
    g.AddStackedData(u"g", u"n", 1, u"");
    g.AddText(u"t", 1, 1, 0);
    g.AddLineGraphText(u"t", 1, 1, 0);
    g.AddMarker(1, 1, dgpsDot, 2, u"");
    g.AddExtraLine(1, 1, 2, 2, 1, TPenStyle::psSolid, 0);
    g.AddMapArea(u"u", u"t", u"e");
    g.AddXValue(1, u"x");
    g.AddYValue(2, u"y");
    g.AddCustomLegend(u"c", u"ff0000");
    g.FImageMapText = u"<map>";
    g.FWidth = 123;
    // These scale and bar-position fields are set nonzero so the test can see ClearData put them
    // back to 0.
    g.FXPixelsPerUnit = g.FYPixelsPerUnit = g.FReadXGrad = g.FReadXTop = 1;
    g.FReadYGrad = g.FReadYTop = 1;
    g.FFirstBarPos = g.FLastBarPos = g.FReadBarGap = g.FReadBarWidth = 1;

    // ClearData empties the data, stacked, record, extra-line and map-area lists, the scale and
    // bar fields and the points.
    g.ClearData();

    EXPECT_EQ(g.DataCount(), 0);
    for (const TStrings* list :
         {&g.NameList, &g.ValueList, &g.ColourList, &g.IMURLList, &g.IMTitleList, &g.IMAreaExtra, &g.StackedNameList,
          &g.StackedValueList, &g.StackedColourList, &g.StackedGroupList, &g.ExtraLines})
        EXPECT_TRUE(list->empty());
    EXPECT_EQ(g.TextListCount() + g.LineGraphTextListCount() + g.MarkerListCount(), 0);
    for (double v : {g.FXPixelsPerUnit, g.FYPixelsPerUnit, g.FReadXGrad, g.FReadXTop,
                     g.FReadYGrad, g.FReadYTop})
        EXPECT_EQ(v, 0);
    for (Integer v : {g.FFirstBarPos, g.FLastBarPos, g.FReadBarGap, g.FReadBarWidth})
        EXPECT_EQ(v, 0);
    EXPECT_TRUE(g.Points.empty());

    // Axis labels, the custom legend, the image-map switch and text, and settings such as the
    // width all survive.
    EXPECT_EQ(g.XAxisValues.size(), 1u);
    EXPECT_EQ(g.YAxisValues.size(), 1u);
    EXPECT_EQ(g.CustomLegendNameList, TStrings{u"c"});
    EXPECT_EQ(g.CustomLegendColourList, TStrings{u"FF0000"});
    // FUseImageMap was switched on by AddMapArea above and stays on even though the map areas are
    // gone.
    EXPECT_TRUE(g.FUseImageMap);
    EXPECT_EQ(g.FImageMapText, u"<map>");
    EXPECT_EQ(g.FWidth, 123);
    g.AddData(u"b", 1, u"R");  // the random colours go on where they stopped
    // ClearData does not reset the random colour counter, so this R takes the second colour of the
    // sequence, not the one the first R took.
    EXPECT_EQ(g.ReadColor(0), u"6600cc");
}

TEST(Model, CustomLegendAndMapAreas) {
    TPlotvane g(kUS);
    g.AddCustomLegend(u"one", u"#00ff00");
    g.AddCustomLegend(u"two", u"R");
    // A custom legend colour drops its # and is upper-cased; R is not random here and reads as
    // 000000.
    EXPECT_EQ(g.CustomLegendColourList, (TStrings{u"00FF00", u"000000"}));
    g.ClearCustomLegend();
    EXPECT_TRUE(g.CustomLegendNameList.empty());
    EXPECT_TRUE(g.CustomLegendColourList.empty());

    // The switch starts off, and adding the first map area turns it on.
    EXPECT_FALSE(g.FUseImageMap);
    // The URL's query characters and the quoted extra are stored as given, with no escaping.
    g.AddMapArea(u"http://x/?a=1&b=2", u"T", u"target=\"_blank\"");
    EXPECT_TRUE(g.FUseImageMap);
    EXPECT_EQ(g.IMURLList, TStrings{u"http://x/?a=1&b=2"});
    EXPECT_EQ(g.IMTitleList, TStrings{u"T"});
    EXPECT_EQ(g.IMAreaExtra, TStrings{u"target=\"_blank\""});
}

}  // namespace
}  // namespace pv
