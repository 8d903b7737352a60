// Text alternatives: the description of the last rendered chart, its data table,
// and the alt texts of image-map areas under IMAlt.
#include <functional>
#include <string>

#include "platform/errors.h"
#include "platform/text/utf.h"
#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

// UTF-8 so that EXPECT_EQ prints a mismatch readably.
std::string U8(const std::u16string& s) { return ToUtf8(s); }

// Renders into a bitmap that is thrown away; only the text alternatives the render leaves on pv
// are tested.
void Rendered(TPlotvane& pv, TGraphType type) {
    std::unique_ptr<TBitmap> bitmap;
    pv.GetGraph(bitmap, type);
}

void ThreeRegions(TPlotvane& pv) {
    pv.AddData(u"North", 10, u"FF0000");
    pv.AddData(u"South", 20, u"00FF00");
    pv.AddData(u"East", 30, u"0000FF");
}

// Two lines told apart by colour and name: Sales with two points, Costs with one.
void TwoLines(TPlotvane& pv) {
    pv.AddPoint(1, 10, u"FF0000", u"Sales");
    pv.AddPoint(2, 20, u"FF0000", u"Sales");
    pv.AddPoint(1, 5, u"0000FF", u"Costs");
}

void TwoQuarters(TPlotvane& pv) {
    pv.AddStackedData(u"Q1", u"Tea", 1, u"FF0000");
    pv.AddStackedData(u"Q1", u"Coffee", 2, u"00FF00");
    pv.AddStackedData(u"Q2", u"Tea", 3, u"FF0000");
}

// Adding data alone describes nothing; a render fills AltText, and ClearData empties both AltText
// and DataTableHTML.
TEST(AltText, EmptyUntilAChartIsRenderedAndAfterClearData) {
    TPlotvane pv(kUS);
    ThreeRegions(pv);
    EXPECT_EQ(pv.AltText(), u"");
    EXPECT_EQ(pv.DataTableHTML(), u"");
    Rendered(pv, dgtPie);
    EXPECT_NE(pv.AltText(), u"");
    pv.ClearData();
    EXPECT_EQ(pv.AltText(), u"");
    EXPECT_EQ(pv.DataTableHTML(), u"");
}

// ThreeRegions adds items rather than points and the line rendering throws; the pie's description
// from the render before must be gone afterwards.
TEST(AltText, AFailedRenderingLeavesNothingDescribed) {
    TPlotvane pv(kUS);
    ThreeRegions(pv);
    Rendered(pv, dgtPie);
    EXPECT_THROW(Rendered(pv, dgtLine), EInvalidGraphic);
    EXPECT_EQ(pv.AltText(), u"");
}

// Each sentence names the kind, the title in curly quotes, the count with its noun and every item;
// lines list their points per line, and stacked groups list their items and total.
TEST(AltText, OneSentencePerKind) {
    struct Case {
        TGraphType type;
        std::function<void(TPlotvane&)> fill;
        std::u16string expected;
    };
    const Case cases[] = {
        {dgtPie, ThreeRegions, u"Pie chart \u201CSales\u201D with 3 slices: North (10), South (20), East (30)."},
        {dgtVBar, ThreeRegions, u"Vertical bar chart \u201CSales\u201D with 3 bars: North (10), South (20), East (30)."},
        {dgtHBar, ThreeRegions, u"Horizontal bar chart \u201CSales\u201D with 3 bars: North (10), South (20), East (30)."},
        {dgtLine, TwoLines,
         u"Line graph \u201CSales\u201D with 2 lines and 3 points: Sales at (1, 10), (2, 20); Costs at (1, 5)."},
        {dgtVStackedBar, TwoQuarters,
         u"Vertical stacked bar chart \u201CSales\u201D with 2 groups and 3 items: Q1 has Tea (1), Coffee (2), "
         u"total 3; Q2 has Tea (3), total 3."},
        {dgtHStackedBar, TwoQuarters,
         u"Horizontal stacked bar chart \u201CSales\u201D with 2 groups and 3 items: Q1 has Tea (1), Coffee (2), "
         u"total 3; Q2 has Tea (3), total 3."},
    };
    for (const Case& c : cases) {
        TPlotvane pv(kUS);
        pv.FTitle = u"Sales";
        c.fill(pv);
        Rendered(pv, c.type);
        EXPECT_EQ(U8(pv.AltText()), U8(c.expected));
    }
}

// Handle records TRendering::Handle as the last rendering and AltText describes it too; with no
// title the quoted part is left out.
TEST(AltText, DescribesTheHandleRenderingToo) {
    TPlotvane pv(kUS);
    ThreeRegions(pv);
    pv.Handle(dgtHBar);
    EXPECT_EQ(pv.FLastRendering, TRendering::Handle);
    EXPECT_EQ(U8(pv.AltText()), "Horizontal bar chart with 3 bars: North (10), South (20), East (30).");
}

// Values follow the chart's own formatting: a negative FDecimals keeps that many places with
// trailing zeros while a positive one drops them, the minus sign comes before the prefix, and
// percentages are of the sum of absolute values, so 1 of 3 is 33.3% and 2 of 3 is 66.7%.
TEST(AltText, ValuesAreWrittenAsTheChartWritesThem) {
    struct Case {
        const char* what;
        std::function<void(TPlotvane&)> set;
        std::u16string expected;
    };
    const Case cases[] = {
        {"decimals, grouping, prefix and suffix",
         [](TPlotvane& p) {
             p.FDecimals = -2;
             p.FShowSeparator = true;
             p.FPrefix = u"$";
             p.FSuffix = u" k";
             p.AddData(u"Big", 1234.5, u"FF0000");
             p.AddData(u"Loss", -3, u"00FF00");
         },
         u"Vertical bar chart with 2 bars: Big ($1,234.50 k), Loss (-$3.00 k)."},
        {"percentages of the absolute total",
         [](TPlotvane& p) {
             p.FShowPercent = true;
             p.FDecimals = 1;
             p.AddData(u"A", 1, u"FF0000");
             p.AddData(u"B", -2, u"00FF00");
         },
         u"Vertical bar chart with 2 bars: A (33.3%), B (66.7%)."},
        {"trailing zero places dropped", [](TPlotvane& p) { p.FDecimals = 2; p.AddData(u"A", 0.5, u"FF0000"); },
         u"Vertical bar chart with 1 bar: A (0.5)."},
    };
    for (const Case& c : cases) {
        TPlotvane pv(kUS);
        c.set(pv);
        Rendered(pv, dgtVBar);
        EXPECT_EQ(U8(pv.AltText()), U8(c.expected)) << c.what;
    }
    // Under the comma settings grouping and decimal marks swap, and the trailing zero is again
    // dropped.
    TPlotvane comma(kComma);
    comma.FDecimals = 2;
    comma.FShowSeparator = true;
    comma.AddData(u"A", 1234.5, u"FF0000");
    Rendered(comma, dgtPie);
    EXPECT_EQ(U8(comma.AltText()), "Pie chart with 1 slice: A (1.234,5).");
}

// The X value is written with FDateFormat; a Y value that has its own label is written as that
// label without suffix, while 7 has none and takes the suffix.
TEST(AltText, LinePointsShowDatesLabelsAndAxisDecorations) {
    TPlotvane pv(kUS);
    pv.FUseXAxisDates = true;
    pv.FDateTimeFormat = dtDate;
    pv.FDateFormat = u"yyyy-mm-dd";
    pv.FUseYAxisLabels = true;
    pv.AddYValue(20, u"twenty");
    pv.FSuffixY = u" kg";
    pv.AddPoint(45658, 20, u"FF0000", u"Weight");
    pv.AddPoint(45659, 7, u"FF0000", u"Weight");
    Rendered(pv, dgtLine);
    EXPECT_EQ(U8(pv.AltText()),
              "Line graph with 1 line and 2 points: Weight at (2025-01-01, twenty), (2025-01-02, 7 kg).");
}

// With 13 items only the count and the two extremes are given; a pie sizes by absolute value, so 0
// is smallest rather than -50, and stacked values lose their sign, so -50 counts as 50.
TEST(AltText, MoreThanADozenItemsGiveTheLargestAndSmallest) {
    struct Case {
        TGraphType type;
        std::function<void(TPlotvane&, int)> add;  // item i of 13
        std::u16string expected;
    };
    // Item 5 is the largest, item 9 the smallest.
    const auto value = [](int i) { return i == 5 ? 100.0 : i == 9 ? -50.0 : double(i); };
    const Case cases[] = {
        {dgtVBar, [&](TPlotvane& p, int i) { p.AddData(u"Item" + FromUtf8(std::to_string(i)), value(i), u"FF0000"); },
         u"Vertical bar chart with 13 bars. Largest: Item5 (100); smallest: Item9 (-50)."},
        // A wedge's size is the absolute value: the smallest wedge is item 0.
        {dgtPie, [&](TPlotvane& p, int i) { p.AddData(u"Item" + FromUtf8(std::to_string(i)), value(i), u"FF0000"); },
         u"Pie chart with 13 slices. Largest: Item5 (100); smallest: Item0 (0)."},
        {dgtLine, [&](TPlotvane& p, int i) { p.AddPoint(i, value(i), i < 7 ? u"FF0000" : u"00FF00", i < 7 ? u"Up" : u"Down"); },
         u"Line graph with 2 lines and 13 points. Highest point: Up at (5, 100); lowest: Down at (9, -50)."},
        {dgtVStackedBar,
         [&](TPlotvane& p, int i) { p.AddStackedData(i % 2 ? u"Odd" : u"Even", u"Item" + FromUtf8(std::to_string(i)), value(i), u"FF0000"); },
         // Stacked values are kept without sign.
         u"Vertical stacked bar chart with 2 groups and 13 items. Largest: Item5 in Odd (100); smallest: Item0 in Even (0)."},
    };
    for (const Case& c : cases) {
        TPlotvane pv(kUS);
        for (int i = 0; i < 13; ++i) c.add(pv, i);
        Rendered(pv, c.type);
        EXPECT_EQ(U8(pv.AltText()), U8(c.expected));
    }
}

// Markup in the title and names is kept as it is because the alt text is plain; a newline becomes
// a space, and a 10000-character name is cut to 119 characters and an ellipsis, keeping the whole
// text under 400.
TEST(AltText, HostileNamesStayPlainAndShort) {
    TPlotvane pv(kUS);
    pv.FTitle = u"<b>\"Tom\" & 'Jerry'</b>";
    pv.AddData(u"a<b>&\"c\"", 1, u"FF0000");
    pv.AddData(u"line\nbreak", 2, u"FF0000");
    pv.AddData(std::u16string(10000, u'x'), 3, u"00FF00");
    Rendered(pv, dgtPie);
    const std::u16string text = pv.AltText();
    EXPECT_NE(text.find(u"\u201C<b>\"Tom\" & 'Jerry'</b>\u201D"), std::u16string::npos) << "plain text, not markup";
    EXPECT_NE(text.find(u"a<b>&\"c\" (1)"), std::u16string::npos);
    EXPECT_NE(text.find(u"line break (2)"), std::u16string::npos) << "no control characters";
    EXPECT_NE(text.find(std::u16string(119, u'x') + u"\u2026 (3)"), std::u16string::npos) << "a long name is cut";
    EXPECT_LT(text.size(), 400u);
}

// The pair starts at position 118, so a cut after 119 units would split it; the pair is dropped
// whole and only the 118 x's stay before the ellipsis.
TEST(AltText, ALongNameIsNeverCutInsideACharacter) {
    TPlotvane pv(kUS);
    // A surrogate pair that would straddle the cut.
    pv.AddData(std::u16string(118, u'x') + u"\U0001F600" + std::u16string(10, u'y'), 1, u"FF0000");
    Rendered(pv, dgtPie);
    EXPECT_EQ(U8(pv.AltText()), "Pie chart with 1 slice: " + std::string(118, 'x') + "\xE2\x80\xA6 (1).");
}

// The caption is the title, the header row names the columns, and each item is a row led by a row
// header; the line table takes FXAxisText as its X column heading.
TEST(DataTableHTML, OneTablePerKind) {
    struct Case {
        TGraphType type;
        std::function<void(TPlotvane&)> fill;
        std::u16string expected;
    };
    const std::u16string named =
        u"<thead><tr><th scope=\"col\">Name</th><th scope=\"col\">Value</th></tr></thead>\n<tbody>\n"
        u"<tr><th scope=\"row\">North</th><td>10</td></tr>\n"
        u"<tr><th scope=\"row\">South</th><td>20</td></tr>\n"
        u"<tr><th scope=\"row\">East</th><td>30</td></tr>\n";
    const std::u16string stacked =
        u"<thead><tr><th scope=\"col\">Group</th><th scope=\"col\">Name</th><th scope=\"col\">Value</th></tr></thead>\n"
        u"<tbody>\n"
        u"<tr><th scope=\"row\">Q1</th><td>Tea</td><td>1</td></tr>\n"
        u"<tr><th scope=\"row\">Q1</th><td>Coffee</td><td>2</td></tr>\n"
        u"<tr><th scope=\"row\">Q2</th><td>Tea</td><td>3</td></tr>\n";
    const Case cases[] = {
        {dgtPie, ThreeRegions, named},
        {dgtHBar, ThreeRegions, named},
        {dgtLine, TwoLines,
         u"<thead><tr><th scope=\"col\">Line</th><th scope=\"col\">Month</th><th scope=\"col\">Y</th></tr></thead>\n"
         u"<tbody>\n"
         u"<tr><th scope=\"row\">Sales</th><td>1</td><td>10</td></tr>\n"
         u"<tr><th scope=\"row\">Sales</th><td>2</td><td>20</td></tr>\n"
         u"<tr><th scope=\"row\">Costs</th><td>1</td><td>5</td></tr>\n"},
        {dgtVStackedBar, TwoQuarters, stacked},
    };
    for (const Case& c : cases) {
        TPlotvane pv(kUS);
        pv.FTitle = u"Sales";
        pv.FXAxisText = u"Month";
        c.fill(pv);
        Rendered(pv, c.type);
        EXPECT_EQ(U8(pv.DataTableHTML()),
                  U8(u"<table>\n<caption>Sales</caption>\n" + c.expected + u"</tbody>\n</table>\n"));
    }
}

// rfind from position 0 checks that the table starts with the caption; without a title the caption
// is the kind name.
TEST(DataTableHTML, TheKindIsTheCaptionOfAChartWithoutTitle) {
    TPlotvane pv(kUS);
    TwoQuarters(pv);
    Rendered(pv, dgtHStackedBar);
    EXPECT_EQ(pv.DataTableHTML().rfind(u"<table>\n<caption>Horizontal stacked bar chart</caption>\n", 0), 0u);
}

// Title, prefix and names are all escaped, a single quote as &#39;, and unlike the alt text the
// table keeps a long name whole, here 10000 characters.
TEST(DataTableHTML, EveryTextIsEscaped) {
    TPlotvane pv(kUS);
    pv.FTitle = u"<script>alert('x')</script>";
    pv.FPrefix = u"<&>";
    pv.AddData(u"Tom & \"Jerry\" <b>", 1, u"FF0000");
    const std::u16string longName = std::u16string(5000, u'<') + std::u16string(5000, u'&');
    pv.AddData(longName, 2, u"FF0000");
    Rendered(pv, dgtVBar);
    const std::u16string html = pv.DataTableHTML();
    EXPECT_NE(html.find(u"<caption>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</caption>"), std::u16string::npos);
    EXPECT_NE(html.find(u"<th scope=\"row\">Tom &amp; &quot;Jerry&quot; &lt;b&gt;</th><td>&lt;&amp;&gt;1</td>"),
              std::u16string::npos);
    std::u16string escapedLong;
    for (int i = 0; i < 5000; ++i) escapedLong += u"&lt;";
    for (int i = 0; i < 5000; ++i) escapedLong += u"&amp;";
    EXPECT_NE(html.find(u">" + escapedLong + u"</th>"), std::u16string::npos) << "the table keeps the whole name";
    // Outside the escapes no markup character of the data is left.
    EXPECT_EQ(html.find(u"<script"), std::u16string::npos);
    EXPECT_EQ(html.find(u"<b>"), std::u16string::npos);
    EXPECT_EQ(html.find(u"<<"), std::u16string::npos);
}

// ---- IMAlt

// Every alt="..." of a map, in order.
std::vector<std::string> Alts(const std::u16string& map) {
    std::vector<std::string> alts;
    const std::u16string key = u" alt=\"";
    // Each search resumes one past the last match; the value ends at the next double quote, so
    // this depends on quotes inside an alt being escaped.
    for (auto at = map.find(key); at != std::u16string::npos; at = map.find(key, at + 1)) {
        const auto from = at + key.size();
        alts.push_back(U8(map.substr(from, map.find(u'"', from) - from)));
    }
    return alts;
}

// Builds a fresh chart from fill, sets FIMAlt, renders, and returns the image map text, so two
// calls differ only in the flag.
std::u16string MapWith(bool imAlt, TGraphType type, const std::function<void(TPlotvane&)>& fill) {
    TPlotvane pv(kUS);
    fill(pv);
    pv.FIMAlt = imAlt;
    Rendered(pv, type);
    return pv.FImageMapText;
}

TEST(IMAlt, UntitledAreasNameTheirItemAndValue) {
    struct Case {
        const char* what;
        TGraphType type;
        std::function<void(TPlotvane&)> fill;
        std::vector<std::string> alts;  // with IMAlt on
    };
    // links(n) adds n map areas to x.htm, and only the second has a title; that area keeps its
    // title as its alt even under IMAlt.
    const auto links = [](int n) {
        return [n](TPlotvane& p) {
            for (int i = 0; i < n; ++i) p.AddMapArea(u"x.htm", i == 1 ? u"Titled" : u"", u"");
        };
    };
    const Case cases[] = {
        {"pie: wedges, labels and legend", dgtPie,
         [&](TPlotvane& p) { p.FPrefix = u"$"; ThreeRegions(p); links(3)(p); },
         // Wedge and label of each item, then the legend's square and text.
         {"North ($10)", "North ($10)", "Titled", "Titled", "East ($30)", "East ($30)",
          "North ($10)", "North ($10)", "Titled", "Titled", "East ($30)", "East ($30)"}},
        {"bars in percent, legend inverted", dgtHBar,
         [&](TPlotvane& p) { p.FShowPercent = true; p.FLegendInvert = true; ThreeRegions(p); links(3)(p); },
         {"North (17%)", "North (17%)", "Titled", "Titled", "East (50%)", "East (50%)",
          "East (50%)", "East (50%)", "Titled", "Titled", "North (17%)", "North (17%)"}},
        {"line points and their lines in the legend", dgtLine,
         [&](TPlotvane& p) { TwoLines(p); links(3)(p); },
         {"Sales at (1, 10)", "Titled", "Costs at (1, 5)", "Sales", "Sales", "Titled", "Titled"}},
        {"stacked items; the stacked legend has no areas", dgtVStackedBar,
         [&](TPlotvane& p) { TwoQuarters(p); links(3)(p); },
         {"Tea in Q1 (1)", "Titled", "Tea in Q2 (3)"}},
        {"custom legend and trend line", dgtVBar,
         [&](TPlotvane& p) {
             // Data and label areas are off, so only the legend's areas remain in the map.
             p.FIMDataArea = p.FIMLabel = false;
             p.AddData(u"A", 1, u"FF0000");
             p.FCustomLegend = true;
             p.AddCustomLegend(u"Mine", u"00FF00");
             links(1)(p);
         },
         {"Mine", "Mine"}},
        {"trend line in the legend", dgtVBar,
         [&](TPlotvane& p) {
             p.FIMDataArea = p.FIMLabel = false;
             p.AddData(u"A", 1, u"FF0000");
             p.AddData(u"B", 2, u"FF0000");
             p.FShowTrendLine = true;
             p.FTrendLineName = u"Trend";
             links(3)(p);
         },
         {"A (1)", "A (1)", "Titled", "Titled", "Trend", "Trend"}},
    };
    // Under IMAlt an untitled area gets its item's text as AltText writes it; in the percent case
    // North is 10 of 60, about 16.7, shown as 17%.
    for (const Case& c : cases) {
        const std::u16string on = MapWith(true, c.type, c.fill);
        EXPECT_EQ(Alts(on), c.alts) << c.what;
        // Without IMAlt an area's alt is its title, so the untitled ones are empty.
        std::vector<std::string> titles;
        for (const std::string& alt : c.alts) titles.push_back(alt == "Titled" ? alt : "");
        EXPECT_EQ(Alts(MapWith(false, c.type, c.fill)), titles) << c.what;
    }
}

// The expected map is the one without IMAlt with each empty alt replaced by the escaped generated
// one, so nothing else in the markup may differ; the search resumes past each inserted text.
TEST(IMAlt, TheAltIsEscapedAndTheRestOfTheMarkupUnchanged) {
    const auto fill = [](TPlotvane& p) {
        p.AddData(u"<b>\"&\"", 1, u"FF0000");
        p.AddMapArea(u"a.htm", u"", u"class=\"x\"");
    };
    const std::u16string off = MapWith(false, dgtVBar, fill);
    const std::u16string on = MapWith(true, dgtVBar, fill);
    const std::u16string empty = u" alt=\"\"";
    const std::u16string named = u" alt=\"&lt;b&gt;&quot;&amp;&quot; (1)\"";
    std::u16string expected = off;
    for (auto at = expected.find(empty); at != std::u16string::npos; at = expected.find(empty, at + named.size()))
        expected.replace(at, empty.size(), named);
    EXPECT_EQ(U8(on), U8(expected));
    EXPECT_NE(on, off);
}

}  // namespace
}  // namespace pv::test
