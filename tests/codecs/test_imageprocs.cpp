/*
 * Tests TAlpha and the colour table helpers, running them on bitmaps built by test::IndexedBitmap
 * and test::RgbBitmap. TAlpha records an image's transparency kind, palette alpha table, single
 * transparent colour and 8-bit alpha channel. The helpers read and replace a palette, find a
 * colour's index, convert to grey and build grey ramps.
 */
#include <gtest/gtest.h>

#include "codecs/mzImageProcs.h"
#include "tests/platform/encoders/test_bitmaps.h"

namespace pv {
namespace {

using test::IndexedBitmap;

// A new record has kind ttNone, every alpha-table entry at 255 and every palette entry at 0. Its
// 8-bit channel has a grey ramp palette, so entry 200 is RGB(200, 200, 200).
TEST(TAlphaTest, FreshRecordIsOpaqueWithGreyAlphaChannel) {
    const TAlpha alpha;
    EXPECT_EQ(alpha.TransparencyType(), TTransparencyType::ttNone);
    EXPECT_FALSE(alpha.HasSingleTransparency());
    EXPECT_EQ(alpha.ArraySize(), 0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(alpha.GetTransparentArrayEntry(i), 255);
        EXPECT_EQ(alpha.GetPaletteEntry(i), 0u);
    }
    EXPECT_EQ(alpha.GetAlphaChannel().PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(alpha.GetAlphaChannel().Palette()[200], RGB(200, 200, 200));
}

TEST(TAlphaTest, ResetForgetsEverySetting) {
    TAlpha alpha;
    alpha.SetTransparencyType(TTransparencyType::ttAlpha);
    alpha.SetWidth(4);
    alpha.SetHeight(3);
    alpha.SetTransparentArrayEntry(7, 0);
    alpha.SetArraySize(8);
    alpha.SetRGB(1, 2, 3);
    // After Reset, the kind, channel size, table entries, table size and RGB colour all return to
    // their fresh values.
    alpha.Reset();
    EXPECT_EQ(alpha.TransparencyType(), TTransparencyType::ttNone);
    EXPECT_EQ(alpha.GetAlphaChannel().Width(), 0);
    EXPECT_EQ(alpha.GetTransparentArrayEntry(7), 255);
    EXPECT_EQ(alpha.ArraySize(), 0);
    EXPECT_EQ(alpha.Red(), 0);
}

TEST(TAlphaTest, EntryIndicesWrapAt256) {
    TAlpha alpha;
    // Entry indices keep their low 8 bits: 257 lands on 1 and -1 on 255.
    alpha.SetPaletteEntry(257, RGB(1, 2, 3));
    alpha.SetTransparentArrayEntry(-1, 9);
    EXPECT_EQ(alpha.GetPaletteEntry(1), RGB(1, 2, 3));
    EXPECT_EQ(alpha.GetTransparentArrayEntry(255), 9);
}

TEST(TAlphaTest, AlphaOutsideTheChannelIsOpaque) {
    TAlpha alpha;
    alpha.SetWidth(2);
    alpha.SetHeight(2);
    // The channel is 2 x 2, so x 2 is past the right edge and x -1 before the left one. Both read
    // as 255.
    alpha.GetAlphaChannel().ScanLine(1)[1] = 7;
    EXPECT_EQ(alpha.AlphaAt(1, 1), 7);
    EXPECT_EQ(alpha.AlphaAt(2, 1), 255);
    EXPECT_EQ(alpha.AlphaAt(-1, 0), 255);
}

TEST(TAlphaTest, FindPaletteTransparencyTellsOneHoleFromAnAlphaTable) {
    struct Case {
        std::vector<std::uint8_t> entries;
        TTransparencyType type;
        int index;
    };
    // One zero among 255 entries, or a lone zero, is a single hole and gives ttGIF at that index.
    // Any other mix gives ttPalette, including all 255, two zeros or a partial value such as 128.
    const Case cases[] = {
        {{255, 0, 255}, TTransparencyType::ttGIF, 1},
        {{0}, TTransparencyType::ttGIF, 0},
        {{255, 128}, TTransparencyType::ttPalette, -1},
        {{0, 0}, TTransparencyType::ttPalette, -1},
        {{255, 255}, TTransparencyType::ttPalette, -1},
        {{0, 255, 17}, TTransparencyType::ttPalette, -1},
    };
    for (const Case& c : cases) {
        TAlpha alpha;
        // Entry 1 gets a colour so the ttGIF case at index 1 can check that SingleTransColour
        // copies that palette entry.
        alpha.SetPaletteEntry(1, RGB(9, 8, 7));
        for (std::size_t i = 0; i < c.entries.size(); ++i) alpha.SetTransparentArrayEntry(int(i), c.entries[i]);
        alpha.SetArraySize(std::uint16_t(c.entries.size()));
        alpha.FindPaletteTransparency();
        SCOPED_TRACE(::testing::PrintToString(c.entries));
        EXPECT_EQ(alpha.TransparencyType(), c.type);
        EXPECT_EQ(alpha.HasSingleTransparency(), c.index >= 0);
        if (c.index >= 0) {
            EXPECT_EQ(alpha.TransparentIndex(), c.index);
            EXPECT_EQ(alpha.SingleTransColour(), alpha.GetPaletteEntry(c.index));
        }
    }
    // With the table size still 0, the kind stays ttNone.
    TAlpha untouched;
    untouched.FindPaletteTransparency();
    EXPECT_EQ(untouched.TransparencyType(), TTransparencyType::ttNone);
}

TEST(ColourTableTest, SizeFollowsThePixelFormat) {
    const std::vector<TColor> colours{RGB(1, 2, 3), RGB(4, 5, 6)};
    struct Case {
        TPixelFormat format;
        std::size_t size;
    };
    // The table has as many entries as the format can index (2, 16 or 256), however few colours
    // were given. The first two are the given ones.
    for (Case c : {Case{TPixelFormat::pf1bit, 2}, Case{TPixelFormat::pf4bit, 16}, Case{TPixelFormat::pf8bit, 256}}) {
        const TBitmap bitmap = IndexedBitmap(c.format, colours, 3, 1, [](int, int) { return 0; });
        const std::vector<TColor> table = GetColourTable(bitmap);
        ASSERT_EQ(table.size(), c.size);
        EXPECT_EQ(table[0], RGB(1, 2, 3));
        EXPECT_EQ(table[1], RGB(4, 5, 6));
    }
    TBitmap rgb;
    rgb.SetSize(2, 2);
    // A bitmap only given a size, with no indexed format, yields 256 black entries.
    EXPECT_EQ(GetColourTable(rgb), std::vector<TColor>(256, 0));
}

TEST(ColourTableTest, FindColourIndexGivesTheFirstExactMatch) {
    std::vector<TColor> palette(16, RGB(10, 10, 10));
    palette[3] = palette[9] = RGB(255, 255, 255);
    const TBitmap bitmap = IndexedBitmap(TPixelFormat::pf4bit, palette, 2, 2, [](int, int) { return 0; });
    // White sits at 3 and at 9, and the lower index wins. A colour one step off gives -1, as does
    // any search in a bitmap with no palette.
    EXPECT_EQ(FindColourIndex(bitmap, RGB(255, 255, 255)), 3);
    EXPECT_EQ(FindColourIndex(bitmap, RGB(10, 10, 10)), 0);
    EXPECT_EQ(FindColourIndex(bitmap, RGB(10, 10, 11)), -1);
    TBitmap rgb;
    rgb.SetSize(1, 1);
    EXPECT_EQ(FindColourIndex(rgb, 0), -1);
}

TEST(ColourTableTest, SetColourTableKeepsEveryIndex) {
    for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
        const int entries = 1 << BitsPerPixel(format);
        // At 13 pixels a row, rows cross byte boundaries at 1 and 4 bits. SetColourTable must
        // change only the colours, so each pixel reads as the new table's entry at its old index.
        auto index = [entries](int x, int y) { return (x * 7 + y * 3) % entries; };
        TBitmap bitmap = IndexedBitmap(format, std::vector<TColor>(std::size_t(entries), 0), 13, 5, index);
        std::vector<TColor> table;
        for (int i = 0; i < entries; ++i) table.push_back(RGB(i, 255 - i, i / 2));
        SetColourTable(bitmap, table);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x) ASSERT_EQ(bitmap.Pixel(x, y), table[std::size_t(index(x, y))]) << x << "," << y;
    }
}

TEST(ColourTableTest, ConvertToGreyAveragesTheThreeBytes) {
    const TBitmap rgb = test::RgbBitmap(3, 1, [](int x, int) {
        return x == 0 ? RGB(255, 0, 0) : x == 1 ? RGB(10, 20, 31) : RGB(255, 255, 255);
    });
    const TBitmap fromPalette = IndexedBitmap(TPixelFormat::pf4bit, {RGB(255, 0, 0), RGB(10, 20, 31), RGB(255, 255, 255)},
                                              3, 1, [](int x, int) { return x; });
    for (const TBitmap* source : {&rgb, &fromPalette}) {
        const TBitmap grey = ConvertToGrey(*source);
        ASSERT_EQ(grey.PixelFormat(), TPixelFormat::pf8bit);
        EXPECT_EQ(grey.Palette(), GreyColourTable(8));
        // Grey is the plain average of the three bytes, rounded down. 255 + 0 + 0 over 3 is 85,
        // and 10 + 20 + 31 = 61 over 3 is 20.
        EXPECT_EQ(grey.ScanLine(0)[0], 85);
        EXPECT_EQ(grey.ScanLine(0)[1], 20);
        EXPECT_EQ(grey.ScanLine(0)[2], 255);
    }
}

TEST(ColourTableTest, GreyRampsOfEachDepth) {
    // A ramp of n bits spreads 2^n levels over 0 to 255. At 4 bits the step is 255 / 15 = 17, so
    // entry 5 is 85; at 8 bits entry i is i.
    EXPECT_EQ(GreyColourTable(1), (std::vector<TColor>{0, RGB(255, 255, 255)}));
    EXPECT_EQ(GreyColourTable(4)[5], RGB(85, 85, 85));
    EXPECT_EQ(GreyColourTable(8)[37], RGB(37, 37, 37));
}

}  // namespace
}  // namespace pv
