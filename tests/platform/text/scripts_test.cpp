// Text in scripts the requested face lacks: fallback faces, shaping, right-to-left
// runs, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/text.h"
#include "platform/text/utf.h"
#include "tests/platform/text/ink.h"

namespace pv::text {
namespace {

Pixels Draw(const FontSpec& f, std::u16string_view text, int escapement = 0) {
    return PixelsOf(Render(f, text, 0, 0, escapement));
}

FontSpec Font(std::u16string name, int em = 11) {
    FontSpec f;
    f.name = std::move(name);
    f.emPixels = em;
    return f;
}

// Pixels connected through their eight neighbours, counted as groups.
int Strokes(const Pixels& pixels) {
    Pixels left = pixels;
    int groups = 0;
    while (!left.empty()) {
        ++groups;
        std::vector<std::pair<int, int>> todo{*left.begin()};
        left.erase(left.begin());
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (auto it = left.find({x + dx, y + dy}); it != left.end()) {
                        todo.push_back(*it);
                        left.erase(it);
                    }
        }
    }
    return groups;
}

// No installed face has a noncharacter, so it draws the requested face's box.
constexpr char16_t kNowhere[] = u"\U0010FFFF";

TEST(TextScripts, CharactersTheFaceLacksDrawGlyphsNotTheBox) {
    const char16_t* samples[] = {u"\u6F22",  // Han
                                 u"\u304B",  // Hiragana
                                 u"\u30AB",  // Katakana
                                 u"\uD55C",  // Hangul
                                 u"\u0915",  // Devanagari
                                 u"\u0E01",  // Thai
                                 u"\u05E9",  // Hebrew
                                 u"\u0628",  // Arabic
                                 u"\u03A9",  // Greek
                                 u"\u0416"};  // Cyrillic
    for (const char16_t* face : {u"Arial", u"Times New Roman", u"Courier New"}) {
        for (const bool bold : {false, true}) {
            FontSpec f = Font(face, 16);
            f.bold = bold;
            const Pixels box = Draw(f, kNowhere);
            ASSERT_FALSE(box.empty());
            for (const char16_t* sample : samples) {
                SCOPED_TRACE(ToUtf8(face) + (bold ? " bold " : " ") + ToUtf8(sample));
                const Pixels glyph = Draw(f, sample);
                EXPECT_FALSE(glyph.empty());
                EXPECT_NE(glyph, box);
                EXPECT_GT(MeasureWidth(f, sample), 0);
            }
        }
    }
}

TEST(TextScripts, ArabicLettersJoinIntoOneStroke) {
    const FontSpec f = Font(u"Arial", 40);
    // Seen, lam, meem: letters without dots, so a joined word is one stroke.
    const std::u16string word = u"\u0633\u0644\u0645";
    EXPECT_EQ(Strokes(Draw(f, word)), 1);
    // Zero-width non-joiners keep the same letters apart.
    EXPECT_EQ(Strokes(Draw(f, u"\u0633\u200C\u0644\u200C\u0645")), 3);
}

TEST(TextScripts, RightToLeftWordsReadFromTheRight) {
    const FontSpec f = Font(u"Arial", 16);
    // Alef bet in logical order shows bet at the left, as the same letters in
    // reverse order forced left to right do.
    const Pixels natural = Draw(f, u"ab \u05D0\u05D1 cd");
    EXPECT_EQ(natural, Draw(f, u"ab \u202D\u05D1\u05D0\u202C cd"));
    EXPECT_NE(natural, Draw(f, u"ab \u202D\u05D0\u05D1\u202C cd"));
    // A line whose first strong character is right to left runs from the right:
    // the Latin word goes to the left of the Hebrew one.
    EXPECT_EQ(Draw(f, u"\u05D0\u05D1 cd"), Draw(f, u"\u202Dcd \u05D1\u05D0\u202C"));
}

TEST(TextScripts, LatinKeepsItsPlaceAndPixelsBesideOtherScripts) {
    for (const char16_t* face : {u"Arial", u"Times New Roman"}) {
        const FontSpec f = Font(face, 13);
        const std::u16string latin = u"Sales AV To";
        const int width = MeasureWidth(f, latin);
        const Pixels mixed = Draw(f, latin + u"\u6F22\u5B57");
        Pixels before;
        std::copy_if(mixed.begin(), mixed.end(), std::inserter(before, before.end()),
                     [&](const auto& p) { return p.first < width; });
        EXPECT_EQ(before, Draw(f, latin));
        EXPECT_GT(MeasureWidth(f, latin + u"\u6F22\u5B57"), width);
    }
}

TEST(TextScripts, WidthIsTheShapedLineAndTurnedTextKeepsIt) {
    const FontSpec f = Font(u"Arial", 13);
    for (const char16_t* text : {u"\u6F22\u5B57 and \u0627\u0644\u0642\u0627\u0647\u0631\u0629",
                                 u"\u0926\u093F\u0932\u094D\u0932\u0940", u"\u0E01\u0E23\u0E38\u0E07"}) {
        SCOPED_TRACE(ToUtf8(text));
        const int width = MeasureWidth(f, text);
        EXPECT_EQ(Render(f, text, 0, 0, 0).cell[1].x, width);
        // Quarter turns move the upright pixels: (x, y) goes to (y, -x - 1).
        Pixels turned;
        for (const auto& [x, y] : Draw(f, text)) turned.insert({y, -x - 1});
        EXPECT_EQ(Draw(f, text, 900), turned);
    }
}

TEST(TextScripts, MarksSitOnTheirLetterWithoutWidth) {
    const FontSpec f = Font(u"Arial", 20);
    EXPECT_EQ(MeasureWidth(f, u"e\u0301"), MeasureWidth(f, u"e"));
    EXPECT_NE(Draw(f, u"e\u0301"), Draw(f, u"e"));
}

// Bad input: a picture in bounded time and memory, and a box only where no face
// has the character.
TEST(TextScripts, BadInputDrawsWithinBounds) {
    const FontSpec f = Font(u"Arial", 13);
    const Rect clip{0, 0, 400, 40};
    std::u16string manyMarks = u"a";
    manyMarks.append(10000, u'\u0301');
    std::u16string title;
    const std::u16string cycle = u"\u6F22 \u0627\u0644 \u05D0 abc \u0915\u094D \u0E01\u0E38 ";
    while (title.size() < 500000) title += cycle;
    const std::u16string cases[] = {
        u"\xD800 \xDC00 a\xDBFF",                            // unpaired surrogates
        u"\u0301\u0651 \u093F",                               // marks with no letter
        u"\u202E\u202Babc\u2067\u05D0\u202A\u2069\u200F\x01",  // overrides and isolates left open
        manyMarks,
        std::u16string(300, u'\u202B') + u"\u05D0abc",  // deeper than embeddings may go
        u"\u0378\U000E0FFF\U0010FFFF\uFFFF",                 // characters no face has
        title,
    };
    for (const std::u16string& text : cases) {
        SCOPED_TRACE(text.size());
        const int width = MeasureWidth(f, text);
        EXPECT_GE(width, 0);
        const Rendered r = Render(f, text, 0, 0, 0, clip);
        EXPECT_EQ(r.cell[1].x, width);
        EXPECT_LE(r.ink.size(), size_t{400} * 40 * 4);
    }
    EXPECT_EQ(Draw(f, u"\u0378"), Draw(f, kNowhere));  // unassigned
}

}  // namespace
}  // namespace pv::text
