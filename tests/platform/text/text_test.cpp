/*
 * Checks the text library from its outputs alone: UTF-16 conversion, face choice and metrics, line
 * widths, and the pixels and cell that Render gives at any angle, clip, size or input. Render
 * returns ink as spans, which PixelsOf turns into a pixel set, and the four corners of the text's
 * cell. MeasureWidth and GetMetrics are checked against that cell, so a measure and a drawing of
 * the same line must agree. Each test builds its own FontSpec through Font and depends on no other
 * test's state.
 */
#include "platform/text/text.h"
#include "tests/platform/text/ink.h"
#include "platform/text/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <thread>
#include <utility>

namespace pv::text {
namespace {

// Only the name and em size are set; tests change bold, italic, underline and strike-out on the
// returned copy.
FontSpec Font(std::u16string name, int em = 11) {
    FontSpec f;
    f.name = std::move(name);
    f.emPixels = em;
    return f;
}

TEST(TextConversions, EveryWidthOfCharacterAndLoneSurrogates) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
        std::u32string points;
    };
    // Every unpaired surrogate becomes U+FFFD, which is EF BF BD in UTF-8. In the two-high case
    // only the first high is unpaired, so the second still pairs with the low and decodes to
    // U+1F600.
    const Case cases[] = {
        {u"Az", "Az", U"Az"},
        {u"\u00e9\u20ac", "\xc3\xa9\xe2\x82\xac", U"\u00e9\u20ac"},
        {u"a\U0001F600b", "a\xf0\x9f\x98\x80" "b", U"a\U0001F600b"},
        {std::u16string{u'x', char16_t(0xD83D)}, "x\xef\xbf\xbd", U"x\uFFFD"},   // high at the end
        {std::u16string{char16_t(0xDE00), u'y'}, "\xef\xbf\xbdy", U"\uFFFDy"},  // low alone
        {std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, "\xef\xbf\xbd\xf0\x9f\x98\x80",
         U"\uFFFD\U0001F600"},
        // Runs of ASCII go a block of 16 at a time: a pair across a block's edge, the last
        // ASCII character beside the first that is not, a tail shorter than a block.
        {u"0123456789abcde\U0001F600fghijklmnopqrstu\u007f\u0080vwxyz",
         "0123456789abcde\xf0\x9f\x98\x80" "fghijklmnopqrstu\x7f\xc2\x80vwxyz",
         U"0123456789abcde\U0001F600fghijklmnopqrstu\u007f\u0080vwxyz"},
    };
    // Both conversions start from the same UTF-16, so one case covers the UTF-8 bytes and the code
    // points together.
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf8(c.utf16), c.utf8) << c.utf8;
        EXPECT_EQ(ToCodePoints(c.utf16), c.points) << c.utf8;
    }
}

TEST(TextMetrics, CellFromWindowsAscentAndDescentRoundedUp) {
    struct Case { const char16_t* name; int em, ascent, descent; };
    // Liberation Sans: Windows ascent 1854, descent 434 of 2048 units; at 11
    // pixels (8 points) that is 9.96 and 2.33, rounded up to 10 and 3.
    const Case cases[] = {
        {u"Arial", 11, 10, 3},
        {u"Times New Roman", 11, 10, 3},  // 1825 and 443 units
        {u"Courier New", 11, 10, 4},
        {u"Arial", 2048, 1854, 434},
    };
    // Height is the sum of the parts after each is rounded up, not the rounded sum: Arial at 11
    // gives 10 + 3 = 13, where 12.29 rounded up would give 13 by chance but Courier's 10 + 4 shows
    // the parts are rounded apart. Internal leading is then 13 - 11 = 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name) + " " + std::to_string(c.em));
        const Metrics m = GetMetrics(Font(c.name, c.em));
        EXPECT_EQ(m.ascent, c.ascent);
        EXPECT_EQ(m.descent, c.descent);
        EXPECT_EQ(m.height, c.ascent + c.descent);
        EXPECT_EQ(m.internalLeading, m.height - c.em);
        EXPECT_GT(m.aveCharWidth, 0);
    }
}

TEST(TextMetrics, NegativeSizeAsksForCellHeight) {
    // A negative em asks for the whole cell: height is exactly 13, and leading 2 means the face is
    // drawn at em 11, the same font the positive case gives.
    EXPECT_EQ(GetMetrics(Font(u"Arial", -13)).height, 13);
    EXPECT_EQ(GetMetrics(Font(u"Arial", -13)).internalLeading, 2);
}

// Each Windows name and style resolves to a face file of that very style, so neither synthesis
// flag may be set. The file is compared by its ending because it is a full path.
TEST(TextFaces, WindowsNamesResolveToMetricCompatibleFaces) {
    struct Case { const char16_t* name; bool bold, italic; const char* family; const char* file; };
    const Case cases[] = {
        {u"Arial", false, false, "Liberation Sans", "LiberationSans-Regular.ttf"},
        {u"Arial", true, false, "Liberation Sans", "LiberationSans-Bold.ttf"},
        {u"Arial", false, true, "Liberation Sans", "LiberationSans-Italic.ttf"},
        {u"Arial", true, true, "Liberation Sans", "LiberationSans-BoldItalic.ttf"},
        {u"Times New Roman", false, false, "Liberation Serif", "LiberationSerif-Regular.ttf"},
        {u"Courier New", true, false, "Liberation Mono", "LiberationMono-Bold.ttf"},
    };
    for (const Case& c : cases) {
        FontSpec f = Font(c.name);
        f.bold = c.bold;
        f.italic = c.italic;
        const FaceInfo face = DescribeFace(f);
        EXPECT_EQ(face.family, c.family);
        EXPECT_TRUE(face.file.ends_with(c.file)) << face.file;
        EXPECT_FALSE(face.syntheticBold);
        EXPECT_FALSE(face.syntheticItalic);
    }
}

TEST(TextFaces, UnknownNameFallsBackToDefaultSans) {
    const FaceInfo sans = DescribeFace(Font(u"sans-serif"));
    // An unknown name, an empty one, and one with a lone surrogate, a control character and
    // punctuation must each give the default face and the same widths.
    for (const char16_t* name : {u"No Such Typeface 42", u"", u"\xD800\x0001,:="}) {
        const FaceInfo face = DescribeFace(Font(name));
        EXPECT_EQ(face.file, sans.file);
        EXPECT_EQ(MeasureWidth(Font(name), u"Sample"), MeasureWidth(Font(u"sans-serif"), u"Sample"));
    }
}

TEST(TextFaces, MissingStylesAreSynthesised) {
    // This family has a regular face only.
    const FontSpec regular = Font(u"DejaVu Math TeX Gyre", 20);
    FontSpec bold = regular, italic = regular;
    bold.bold = true;
    italic.italic = true;
    const FaceInfo plain = DescribeFace(regular), b = DescribeFace(bold), i = DescribeFace(italic);
    // The synthetic styles reuse the regular file; bold must ink more pixels and italic different
    // ones.
    EXPECT_EQ(b.file, plain.file);
    EXPECT_TRUE(b.syntheticBold);
    EXPECT_EQ(i.file, plain.file);
    EXPECT_TRUE(i.syntheticItalic);
    EXPECT_GT(PixelsOf(Render(bold, u"Hi", 0, 0, 0)).size(), PixelsOf(Render(regular, u"Hi", 0, 0, 0)).size());
    EXPECT_NE(PixelsOf(Render(italic, u"Hi", 0, 0, 0)), PixelsOf(Render(regular, u"Hi", 0, 0, 0)));
}

TEST(TextWidth, EmptyIsZeroAndStringIsSumOfAdvances) {
    for (const char16_t* name : {u"Arial", u"Times New Roman", u"Courier New"}) {
        const FontSpec f = Font(name);
        EXPECT_EQ(MeasureWidth(f, u""), 0);
        const std::u16string text = u"Sample AVATAR To, 1/4 \u00e9\u20ac";
        int sum = 0;
        // All characters are in the BMP, so each UTF-16 unit is one character. Equal sums mean
        // pairs such as AV and To are not kerned closer.
        for (char16_t c : text) sum += MeasureWidth(f, std::u16string(1, c));
        EXPECT_EQ(MeasureWidth(f, text), sum);
    }
    // A monospaced face gives narrow and wide letters the same advance.
    EXPECT_EQ(MeasureWidth(Font(u"Courier New"), u"iiii"), MeasureWidth(Font(u"Courier New"), u"MMMM"));
}

// Measures are remembered for a few recent lines: every font and line keeps its
// own, first time or again, as drawing the line (which is not remembered) finds it.
TEST(TextWidth, RepeatedMeasuresAreEachLinesOwn) {
    FontSpec bold = Font(u"Arial"), large = Font(u"Arial", 20);
    bold.bold = true;
    const FontSpec fonts[] = {Font(u"Arial"), bold, Font(u"Courier New"), large};
    std::vector<std::u16string> lines = {u"", u"Sample", u"MMMM iiii"};
    // Each added line has a different count of W, so every line has its own width and a measure
    // kept for the wrong line or font would show as a mismatch.
    for (int k = 0; k < 40; ++k) lines.push_back(u"Line " + std::u16string(std::size_t(k) + 1, u'W'));
    for (int round = 0; round < 2; ++round)
        for (const std::u16string& line : lines)
            for (const FontSpec& f : fonts) {
                // Corner 0 is the drawing point, 1 the end of the top edge, 2 the bottom right and
                // 3 the bottom left. Width comes from the top edge and height from the left edge.
                const std::array<Point, 4> cell = Render(f, line, 0, 0, 0).cell;
                const int width = cell[1].x - cell[0].x, height = cell[2].y - cell[0].y;
                EXPECT_EQ(MeasureWidth(f, line), width) << ToUtf8(line) << " round " << round;
                EXPECT_EQ(GetMetrics(f).height, height) << ToUtf8(line);
                // Measured again after GetMetrics, so a metrics call between two measures must not
                // disturb the remembered width.
                EXPECT_EQ(MeasureWidth(f, line), width) << ToUtf8(line) << " again";
            }
}

TEST(TextWidth, BoldIsWiderThanRegular) {
    FontSpec bold = Font(u"Arial");
    bold.bold = true;
    EXPECT_GT(MeasureWidth(bold, u"Sample text"), MeasureWidth(Font(u"Arial"), u"Sample text"));
}

TEST(TextRender, EmptyLineHasNoInkAndAZeroWidthCell) {
    FontSpec f = Font(u"Arial");
    f.underline = f.strikeOut = true;
    // Underline and strike-out add no ink to an empty line; the cell is still 13 high, Arial's 10
    // + 3 at em 11.
    const Rendered r = Render(f, u"", 3, 4, 0);
    EXPECT_TRUE(r.ink.empty());
    EXPECT_EQ(r.cell[0].x, 3);
    EXPECT_EQ(r.cell[1].x, 3);
    EXPECT_EQ(r.cell[2].y, 4 + 13);
}

TEST(TextRender, InkStaysInsideTheCell) {
    // Upright faces: no glyph of these strings reaches outside its advance. (Some
    // do: the accent of a capital E acute rises a row above the Windows ascent.)
    const std::u16string texts[] = {u"Sample", u"gjpqy|", u"\u00c5\u00e7", u"\xD800", u"\uE000\U0010FFFF"};
    for (const char16_t* name : {u"Arial", u"Times New Roman"}) {
        for (const auto& text : texts) {
            FontSpec f = Font(name);
            f.underline = f.strikeOut = true;
            const Rendered r = Render(f, text, 5, -7, 0);
            const int w = MeasureWidth(f, text), h = GetMetrics(f).height;
            ASSERT_FALSE(r.ink.empty());
            EXPECT_EQ(r.cell[0].x, 5);
            // The point is the cell's top left, not the baseline, so the ink lies in [-7, -7 + h).
            EXPECT_EQ(r.cell[0].y, -7);
            EXPECT_EQ(r.cell[2].x, 5 + w);
            EXPECT_EQ(r.cell[2].y, -7 + h);
            for (const auto& [x, y] : PixelsOf(r)) {
                EXPECT_TRUE(x >= 5 && x < 5 + w && y >= -7 && y < -7 + h) << x << "," << y;
            }
        }
    }
}

TEST(TextRender, MissingCharactersDrawTheNotdefBox) {
    const FontSpec f = Font(u"Arial");
    const Pixels box = PixelsOf(Render(f, u"\uE000", 0, 0, 0));
    EXPECT_FALSE(box.empty());
    // Neither code point has a glyph in any face, so both draw the same box.
    EXPECT_EQ(PixelsOf(Render(f, u"\U0010FFFD", 0, 0, 0)), box);
    // A lone surrogate reads as U+FFFD, which is what it draws.
    EXPECT_EQ(PixelsOf(Render(f, u"\xDC00", 0, 0, 0)), PixelsOf(Render(f, u"\uFFFD", 0, 0, 0)));
    EXPECT_EQ(MeasureWidth(f, u"a\xD800z"), MeasureWidth(f, u"a\uFFFDz"));
}

TEST(TextRender, UnderlineAndStrikeOutAreFullWidthRowsInsideTheCell) {
    const FontSpec plain = Font(u"Arial");
    const Pixels base = PixelsOf(Render(plain, u"Sample", 0, 0, 0));
    const int w = MeasureWidth(plain, u"Sample");
    const Metrics m = GetMetrics(plain);
    for (const bool under : {true, false}) {
        FontSpec f = plain;
        f.underline = under;
        f.strikeOut = !under;
        Pixels added = PixelsOf(Render(f, u"Sample", 0, 0, 0));
        // Each plain pixel is erased exactly once, which proves the decorated drawing contains the
        // plain one; what is left is the decoration alone.
        for (const auto& p : base) EXPECT_EQ(added.erase(p), 1u);
        std::set<int> rows;
        for (const auto& [x, y] : added) rows.insert(y);
        ASSERT_FALSE(rows.empty());
        for (const int y : rows) {
            EXPECT_GE(y, 0);
            EXPECT_LT(y, m.height);
            // The cell's top is at y = 0, so the baseline is the row y = ascent and decoration
            // rows at or below it are the underline.
            EXPECT_EQ(under, y >= m.ascent) << y;  // underline below the baseline, strike-out above
            for (int x = 0; x < w; ++x) EXPECT_TRUE(added.count({x, y}) || base.count({x, y}));
        }
    }
}

// Quarter turns move whole pixels: the turned picture is the upright one turned.
TEST(TextRender, QuarterTurnsTurnTheUprightPixelsExactly) {
    struct Case { int escapement; int quarter; };
    // Escapement is in tenths of a degree, and the quarter is escapement / 900 taken modulo 4:
    // -900 gives 3 and 4500 gives 1.
    const Case cases[] = {{900, 1}, {1800, 2}, {2700, 3}, {-900, 3}, {4500, 1}};
    for (const bool bold : {false, true}) {
        FontSpec f = Font(u"Arial", 13);
        f.bold = bold;
        f.underline = f.strikeOut = true;
        const Rendered upright = Render(f, u"Turn gy", 2, 3, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.escapement);
            const Rendered turned = Render(f, u"Turn gy", 2, 3, c.escapement);
            Pixels expected;
            for (const auto& [x, y] : PixelsOf(upright)) {
                // The pixel goes where its centre goes.
                const std::pair<int, int> to[] = {{x, y}, {y, -x - 1}, {-x - 1, -y - 1}, {-y - 1, x}};
                // Example at one quarter: pixel (3, 5) has centre (3.5, 5.5), which goes to (5.5,
                // -3.5), inside pixel (5, -4).
                expected.insert(to[c.quarter]);
            }
            EXPECT_EQ(PixelsOf(turned), expected);
            for (int i = 0; i < 4; ++i) {
                const Point p = upright.cell[i];
                // Corners are lattice points, not pixels, so they turn without the -1 offset.
                const Point to[] = {p, {p.y, -p.x}, {-p.x, -p.y}, {-p.y, p.x}};
                EXPECT_EQ(turned.cell[i].x, to[c.quarter].x);
                EXPECT_EQ(turned.cell[i].y, to[c.quarter].y);
            }
        }
    }
}

TEST(TextRender, NinetyDegreesReadsUpwardAboveAndRightOfThePoint) {
    const FontSpec f = Font(u"Arial");
    const int w = MeasureWidth(f, u"Sample"), h = GetMetrics(f).height;
    const Rendered r = Render(f, u"Sample", 0, 0, 900);
    // At 900 the baseline runs upward from the point, so the end of the top edge is w above it and
    // the cell's depth lies to the right.
    const Point cell[] = {{0, 0}, {0, -w}, {h, -w}, {h, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.cell[i].x, cell[i].x);
        EXPECT_EQ(r.cell[i].y, cell[i].y);
    }
    for (const auto& [x, y] : PixelsOf(r)) EXPECT_TRUE(x >= 0 && x < h && y >= -w && y < 0) << x << "," << y;
}

TEST(TextRender, OtherAnglesStayNearTheTurnedCell) {
    for (const int escapement : {300, 450, 1350, 3150}) {
        FontSpec f = Font(u"Arial", 20);
        f.underline = true;
        const Rendered r = Render(f, u"Angle", 0, 0, escapement);
        ASSERT_FALSE(r.ink.empty());
        int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
        for (const Point& p : r.cell) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        for (const auto& [x, y] : PixelsOf(r)) {
            // Ink may reach one pixel past the low edges of the turned cell's bounding box but not
            // past its high edges, which are inclusive.
            EXPECT_TRUE(x >= x0 - 1 && x <= x1 && y >= y0 - 1 && y <= y1) << escapement << ": " << x << "," << y;
        }
    }
}

TEST(TextRender, ClipKeepsExactlyTheInkInside) {
    FontSpec f = Font(u"Arial", 30);
    f.underline = true;
    for (const int escapement : {0, 900, 450}) {
        const Pixels all = PixelsOf(Render(f, u"Clipped", 0, 0, escapement));
        // The clip is half-open: left and top are inside, right and bottom are not, as the filter
        // above applies it.
        const Rect clip{5, -20, 40, 12};
        Pixels inside;
        for (const auto& [x, y] : all)
            if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) inside.insert({x, y});
        EXPECT_FALSE(inside.empty());
        EXPECT_EQ(PixelsOf(Render(f, u"Clipped", 0, 0, escapement, clip)), inside);
    }
}

TEST(TextRobustness, AnySizeIsClampedAndAnyTextDraws) {
    // Zero, negative and extreme em sizes must all give a height of at least 1 and no more than
    // the height at 2048.
    const int sizes[] = {0, 1, -1, 65535, 2048, INT_MAX, INT_MIN};
    for (const int em : sizes) {
        SCOPED_TRACE(em);
        FontSpec f = Font(u"Arial", em);
        f.underline = f.strikeOut = true;
        const Metrics m = GetMetrics(f);
        EXPECT_GE(m.height, 1);
        EXPECT_LE(m.height, GetMetrics(Font(u"Arial", 2048)).height);
        EXPECT_GE(MeasureWidth(f, u"\xD800\xDC00\xDBFF"), 0);
        const Rect clip{0, 0, 200, 200};
        for (const int escapement : {0, 900, 450}) {
            const Rendered r = Render(f, u"W\xDFFF\u0000\t\n", 0, 0, escapement, clip);
            // The span count may not exceed the 200 by 200 clip's pixel count, whatever size or
            // angle is drawn.
            EXPECT_LE(r.ink.size(), 200u * 200u);
        }
    }
    // Above 2048 the size is clamped to 2048, and zero draws as size 1.
    EXPECT_EQ(GetMetrics(Font(u"Arial", 65535)).height, GetMetrics(Font(u"Arial", 2048)).height);
    EXPECT_EQ(GetMetrics(Font(u"Arial", 0)).height, GetMetrics(Font(u"Arial", 1)).height);
}

TEST(TextRobustness, VeryLongLinesMeasureAndClip) {
    const FontSpec f = Font(u"Arial");
    const std::u16string line(200000, u'a');
    // The width is exactly 200000 advances, so a long line accumulates no rounding.
    EXPECT_EQ(MeasureWidth(f, line), 200000 * MeasureWidth(f, u"a"));
    const Rendered r = Render(f, line, 0, 0, 0, Rect{0, 0, 100, 13});
    // The clip limits the ink only; the cell still spans the whole measured width.
    for (const Span& s : r.ink) EXPECT_LE(s.x1, 100);
    EXPECT_EQ(r.cell[1].x, MeasureWidth(f, line));
    // Widths saturate rather than overflow.
    EXPECT_GT(MeasureWidth(Font(u"Arial", 2048), std::u16string(3000000, u'W')), 1 << 29);
}

// Separate objects draw text on different threads at once.
TEST(TextThreads, ConcurrentCallsGiveTheSingleThreadedResults) {
    const std::u16string texts[] = {u"Sample", u"Threads 123", u"\u00e9t\u00e9", u"gjq"};
    const int sizes[] = {17, 23, 31};  // sizes no other test warms up
    const int escapements[] = {0, 900, 450};
    auto work = [&] {
        std::vector<std::pair<int, Pixels>> out;
        for (const int em : sizes)
            for (const auto& text : texts)
                for (const int e : escapements) {
                    FontSpec f = Font(u"Times New Roman", em);
                    // Bold at 900 makes the threads also load a second face of the family while
                    // they run.
                    f.bold = e == 900;
                    out.push_back({MeasureWidth(f, text), PixelsOf(Render(f, text, 1, 2, e))});
                }
        return out;
    };
    std::vector<std::pair<int, Pixels>> a, b;
    // Each thread writes only its own vector; both are read only after the joins.
    std::thread ta([&] { a = work(); });
    std::thread tb([&] { b = work(); });
    ta.join();
    tb.join();
    // The single-threaded run comes last, so the threads met the sizes and faces cold.
    const auto single = work();
    EXPECT_EQ(a, single);
    EXPECT_EQ(b, single);
}

}  // namespace
}  // namespace pv::text
