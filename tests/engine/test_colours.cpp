/*
 * Checks the text and number forms of a TColor, whose red channel sits in the low byte, and the
 * walk through a palette of web colours that a chart uses when an item asks for a random colour.
 * SetColour and NormaliseColour are tested directly, and GetColour also by a round trip through
 * SetColour. TPlotvane keeps the walk's index in FRNDColour, which NextRandomColour moves and
 * SetRNDColour sets, and AddData draws from it for the colour text R or r.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/plotvane.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

constexpr TColor kRed = 0x0000FF;
constexpr TColor kFallback = 0x123456;

// The cases show up to six hex digits read as red, green and blue pairs, with o or O read as zero
// and one leading # or $ dropped; a short tail is a lone digit, so "12345" gives red 12, green 34,
// blue 5.
TEST(Colours, SetColourSpellingsAndFallbacks) {
    struct Case {
        const char* text;
        TColor expected;
    };
    const Case cases[] = {
        {"ff0000", kRed},
        {"FF0000", kRed},
        {"#ff0000", kRed},
        {"$FF0000", kRed},
        {"ffOOOO", kRed},
        {"ffoooo", kRed},
        {"FF00000000", kRed},        // beyond six characters ignored
        {"F00", 0x0000F0},           // red F0, green 0, blue none
        {"12345", 0x053412},         // blue is the lone "5"
        {"#1", 0x000001},
        {"0080FF", 0xFF8000},
        {"", 0},                     // black, not the fallback
        {"o", 0},
        {"#", kFallback},
        {"$", kFallback},
        {"##ff0000", kFallback},     // only one "#" is dropped
        {"red", kFallback},
        {"GGGGGG", kFallback},
        {" ff0000", kFallback},
        {"-10000", kFallback},
        {"+10000", kFallback},
        {"ff 000", kFallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetColour(FromUtf8(c.text), kFallback), c.expected) << '"' << c.text << '"';
}

// One leading # or $ is dropped and o or O become 0 with letter case kept; a lone sign stays, and
// a sign inside the text is left alone.
TEST(Colours, NormaliseColour) {
    EXPECT_EQ(NormaliseColour(u"#"), u"#");
    EXPECT_EQ(NormaliseColour(u"$o"), u"0");
    EXPECT_EQ(NormaliseColour(u"#oOab"), u"00ab");
    EXPECT_EQ(NormaliseColour(u"a#b"), u"a#b");
}

// The low byte is written first, so 0x00FF8000 has red 00, green 80 and blue FF; the loop shows
// GetColour and SetColour undo each other.
TEST(Colours, GetColourRedFirstHighByteIgnored) {
    EXPECT_EQ(GetColour(0x00FF8000), u"0080FF");
    EXPECT_EQ(GetColour(0x12FF8000), u"0080FF");
    EXPECT_EQ(GetColour(0x00336699), u"996633");
    EXPECT_EQ(GetColour(0), u"000000");
    for (TColor c : {0x000000u, 0xFFFFFFu, 0x0A0B0Cu, 0xC0FFEEu, 0x7F0180u})
        EXPECT_EQ(SetColour(GetColour(c), kFallback), c);
}

// Entries must be six characters of doubled digits from 0369cf, not one of the five greys, and
// distinct; only 211 such strings exist, 216 less the five greys.
TEST(Colours, RandomPaletteIsTheWebColoursWithoutGreys) {
    std::set<std::u16string_view> seen;
    for (int i = 0; i < RandomPaletteSize; ++i) {
        std::u16string_view entry = RandomPalette(i);
        ASSERT_EQ(entry.size(), 6u) << i;
        for (std::size_t k = 0; k < 6; k += 2) {
            std::u16string_view part = entry.substr(k, 2);
            EXPECT_TRUE(part[0] == part[1] && std::u16string_view(u"0369cf").find(part[0]) !=
                                                  std::u16string_view::npos)
                << ToUtf8(entry);
        }
        for (std::u16string_view grey : {u"000000", u"333333", u"666666", u"999999", u"ffffff"})
            EXPECT_NE(entry, grey);
        seen.insert(entry);
    }
    EXPECT_EQ(seen.size(), std::size_t(RandomPaletteSize));
    EXPECT_EQ(RandomPalette(0), u"990033");
    EXPECT_EQ(RandomPalette(47), u"6633cc");
    EXPECT_EQ(RandomPalette(162), u"cccc00");
    EXPECT_EQ(RandomPalette(210), u"cccccc");
}

TEST(Colours, NextRandomColourSequence) {
    TPlotvane g;
    std::vector<int> start;
    for (int i = 0; i < 10; ++i) {
        start.push_back(g.FRNDColour);
        g.NextRandomColour();
    }
    // The indices step by 48 modulo 211: 192 + 48 = 240 wraps to 29, and 173 + 48 = 221 to 10.
    EXPECT_EQ(start, (std::vector<int>{0, 48, 96, 144, 192, 29, 77, 125, 173, 10}));

    // A full cycle visits every index but 210 once before returning to 0.
    g.SetRNDColour(0);
    std::set<int> visited;
    do {
        ASSERT_TRUE(visited.insert(g.FRNDColour).second) << g.FRNDColour;
        g.NextRandomColour();
    } while (g.FRNDColour != 0);
    EXPECT_EQ(visited.size(), 210u);
    EXPECT_FALSE(visited.count(210));

    // From 162 the step lands on 210, which the walk passes over to 47; from 210 the step gives 47
    // as well.
    for (int from : {162, 210}) {
        g.SetRNDColour(from);
        g.NextRandomColour();
        EXPECT_EQ(g.FRNDColour, 47) << from;
    }
}

// Only 0 through 210 are accepted; any other value leaves the index as it was.
TEST(Colours, RNDColorWritesOutsideThePaletteAreIgnored) {
    TPlotvane g;
    g.SetRNDColour(17);
    for (Integer bad : {211, -1, 1000000, INT32_MIN}) {
        g.SetRNDColour(bad);
        EXPECT_EQ(g.FRNDColour, 17) << bad;
    }
    g.SetRNDColour(210);
    EXPECT_EQ(g.FRNDColour, 210);
    g.SetRNDColour(0);
    EXPECT_EQ(g.FRNDColour, 0);
}

// Each R or r takes the colour at the current index, then steps it, so a start at 210 gives
// indices 210, 47 and 95.
TEST(Colours, AddDataTakesRandomColoursForR) {
    struct Case {
        Integer start;
        std::vector<std::u16string> expected;
    };
    const Case cases[] = {
        {0, {u"990033", u"6600cc", u"009999"}},
        {210, {u"cccccc", u"6633cc", u"00cccc"}},
    };
    for (const Case& c : cases) {
        TPlotvane g;
        g.SetRNDColour(c.start);
        g.AddData(u"a", 1, u"R");
        g.AddData(u"b", 1, u"r");
        g.AddData(u"c", 1, u"R");
        EXPECT_EQ(g.ColourList, c.expected) << c.start;
        EXPECT_EQ(g.ReadColor(1), c.expected[1]);
    }
}

// Empty text and text that does not parse are stored as 000000, the rest in upper case without a
// sign; no random colour is drawn.
TEST(Colours, AddDataStoresOtherColoursNormalised) {
    TPlotvane g;
    for (const char16_t* colour : {u"#ff0000", u"", u"red", u"R ", u"RR", u"$0080ff"})
        g.AddData(u"x", 1, colour);
    EXPECT_EQ(g.ColourList, (TStrings{u"FF0000", u"000000", u"000000", u"000000", u"000000",
                                      u"0080FF"}));
    EXPECT_EQ(g.FRNDColour, 0);  // no random colour was taken
}

}  // namespace
}  // namespace pv
