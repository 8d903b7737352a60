// Texts in scripts other than Latin go through the same canvas text as Latin in
// every kind of text: the title, legend entries (whose box fits the drawn text)
// and bar names, upright and turned. Layouts as in the title, legend and bar tests.
#include <algorithm>
#include <string>

#include "tests/engine/test_render_support.h"

namespace pv::test {
namespace {

const std::u16string kNames[] = {u"\u5317\u4EAC", u"\u0627\u0644\u0642\u0627\u0647\u0631\u0629",
                                 u"\u05EA\u05DC \u05D0\u05D1\u05D9\u05D1"};

int Width(const TFont& font, std::u16string_view text) { return TextSize(font, text).cx; }

TEST(ScriptTexts, TitleIsTheCanvasText) {
    TPlotvane pv{kUS};
    pv.FShowLabel = false;
    pv.AddData(u"A", 1, u"FF0000");
    pv.FTitle = u"Cities \u57CE\u5E02 \u0645\u062F\u0646 \u05E2\u05E8\u05D9\u05DD";
    pv.FTitleBGColour = Yellow;
    ExpectTextCell(Render(pv), 0, 0, pv.FTitle, pv.FTitleFont, Yellow);
}

TEST(ScriptTexts, TitlesDeeperThanTheBidirectionalLevelsDrawInOneProcess) {
    // Excess embeddings, then an isolate: each title after the last one, since
    // the text library's fault with them hung on what the call before left.
    for (int count : {124, 125, 5536}) {
        TPlotvane pv{kUS};
        pv.FShowLabel = false;
        pv.AddData(u"A", 1, u"FF0000");
        pv.FTitle = std::u16string(std::size_t(count), u'\u202A') + u"!a\u00AD!\u2067\u2069";
        pv.FTitleBGColour = Yellow;
        ExpectTextCell(Render(pv), 0, 0, pv.FTitle, pv.FTitleFont, Yellow);
    }
}

TEST(ScriptTexts, LegendEntriesAreTheCanvasTextsAndTheBoxFitsThem) {
    TPlotvane pv{kUS};
    pv.FBGColour = Grey;
    pv.FShowLabel = false;
    pv.FShowNumbers = false;
    for (const std::u16string& name : kNames) pv.AddData(name, 1, u"FF0000");
    const TBitmap picture = Render(pv);
    int widest = 0;
    for (int i = 0; i < 3; ++i) {
        ExpectTextCell(picture, 338, 14 + 16 * i, kNames[i], pv.FLegendFont, White);
        widest = std::max(widest, Width(pv.FLegendFont, kNames[i]));
    }
    // Han is full width: two ideographs take about two ems (11 pixels each),
    // more than two missing-glyph boxes (about 8 each).
    EXPECT_GE(Width(pv.FLegendFont, kNames[0]), 20);
    const int right = 320 + widest + 23;  // widest + 3 paddings + square
    const TPixelCase cases[] = {{"frame right column", right - 1, 30, Black}, {"right of the frame", right, 30, Grey}};
    ExpectPixels(picture, cases);
}

TEST(ScriptTexts, BarNamesUprightAndTurnedAreTheCanvasTexts) {
    TPlotvane pv{kUS};
    pv.FShowLegend = false;
    pv.FHeight = 400;
    pv.FYAxisNegative = 50;
    pv.AddData(kNames[0], -10, u"FF0000");
    pv.AddData(kNames[1], 20, u"FF0000");
    // Two bars, centres at 112.5 and 237.5 (see the bar tests).
    const TFont font;
    TBitmap picture = Render(pv, dgtVBar);
    ExpectTextCell(picture, TPlotvane::RoundPixel(112.5 - Width(font, kNames[0]) / 2.0), 250 - 11 - 4, kNames[0],
                   font, White);
    ExpectTextCell(picture, TPlotvane::RoundPixel(237.5 - Width(font, kNames[1]) / 2.0), 253, kNames[1], font, White);

    pv.FLabelVertical = true;
    picture = Render(pv, dgtVBar);
    TFont turned;
    turned.Escapement = 900;
    const int h = TextSize(font, kNames[0]).cy;
    ExpectTextInk(picture, TPlotvane::RoundPixel(112.5 - h / 2.0), 247, kNames[0], turned);
    ExpectTextInk(picture, TPlotvane::RoundPixel(237.5 - h / 2.0), 253 + Width(font, kNames[1]), kNames[1], turned);
}

}  // namespace
}  // namespace pv::test
