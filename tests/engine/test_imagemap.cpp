// Image-map markup: the area builders, escaping, and the map element around a
// rendering.
#include <functional>
#include <string>

#include "platform/errors.h"
#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

// Copies each UTF-16 unit into a char with no conversion, so the text only stays intact when it is
// ASCII, as every expectation here is; the narrow string makes failure messages readable.
std::string Ascii(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(ImageMapAreas, MarkupOfOneArea) {
    // One row per markup rule: url, title and extra go to AddMapArea as link entry 0, add then
    // builds one area against that entry, and expected is the whole of FImageMapText afterwards.
    struct Case {
        const char* what;
        const char16_t* url;
        const char16_t* title;
        const char16_t* extra;
        std::function<void(TPlotvane&)> add;
        std::string expected;
    };
    // The last argument picks the link entry by index; 0 is the only entry each case adds.
    const auto rect = [](TPlotvane& p) { p.AddRectArea(10, 20, 30, 40, 0); };
    // The rows show that an empty URL drops href, that an empty extra still leaves its two spaces,
    // that the title is repeated as alt, that &, quotes and angle brackets are escaped in URL and
    // title but not in extra, and that an index outside the single entry, 1 or -1, yields no text
    // at all.
    const Case cases[] = {
        {"rectangle with every part", u"u", u"t", u"e", rect,
         "<area shape=\"rect\" coords=\"10,20,30,40\" href=\"u\" title=\"t\" e alt=\"t\" />"},
        {"no URL, no extra", u"", u"t", u"", rect,
         "<area shape=\"rect\" coords=\"10,20,30,40\" title=\"t\"  alt=\"t\" />"},
        {"URL and title escaped, extra kept raw", u"a.asp?x=1&y=\"2\"", u"Tom & \"Jerry\" <b>",
         u"onclick=\"go('<x>')\"", rect,
         "<area shape=\"rect\" coords=\"10,20,30,40\" href=\"a.asp?x=1&amp;y=&quot;2&quot;\" "
         "title=\"Tom &amp; &quot;Jerry&quot; &lt;b&gt;\" onclick=\"go('<x>')\" "
         "alt=\"Tom &amp; &quot;Jerry&quot; &lt;b&gt;\" />"},
        {"a title cannot close its attribute", u"", u"\" onmouseover=\"alert(1)", u"", rect,
         "<area shape=\"rect\" coords=\"10,20,30,40\" title=\"&quot; onmouseover=&quot;alert(1)\"  "
         "alt=\"&quot; onmouseover=&quot;alert(1)\" />"},
        {"circle of twice the point size", u"u", u"t", u"", [](TPlotvane& p) { p.AddCircleArea(-5, 7, 0); },
         "<area shape=\"circle\" coords=\"-5,7,4\" href=\"u\" title=\"t\"  alt=\"t\" />"},
        {"no link entry 1", u"u", u"t", u"", [](TPlotvane& p) { p.AddRectArea(1, 2, 3, 4, 1); }, ""},
        {"no link entry -1", u"u", u"t", u"", [](TPlotvane& p) { p.AddRectArea(1, 2, 3, 4, -1); }, ""},
    };
    for (const Case& c : cases) {
        // A fresh engine per case, so link entries and markup from one row cannot leak into the
        // next.
        TPlotvane pv(kUS);
        pv.AddMapArea(c.url, c.title, c.extra);
        // With no rendering around it, a builder appends a bare area element and no map wrapper.
        c.add(pv);
        EXPECT_EQ(Ascii(pv.FImageMapText), c.expected) << c.what;
    }
}

class ImageMapTest : public ::testing::Test {
protected:
    TPlotvane pv{kUS};
};

// Two equal values split the pie into halves; legend areas are off and only one link entry exists,
// so wedge B and its label get no area.
TEST_F(ImageMapTest, TwoItemPieWithOneLinkEntry) {
    pv.FIMLegend = false;
    pv.AddData(u"A", 1, u"FF0000");
    pv.AddData(u"B", 1, u"0000FF");
    pv.AddMapArea(u"a.htm", u"A", u"");
    Render(pv);
    // Wedge 0 runs from P(0) = (175, 250) to P(pi) = (175, 50); its label's cell
    // starts at (286, 137) and ends on row 149.
    const int right = 286 + TextSize(pv.FLabelFont, u"A").cx;
    // The polygon runs from P(pi) through the centre (175, 150) to P(0) and back round the
    // right-hand arc; the label's rectangle follows, both linked to entry 0.
    EXPECT_EQ(Ascii(pv.FImageMapText),
              "<map name=\"map1\" id=\"map1\" >"
              "<area shape=\"poly\" coords=\"175,50,175,150,175,250,246,221,276,150,246,79\" href=\"a.htm\" "
              "title=\"A\"  alt=\"A\" />"
              "<area shape=\"rect\" coords=\"286,137," + std::to_string(right) + ",149\" href=\"a.htm\" "
              "title=\"A\"  alt=\"A\" />"
              "</map>");
}

// The three switches decide which kinds of area go into the map: with wedge and label areas off
// only legend areas remain, and with the legend off as well the map element is still written but
// holds nothing.
TEST_F(ImageMapTest, SwitchesChooseTheElements) {
    pv.AddData(u"A", 1, u"FF0000");
    pv.AddData(u"B", 1, u"0000FF");
    pv.AddMapArea(u"a.htm", u"A", u"");
    pv.FIMDataArea = false;
    pv.FIMLabel = false;
    Render(pv);
    const std::string legendOnly = Ascii(pv.FImageMapText);
    EXPECT_EQ(legendOnly.find("poly"), std::string::npos);
    // The legend's first square covers columns 325 to 332 on screen, so the area's end coordinates
    // lie one past its last pixel.
    EXPECT_NE(legendOnly.find("coords=\"325,16,333,24\""), std::string::npos) << legendOnly;
    pv.FIMLegend = false;
    Render(pv);
    EXPECT_EQ(Ascii(pv.FImageMapText), "<map name=\"map1\" id=\"map1\" ></map>");
}

TEST_F(ImageMapTest, MapElementAroundTheAreas) {
    pv.AddData(u"A", 1, u"FF0000");
    Render(pv);
    // Without any link entry a rendering writes no map element at all.
    EXPECT_EQ(pv.FImageMapText, u"") << "no map without AddMapArea";

    pv.FIMName = u"m2";
    // The extra text is copied unescaped after the areas, just before the closing tag.
    pv.FImageMapExtra = u"<area shape=\"default\" nohref>";
    pv.AddMapArea(u"a.htm", u"A", u"");
    Render(pv);
    const std::string once = Ascii(pv.FImageMapText);
    // rfind from position 0 can only match at the very start, so this checks a prefix: FIMName
    // gives both name and id.
    EXPECT_EQ(once.rfind("<map name=\"m2\" id=\"m2\" ><area ", 0), 0u) << once;
    EXPECT_TRUE(once.ends_with("\" /><area shape=\"default\" nohref></map>")) << once;
    Render(pv);
    EXPECT_EQ(Ascii(pv.FImageMapText), once) << "a new rendering replaces the text";

    // ClearData drops the link entries along with the data, yet the next rendering still writes an
    // empty map element.
    pv.ClearData();
    pv.FImageMapExtra.clear();
    pv.FIMName = u"map1";
    pv.AddData(u"A", 1, u"FF0000");
    Render(pv);
    EXPECT_EQ(Ascii(pv.FImageMapText), "<map name=\"map1\" id=\"map1\" ></map>") << "links gone, switch stays";
}

TEST_F(ImageMapTest, FailedRenderingLeavesNoMap) {
    pv.AddMapArea(u"a.htm", u"A", u"");
    // A bar chart with no data throws, and the map text must not keep a half-built map.
    EXPECT_THROW(Render(pv, dgtVBar), EInvalidGraphic);
    EXPECT_EQ(pv.FImageMapText, u"");
}

TEST_F(ImageMapTest, HandleRenderingWrapsWithoutId) {
    pv.FIMLegend = false;
    pv.FIMLabel = false;
    pv.AddData(u"A", 1, u"FF0000");
    pv.AddData(u"B", 1, u"0000FF");
    pv.AddMapArea(u"a.htm", u"A", u"");
    // Handle renders into a bitmap handle the caller owns and releases with DeleteObject; its map
    // element has a name but no id and no space before the closing bracket.
    const HBITMAP handle = pv.Handle(dgtPie);
    THandleInfo info;
    ASSERT_TRUE(GetHandleInfo(handle, info));
    EXPECT_EQ(info.Width, 400);
    EXPECT_EQ(info.Height, 300);
    EXPECT_TRUE(DeleteObject(handle));
    EXPECT_EQ(Ascii(pv.FImageMapText),
              "<map name=\"map1\">"
              "<area shape=\"poly\" coords=\"175,50,175,150,175,250,246,221,276,150,246,79\" href=\"a.htm\" "
              "title=\"A\"  alt=\"A\" /></map>");
}

}  // namespace
}  // namespace pv::test
