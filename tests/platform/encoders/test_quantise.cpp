/*
 * Tests colour reduction from bitmaps to indexed pictures. ReduceColours maps a true-colour bitmap
 * onto a palette of the requested size, and IndicesOf reads the indices a paletted bitmap already
 * stores. CountUses tallies how often each index occurs, and OrderColours sorts palette entries by
 * use and merges equal ones. A TIndexedPicture pairs a Palette with one index per pixel in row
 * order, so a pixel's colour is Palette[Indices[y * width + x]].
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "platform/encoders/quantise.h"
#include "test_bitmaps.h"

namespace pv {
namespace {

TEST(Quantise, FewColoursAreKeptExactly) {
    // Steps of 16 in red and green give 16 levels each, so the picture has exactly 256 distinct
    // colours, as many as the limit allows.
    const TBitmap bitmap = test::RgbBitmap(16, 16, [](int x, int y) { return RGB(x * 16, y * 16, 5); });
    const TIndexedPicture picture = ReduceColours(bitmap, 256);
    // No colours need merging here, so every pixel must map back to its own exact colour, not a
    // near one.
    ASSERT_EQ(picture.Palette.size(), 256u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(picture.Palette[picture.Indices[std::size_t(y * 16 + x)]], bitmap.Pixel(x, y));
}

TEST(Quantise, ManyColoursFitTheLimit) {
    // Each (x, y) gives its own colour, 4096 in all, so every limit forces a real reduction.
    const TBitmap bitmap = test::RgbBitmap(64, 64, [](int x, int y) { return RGB(x * 4, y * 4, (x ^ y) * 4); });
    for (int limit : {2, 16, 200, 256}) {
        const TIndexedPicture picture = ReduceColours(bitmap, limit);
        // The palette is filled to the limit even at 2, and the largest index used must stay below
        // it.
        EXPECT_EQ(int(picture.Palette.size()), limit);
        const std::set<std::uint8_t> used(picture.Indices.begin(), picture.Indices.end());
        // std::set is ordered, so rbegin is the highest index any pixel uses.
        EXPECT_LT(*used.rbegin(), limit);
        EXPECT_EQ(picture.Indices.size(), 64u * 64u);
    }
}

TEST(Quantise, PaletteIndicesAreReadAsStored) {
    // Index (x + y) % 3 on a 5 x 2 grid gives row 0 as 0,1,2,0,1 and row 1 as 1,2,0,1,2, which the
    // expected vector lists.
    const TBitmap bitmap = test::IndexedBitmap(TPixelFormat::pf4bit, {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3)}, 5, 2,
                                               [](int x, int y) { return (x + y) % 3; });
    const TIndexedPicture picture = IndicesOf(bitmap);
    // A 4-bit picture reads back a 16-entry palette: the three given colours plus filler entries.
    EXPECT_EQ(picture.Palette.size(), 16u);
    EXPECT_EQ(picture.Indices, (std::vector<std::uint8_t>{0, 1, 2, 0, 1, 1, 2, 0, 1, 2}));
}

// Uses counted on the packed rows match a count of the unpacked indices, for
// widths that end inside a byte.
TEST(Quantise, UsesAreCountedOnPackedRows) {
    for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
        // 1 << bits gives 2, 16 and 256 colours, so the pattern spans every index the format can
        // hold.
        const int colours = 1 << BitsPerPixel(format);
        // At 1 bit, width 33 ends one pixel into a fifth byte; the other widths also stop short of
        // a byte end at 1 or 4 bits.
        for (int width : {1, 3, 7, 9, 33}) {
            SCOPED_TRACE(testing::Message() << BitsPerPixel(format) << " bits, width " << width);
            const TBitmap bitmap = test::IndexedBitmap(format, std::vector<TColor>(std::size_t(colours)), width, 5,
                                                       [&](int x, int y) { return (x * 7 + y * 3 + x / 4) % colours; });
            // The expected tally comes from the unpacked indices, and entries the format cannot
            // reach stay zero.
            std::array<std::uint64_t, 256> expected{};
            for (std::uint8_t i : IndicesOf(bitmap).Indices) ++expected[i];
            EXPECT_EQ(CountUses(bitmap), expected);
        }
    }
}

TEST(Quantise, ColoursAreOrderedByUseAndMerged) {
    const std::vector<TColor> palette = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(1, 0, 0), RGB(3, 0, 0)};
    std::array<std::uint64_t, 256> uses{};
    // Entries 0 and 2 hold the same colour, so their uses add to 9 and outrank entry 1's 7; entry
    // 3 has no uses and is dropped.
    uses[0] = 5, uses[1] = 7, uses[2] = 4, uses[3] = 0;
    const TColourOrder order = OrderColours(palette, uses);
    EXPECT_EQ(order.Palette, (std::vector<TColor>{RGB(1, 0, 0), RGB(2, 0, 0)}));  // 9 uses, then 7
    EXPECT_EQ(order.Remap[0], 0);
    EXPECT_EQ(order.Remap[1], 1);
    EXPECT_EQ(order.Remap[2], 0);
    // Moved is expected true because entry 2 no longer keeps its own index.
    EXPECT_TRUE(order.Moved);
}

}  // namespace
}  // namespace pv
