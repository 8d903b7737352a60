// The SVG output: the document around the drawing, the map's areas as links,
// and the same steps, checks and map as the raster rendering.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/text/utf.h"
#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

// Opening tags of one element name, in document order.
std::vector<std::string> Tags(const std::string& svg, const std::string& name) {
    std::vector<std::string> tags;
    // The name must be followed by a space, ">" or "/", so "a" matches "<a href" and not "<area".
    const std::regex tag("<" + name + "[ >/][^>]*>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator(); ++it)
        tags.push_back(it->str());
    return tags;
}

std::string Attribute(const std::string& tag, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(tag, m, std::regex(" " + name + "=\"([^\"]*)\""))) return "<none>";
    return m[1];
}

void AddPie(TPlotvane& pv) {
    pv.AddData(u"North", 120, u"FF0000");
    pv.AddData(u"South", 80, u"00A000");
    pv.AddData(u"West", 45.5, u"2040FF");
}

void AddPoints(TPlotvane& pv) {
    // y = 10 + x squared for x from 0 to 4: 10, 11, 14, 19, 26.
    for (int x = 0; x < 5; ++x) pv.AddPoint(x, 10 + x * x, u"3C82D2", u"Office");
}

void AddStacks(TPlotvane& pv) {
    pv.AddStackedData(u"Q1", u"A", 10, u"5AAA50");
    pv.AddStackedData(u"Q1", u"B", 5, u"965AC8");
    pv.AddStackedData(u"Q2", u"A", 7, u"5AAA50");
}

struct TKindCase {
    const char* what;
    TGraphType type;
    void (*add)(TPlotvane&);
};

// Each chart kind is paired with data it can draw. The pie data also feeds both bar kinds.
const TKindCase kKinds[] = {
    {"pie", dgtPie, AddPie},
    {"vertical bars", dgtVBar, AddPie},
    {"horizontal bars", dgtHBar, AddPie},
    {"line", dgtLine, AddPoints},
    {"vertical stacks", dgtVStackedBar, AddStacks},
    {"horizontal stacks", dgtHStackedBar, AddStacks},
};

TEST(Svg, DocumentOfEachKindHasTheChartsSizeAndItsDrawing) {
    for (const TKindCase& c : kKinds) {
        TPlotvane pv(kUS);
        pv.FWidth = 420;
        pv.FHeight = 310;
        c.add(pv);
        const std::string svg = ToUtf8(pv.SVG(c.type));
        // The root must appear exactly once and open the document, and its size and viewBox must
        // match the chart's 420 by 310.
        const std::vector<std::string> roots = Tags(svg, "svg");
        ASSERT_EQ(roots.size(), 1u) << c.what;
        EXPECT_EQ(svg.rfind("<svg ", 0), 0u) << c.what << ": the document starts with its root";
        EXPECT_EQ(Attribute(roots[0], "xmlns"), "http://www.w3.org/2000/svg") << c.what;
        EXPECT_EQ(Attribute(roots[0], "width"), "420") << c.what;
        EXPECT_EQ(Attribute(roots[0], "height"), "310") << c.what;
        EXPECT_EQ(Attribute(roots[0], "viewBox"), "0 0 420 310") << c.what;
        EXPECT_EQ(Attribute(roots[0], "role"), "img") << c.what;
        // The background first, its fill and outline over the whole picture.
        const std::vector<std::string> rects = Tags(svg, "rect");
        ASSERT_FALSE(rects.empty()) << c.what;
        const auto number = [&](const char* name) { return std::stod(Attribute(rects[0], name)); };
        // The background outline is centred on the rectangle's edge, so half the stroke width
        // reaches past x and past x + width. Those outer edges must land on 0 and on the chart's
        // width and height.
        const double half = number("stroke-width") / 2;
        EXPECT_EQ(number("x") - half, 0) << c.what;
        EXPECT_EQ(number("x") + number("width") + half, 420) << c.what;
        EXPECT_EQ(number("y") + number("height") + half, 310) << c.what;
        EXPECT_EQ(Attribute(rects[0], "fill"), "#ffffff") << c.what;
        EXPECT_FALSE(Tags(svg, "text").empty()) << c.what << ": labels, legend or axis texts";
        // SVG leaves no raster bitmap on the chart object.
        EXPECT_EQ(pv.FBitmap, nullptr) << c.what << ": no picture is kept";
    }
}

TEST(Svg, TitleOfTheChartEscaped) {
    TPlotvane pv(kUS);
    AddPie(pv);
    pv.FTitle = u"Sales <2024> & \"more\"";
    const std::string svg = ToUtf8(pv.SVG(dgtPie));
    // The title is escaped for <, > and & both in <title> and in the drawn text. Quotes are left
    // as they are in element content.
    EXPECT_NE(svg.find("<title>Sales &lt;2024&gt; &amp; \"more\"</title>"), std::string::npos) << svg.substr(0, 400);
    EXPECT_NE(svg.find(">Sales &lt;2024&gt; &amp; \"more\"</text>"), std::string::npos) << "the drawn title";
}

TEST(Svg, DescriptionIsTheAltText) {
    TPlotvane pv(kUS);
    AddPie(pv);
    pv.AddData(u"<&>", 1, u"808080");
    const std::string svg = ToUtf8(pv.SVG(dgtPie));
    const std::string alt = ToUtf8(pv.AltText());
    ASSERT_NE(alt.find("<&>"), std::string::npos) << alt;
    // "&" is replaced first so the "&" inside "&lt;" and "&gt;" is not escaped a second time.
    const std::string escaped = std::regex_replace(
        std::regex_replace(std::regex_replace(alt, std::regex("&"), "&amp;"), std::regex("<"), "&lt;"),
        std::regex(">"), "&gt;");
    EXPECT_NE(svg.find("<desc>" + escaped + "</desc>"), std::string::npos) << svg.substr(0, 600);
}

TEST(Svg, LinkNamesAreTheMapsAltTexts) {
    for (bool imAlt : {false, true}) {
        TPlotvane pv(kUS);
        AddPie(pv);
        pv.FIMAlt = imAlt;
        // Only the second area has a title. With FIMAlt the untitled ones must still get names,
        // and without it they stay empty.
        pv.AddMapArea(u"n", u"", u"");
        pv.AddMapArea(u"s", u"South side", u"");
        pv.AddMapArea(u"w", u"", u"");
        const std::string svg = ToUtf8(pv.SVG(dgtPie));
        std::vector<std::string> alts, titles;
        const std::string map = ToUtf8(pv.FImageMapText);
        const std::regex alt(" alt=\"([^\"]*)\""), title("<a[^>]*><title>([^<]*)</title>");
        for (auto it = std::sregex_iterator(map.begin(), map.end(), alt); it != std::sregex_iterator(); ++it)
            alts.push_back((*it)[1]);
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), title); it != std::sregex_iterator(); ++it)
            titles.push_back((*it)[1]);
        ASSERT_FALSE(alts.empty());
        // Each link's <title> must equal the alt of the matching area in the raster map, in the
        // same order.
        EXPECT_EQ(titles, alts) << "IMAlt " << imAlt;
        // Untitled areas are named only under IMAlt.
        EXPECT_EQ(std::count(alts.begin(), alts.end(), "") == 0, imAlt);
    }
}

TEST(Svg, SameDataCheckAndErrorsAsTheRaster) {
    struct Case {
        const char* what;
        TGraphType type;
    };
    for (const Case& c : {Case{"bars without data", dgtVBar}, Case{"line without points", dgtLine},
                          Case{"stacks without data", dgtHStackedBar}, Case{"no such type", TGraphType(17)}}) {
        TPlotvane raster(kUS), vector(kUS);
        std::string rasterError, vectorError;
        try {
            Render(raster, c.type);
        } catch (const Exception& e) {
            rasterError = e.what();
        }
        try {
            vector.SVG(c.type);
        } catch (const Exception& e) {
            vectorError = e.what();
        }
        EXPECT_FALSE(rasterError.empty()) << c.what;
        EXPECT_EQ(vectorError, rasterError) << c.what;
        // A failed SVG leaves no vector side behind: the next raster is painted.
        AddPie(vector);
        vector.FBGColour = Red;
        EXPECT_EQ(Render(vector).Pixel(2, 2), Red) << c.what;
    }
}

// The vector side keeps no pixels: a chart whose raster cannot be had still has its SVG.
TEST(Svg, AnySizeWhereTheRasterRunsOutOfMemory) {
    for (const TKindCase& c : kKinds) {
        TPlotvane pv(kUS);
        // 40000 by 36000 is 1.44 billion pixels, and the raster is expected to throw
        // EOutOfResources with the size in its message.
        pv.FWidth = 40000;
        pv.FHeight = 36000;
        c.add(pv);
        try {
            Render(pv, c.type);
            ADD_FAILURE() << c.what << ": the raster was drawn";
        } catch (const EOutOfResources& e) {
            EXPECT_STREQ(e.what(), "Not enough memory for a bitmap of 40000 x 36000 pixels.") << c.what;
        }
        const std::string svg = ToUtf8(pv.SVG(c.type));
        const std::vector<std::string> roots = Tags(svg, "svg");
        ASSERT_EQ(roots.size(), 1u) << c.what;
        EXPECT_EQ(Attribute(roots[0], "viewBox"), "0 0 40000 36000") << c.what;
        const std::vector<std::string> rects = Tags(svg, "rect");
        ASSERT_FALSE(rects.empty()) << c.what;
        // The background's width is expected to be one below the chart's 40000.
        EXPECT_EQ(Attribute(rects[0], "width"), "39999") << c.what << ": the background, outlined";
        EXPECT_FALSE(Tags(svg, "text").empty()) << c.what;
    }
}

// Scale magnifies rasters only: the vector side always draws in chart units.
TEST(Svg, SameDocumentAtAnyScale) {
    for (const TKindCase& c : kKinds) {
        TPlotvane unit(kUS), doubled(kUS);
        c.add(unit);
        c.add(doubled);
        unit.FTitle = doubled.FTitle = u"Turnover";
        // Doubling the scale changes the raster only, so the two SVG strings must be identical.
        doubled.SetScale(2);
        EXPECT_EQ(doubled.SVG(c.type), unit.SVG(c.type)) << c.what;
    }
}

TEST(Svg, MapTextIsTheRastersAndEveryAreaIsALink) {
    for (const TKindCase& c : kKinds) {
        TPlotvane pv(kUS);
        c.add(pv);
        // Five areas with distinct URLs k=0 to 4.
        for (int k = 0; k < 5; ++k) pv.AddMapArea(u"item.asp?k=" + FromUtf8(std::to_string(k)), u"Item", u"");
        Render(pv, c.type);
        const std::u16string rasterMap = pv.FImageMapText;
        const std::string svg = ToUtf8(pv.SVG(c.type));
        // SVG must leave the map text as the raster left it. Each map area gets one <a>, as many
        // as the raster map's <area> tags.
        EXPECT_EQ(pv.FImageMapText, rasterMap) << c.what;
        const std::vector<std::string> links = Tags(svg, "a");
        EXPECT_EQ(links.size(), pv.FImageMapAreas.size()) << c.what;
        EXPECT_EQ(links.size(), Tags(ToUtf8(rasterMap), "area").size()) << c.what;
        ASSERT_FALSE(links.empty()) << c.what;
    }
}

TEST(Svg, LinksTakeTheAreasShapeTitleAndTarget) {
    TPlotvane pv(kUS);
    pv.FShowLegend = false;
    pv.FShowLabel = false;
    pv.FShowNumbers = false;
    pv.AddData(u"A", 1, u"FF0000");
    pv.AddData(u"B", 1, u"0000FF");
    // The URL's & and quotes come out as entities. The target is taken from the extra attribute
    // text, and only that target is checked.
    pv.AddMapArea(u"a.asp?x=1&y=\"2\"", u"Tom & <Jerry>", u"target=\"_blank\" class=x");
    // An empty URL gives a link with no href. The target is still found written in capitals, with
    // spaces around "=" and in single quotes.
    pv.AddMapArea(u"", u"no link", u"TARGET = 'frame 2' onclick=\"go()\"");
    const std::string svg = ToUtf8(pv.SVG(dgtPie));
    const std::vector<std::string> links = Tags(svg, "a");
    ASSERT_EQ(links.size(), 2u) << svg;
    EXPECT_EQ(Attribute(links[0], "href"), "a.asp?x=1&amp;y=&quot;2&quot;");
    EXPECT_EQ(Attribute(links[0], "target"), "_blank");
    EXPECT_EQ(Attribute(links[1], "href"), "<none>") << "an area without a URL links nowhere";
    EXPECT_EQ(Attribute(links[1], "target"), "frame 2");
    EXPECT_NE(svg.find("<title>Tom &amp; &lt;Jerry&gt;</title>"), std::string::npos);
    // Each wedge's polygon has the map's coordinates, and is clickable but unseen.
    ASSERT_EQ(pv.FImageMapAreas.size(), 2u);
    const std::vector<std::string> polygons = Tags(svg, "polygon");
    ASSERT_EQ(polygons.size(), 2u);
    // Each link's polygon has the map area's coordinates, space-separated and in order, with
    // fill-opacity 0.
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        std::string expected;
        for (Integer v : pv.FImageMapAreas[i].Coords) expected += (expected.empty() ? "" : " ") + std::to_string(v);
        EXPECT_EQ(Attribute(polygons[i], "points"), expected) << i;
        EXPECT_EQ(Attribute(polygons[i], "fill-opacity"), "0") << i;
    }
    // The links lie on top of the drawing.
    EXPECT_GT(svg.find("<a"), svg.rfind("</g>"));
}

TEST(Svg, LinksThatCouldRunScriptLinkNowhereButKeepTheirTooltip) {
    struct TCase {
        std::u16string url;
        const char* href;  // as written, or "<none>"
    } const cases[] = {
        {u"https://example.com/a?b=c", "https://example.com/a?b=c"},
        {u"HTTP://example.com", "HTTP://example.com"},
        {u"mailto:sales@example.com", "mailto:sales@example.com"},
        {u"report.asp?id=1:2", "report.asp?id=1:2"},
        {u"/north", "/north"},
        {u"#detail", "#detail"},
        {u"//cdn.example.com/x", "//cdn.example.com/x"},
        {u"javascript:alert(1)", "<none>"},
        {u"  JavaScript:alert(1)", "<none>"},
        {u"java\tscr\nipt:alert(1)", "<none>"},
        {u"\x01javascript:alert(1)", "<none>"},
        {u"data:image/svg+xml,<svg/>", "<none>"},
        {u"vbscript:msgbox", "<none>"},
    };
    // Allowed schemes and relative URLs keep their href as written. javascript:, data: and
    // vbscript: lose it even with leading spaces, case changes, embedded tab or newline, or a
    // leading control character. Every link still keeps its title.
    for (const TCase& c : cases) {
        TPlotvane pv(kUS);
        AddPie(pv);
        pv.AddMapArea(c.url, u"North", u"");
        const std::string svg = ToUtf8(pv.SVG(dgtPie));
        const std::vector<std::string> links = Tags(svg, "a");  // the wedge's, its label's and its legend entry's
        ASSERT_FALSE(links.empty()) << ToUtf8(c.url);
        for (const std::string& link : links) EXPECT_EQ(Attribute(link, "href"), c.href) << ToUtf8(c.url);
        EXPECT_NE(svg.find("<title>North</title>"), std::string::npos) << ToUtf8(c.url);
    }
}

TEST(Svg, LinksOfLineGraphPointsAreCircles) {
    TPlotvane pv(kUS);
    AddPoints(pv);
    pv.FPointSize = 3;
    for (int k = 0; k < 5; ++k) pv.AddMapArea(u"p", u"point", u"");
    const std::string svg = ToUtf8(pv.SVG(dgtLine));
    const std::vector<std::string> circles = Tags(svg, "circle");
    // One circle per point, at the pixel LinePixel gives for that point. Point size 3 is expected
    // to give radius 6.
    ASSERT_EQ(circles.size(), 5u);
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const TPoint p = pv.LinePixel(double(i), 10.0 + double(i * i));
        EXPECT_EQ(Attribute(circles[i], "cx"), std::to_string(p.x)) << i;
        EXPECT_EQ(Attribute(circles[i], "cy"), std::to_string(p.y)) << i;
        EXPECT_EQ(Attribute(circles[i], "r"), "6") << i;
    }
}

TEST(Svg, HostileScriptDataStaysInsideItsElements) {
    TPlotvane pv(kUS);
    const std::u16string longName(10000, u'x');
    pv.AddData(u"</text><script>alert(1)</script>", 3, u"FF0000");
    pv.AddData(u"a\u0001b\u001Fc", 2, u"00FF00");
    pv.AddData(std::u16string(u"lone ") + char16_t(0xD800) + u" surrogate", 2, u"0000FF");
    pv.AddData(longName, 1, u"808080");
    pv.FLabelFont.Name = u"Evil' Font\"<";
    pv.AddMapArea(u"javascript:x\"><script>", u"\r\n\t", u"target=\"<x>\"");
    const std::string svg = ToUtf8(pv.SVG(dgtPie));
    // No script element may appear, and the controls 0x01 and 0x1F may not appear as raw bytes.
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(svg.find('\x01'), std::string::npos);
    EXPECT_EQ(svg.find('\x1F'), std::string::npos);
    // Each control and the lone surrogate become U+FFFD. The 10000-character name survives whole.
    EXPECT_NE(svg.find("a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c"), std::string::npos) << "controls become U+FFFD";
    EXPECT_NE(svg.find("lone \xEF\xBF\xBD surrogate"), std::string::npos);
    EXPECT_NE(svg.find(ToUtf8(longName)), std::string::npos);
    // In the font family the single quote is escaped with a backslash inside the quoted face name,
    // then the XML escapes apply. The requested face comes first.
    EXPECT_NE(svg.find("font-family=\"'Evil\\' Font&quot;&lt;'"), std::string::npos) << "requested face first";
    EXPECT_NE(svg.find("target=\"&lt;x&gt;\""), std::string::npos);
    // In the title the carriage return is written as &#13;, while newline and tab stay raw.
    EXPECT_NE(svg.find("<title>&#13;\n\t</title>"), std::string::npos);
}

TEST(Svg, WideWedgeIsOnePathWithoutASeam) {
    TPlotvane pv(kUS);
    pv.FShowLabel = false;
    pv.FShowNumbers = false;
    pv.FShowLegend = false;
    pv.AddData(u"Big", 9, u"FF0000");
    pv.AddData(u"Small", 1, u"0000FF");
    const std::string svg = ToUtf8(pv.SVG(dgtPie));
    std::vector<std::string> wedges;
    for (const std::string& path : Tags(svg, "path"))
        if (Attribute(path, "fill") == "#ff0000") wedges.push_back(Attribute(path, "d"));
    // The 9-of-10 wedge spans 324 degrees and must be one path drawn in the red fill, not pieces.
    ASSERT_EQ(wedges.size(), 1u) << svg;
    // Centre, start, two arcs round through the middle point, closed.
    EXPECT_TRUE(std::regex_match(wedges[0], std::regex("M[^A]*L[^A]*A[^A]*A[^A]*Z"))) << wedges[0];
}

TEST(Svg, FreeTextsTurnAboutTheirReferencePoint) {
    TPlotvane pv(kUS);
    AddPie(pv);
    pv.AddText(u"turned", 100, 200, 90);
    const std::string svg = ToUtf8(pv.SVG(dgtPie));
    const std::vector<std::string> texts = Tags(svg, "text");
    ASSERT_FALSE(texts.empty());
    // The text's 90-degree angle is written as rotate(-90) about the text's own x and y, 100 and
    // 200, and its x stays 100.
    EXPECT_EQ(Attribute(texts.back(), "transform"), "rotate(-90 100 200)");
    EXPECT_EQ(Attribute(texts.back(), "x"), "100");
}

}  // namespace
}  // namespace pv::test
