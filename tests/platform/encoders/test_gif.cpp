/*
 * Tests the GIF encoder by decoding its output with giflib and comparing the result with the
 * source bitmaps. It covers colour-table order and merging, the transparency extension, each
 * palette depth, exact output for 24-bit pictures with few colours, dithering for many colours,
 * and the size limits. ColoursByUse gives the expected table order and ExpectSamePixels compares
 * every pixel. ControlBlock picks the raw graphic-control bytes out of the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/encoders/gif.h"
#include "platform/errors.h"
#include "test_bitmaps.h"
#include "tests/support/gif_reading.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;
const TColor kWhite = RGB(255, 255, 255);

// Pixels per colour, most used first.
std::vector<std::pair<TColor, int>> ColoursByUse(const TBitmap& bitmap) {
    // std::map orders the colours by value, and stable_sort by count then keeps equally used
    // colours in ascending colour order.
    std::map<TColor, int> counts;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) ++counts[bitmap.Pixel(x, y)];
    std::vector<std::pair<TColor, int>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.second > b.second; });
    return sorted;
}

// The ASSERTs return only from this helper, not from the calling test.
void ExpectSamePixels(const test::TGifRead& gif, const TBitmap& bitmap) {
    ASSERT_EQ(gif.error, "");
    ASSERT_EQ(gif.width, bitmap.Width());
    ASSERT_EQ(gif.height, bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) ASSERT_EQ(gif.Colour(x, y), bitmap.Pixel(x, y)) << x << "," << y;
}

// The graphic-control extension as written: introducer, label, block size,
// packed flags, delay, transparent index, terminator.
Bytes ControlBlock(const Bytes& gif) {
    const Bytes label{0x21, 0xF9, 0x04};
    // Finds the first introducer, label and block size; the 8 bytes from there make up the whole
    // extension, and the result is empty when there is none.
    const auto at = std::search(gif.begin(), gif.end(), label.begin(), label.end());
    return at == gif.end() ? Bytes{} : Bytes(at, at + 8);
}

TEST(GifEncoder, PaletteChartKeepsItsColoursMostUsedFirst) {
    const TBitmap chart = test::ChartBitmap4Bit(120, 80);
    const Bytes bytes = EncodeGif(chart, false, 0);
    const test::TGifRead gif = test::DecodeWithGiflib(bytes);
    ExpectSamePixels(gif, chart);
    EXPECT_EQ(gif.images, 1);
    EXPECT_FALSE(gif.localTable);
    EXPECT_FALSE(gif.hasControl);
    EXPECT_TRUE(ControlBlock(bytes).empty());
    const auto byUse = ColoursByUse(chart);
    ASSERT_EQ(byUse.size(), 10u);
    // Ten colours round up to 16, the next power of two; only the first ten entries are compared.
    ASSERT_EQ(gif.colourTable.size(), 16u);  // ten colours in a table of a power of two
    for (std::size_t i = 0; i < byUse.size(); ++i) EXPECT_EQ(gif.colourTable[i], byUse[i].first) << i;
}

TEST(GifEncoder, ColourTableDropsUnusedAndMergesEqualEntries) {
    std::vector<TColor> palette(256, 0);
    palette[7] = RGB(7, 7, 7);
    palette[2] = palette[200] = RGB(2, 2, 2);  // one colour, two entries
    palette[9] = RGB(9, 9, 9);
    palette[4] = RGB(4, 4, 4);
    // Uses: 7 most, then 2 and 200 together, then 9 and 4 equally (palette order).
    const int row[] = {7, 7, 7, 7, 7, 2, 2, 200, 200, 9, 4};
    const TBitmap bitmap = test::IndexedBitmap(TPixelFormat::pf8bit, palette, 11, 1, [&](int x, int) { return row[x]; });
    const test::TGifRead gif = test::DecodeWithGiflib(EncodeGif(bitmap, false, 0));
    ExpectSamePixels(gif, bitmap);
    // RGB(2,2,2) comes from both entry 2 and entry 200, and RGB(4,4,4) precedes RGB(9,9,9) because
    // both are used once. The 252 unused black entries are dropped.
    EXPECT_EQ(gif.colourTable,
              (std::vector<TColor>{RGB(7, 7, 7), RGB(2, 2, 2), RGB(4, 4, 4), RGB(9, 9, 9)}));
    // Index 7 maps to 0, indices 2 and 200 both map to 1, 4 maps to 2 and 9 maps to 3.
    EXPECT_EQ(gif.indices, (Bytes{0, 0, 0, 0, 0, 1, 1, 1, 1, 3, 2}));
}

TEST(GifEncoder, TransparencyExtension) {
    std::vector<TColor> palette = test::ChartColours();
    palette.push_back(RGB(9, 9, 9));  // entry 10: no pixel uses it
    const TBitmap chart = test::IndexedBitmap(TPixelFormat::pf4bit, palette, 120, 80,
                                              [](int x, int y) { return test::ChartIndex(x, y, 120, 80); });
    struct Case {
        const char* name;
        bool transparent;
        TColor colour;
        bool flag;
    };
    // The flag is set only when some pixel has the colour. Otherwise the extension is still
    // written, with the flag and index both 0.
    const Case cases[] = {
        {"background", true, kWhite, true},
        {"a bar colour", true, RGB(255, 0, 0), true},
        {"in the palette, not in the picture", true, RGB(9, 9, 9), false},
        {"in neither", true, RGB(1, 2, 3), false},
        {"not transparent", false, kWhite, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = EncodeGif(chart, c.transparent, c.colour);
        const test::TGifRead gif = test::DecodeWithGiflib(bytes);
        ExpectSamePixels(gif, chart);
        EXPECT_EQ(gif.hasControl, c.transparent);
        // The graphic-control extension needs GIF89a, so the version follows whether transparency
        // was asked for.
        EXPECT_EQ(gif.version, c.transparent ? "GIF89a" : "GIF87a");
        // Gives the colour's place in the decoded table, or the table size when it is absent; it
        // is only used when the flag is expected.
        const int index = int(std::find(gif.colourTable.begin(), gif.colourTable.end(), c.colour) - gif.colourTable.begin());
        EXPECT_EQ(gif.transparentIndex, c.flag ? index : -1);
        if (c.transparent) {  // introducer, label, size, flags, delay, index, terminator
            // Bit 0 of the packed byte is the transparency flag, and the two zero bytes after it
            // are the delay.
            EXPECT_EQ(ControlBlock(bytes), (Bytes{0x21, 0xF9, 0x04, std::uint8_t(c.flag), 0, 0, std::uint8_t(c.flag ? index : 0), 0}));
        }
    }
}

TEST(GifEncoder, EveryPaletteDepth) {
    const TBitmap oneBit = test::IndexedBitmap(TPixelFormat::pf1bit, {RGB(0, 0, 0), RGB(250, 250, 0)}, 17, 5,
                                               [](int x, int y) { return (x * y) % 3 == 0; });
    std::vector<TColor> many;
    for (int i = 0; i < 256; ++i) many.push_back(RGB(i, 255 - i, (i * 37) % 256));
    const TBitmap eightBit =
        test::IndexedBitmap(TPixelFormat::pf8bit, many, 64, 8, [](int x, int y) { return (x * 4 + y * 97) % 256; });
    for (const TBitmap* bitmap : {&oneBit, &eightBit}) {
        const test::TGifRead gif = test::DecodeWithGiflib(EncodeGif(*bitmap, false, 0));
        ExpectSamePixels(gif, *bitmap);
        EXPECT_EQ(gif.colourTable.size(), bitmap == &oneBit ? 2u : 256u);
    }
}

TEST(GifEncoder, TwentyFourBitsWithFewColoursStayExact) {
    // x / 5 gives 10 red values and y gives 20 green values, 200 colours in all, which fit a
    // 256-entry table without change.
    const TBitmap bitmap = test::RgbBitmap(50, 20, [](int x, int y) { return RGB((x / 5) * 25, y * 12, 77); });
    ExpectSamePixels(test::DecodeWithGiflib(EncodeGif(bitmap, true, RGB(0, 0, 77))), bitmap);
}

TEST(GifEncoder, TwentyFourBitsWithManyColoursAreDithered) {
    // A smooth field of some 16000 colours. Error diffusion keeps the mean
    // colour of every 8 x 8 block; only along the left, right and bottom edges,
    // where the error has nowhere to go, may it drift a little. (Nearest
    // colours alone leave most blocks 2 to 4 steps off.)
    const TBitmap bitmap = test::RgbBitmap(256, 64, [](int x, int y) { return RGB(x, y * 4, (x + y * 4) / 2); });
    const test::TGifRead gif = test::DecodeWithGiflib(EncodeGif(bitmap, false, 0));
    ASSERT_EQ(gif.error, "");
    EXPECT_LE(gif.colourTable.size(), 256u);
    EXPECT_FALSE(gif.localTable);
    for (int by = 0; by < 64; by += 8)
        for (int bx = 0; bx < 256; bx += 8) {
            int error[3] = {0, 0, 0};
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        error[ch] += int((gif.Colour(x, y) >> (8 * ch)) & 0xFF) - int((bitmap.Pixel(x, y) >> (8 * ch)) & 0xFF);
            // Blocks in the first or last column of blocks, or in the bottom row, are edge blocks.
            const bool edge = bx == 0 || bx == 248 || by == 56;
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_LE(std::abs(error[ch]) / 64, edge ? 4 : 1) << "block " << bx << "," << by;
        }
}

TEST(GifEncoder, ShadedChartKeepsItsFlatColoursExactly) {
    const TBitmap chart = test::ChartBitmap24Bit(200, 150);
    // More than 256 colours force a reduced table, yet the flat colours must survive exactly.
    EXPECT_GT(ColoursByUse(chart).size(), 256u);
    const test::TGifRead gif = test::DecodeWithGiflib(EncodeGif(chart, true, kWhite));
    ASSERT_EQ(gif.error, "");
    // For 200 x 150 the frame starts at (20, 15). (25, 20) lies in the plot area above the first
    // bar and off the grid lines, and (0, 0) and (199, 149) are background.
    EXPECT_EQ(gif.colourTable[std::size_t(gif.transparentIndex)], kWhite);
    // Background, frame and plot area are each one exact palette colour.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{20, 15}, std::pair{25, 20}, std::pair{199, 149}})
        EXPECT_EQ(gif.Colour(x, y), chart.Pixel(x, y)) << x << "," << y;
}

// GIF stores width and height in 16 bits, so 65535 is the largest size accepted.
TEST(GifEncoder, SizesGifCannotHoldAreRefused) {
    struct Case {
        int width, height;
        const char* message;
    };
    const Case cases[] = {
        {0, 0, "Cannot encode an empty picture as GIF."},
        {0, 9, "Cannot encode an empty picture as GIF."},
        {9, 0, "Cannot encode an empty picture as GIF."},
        {65536, 1, "Cannot encode a picture wider or taller than 65535 pixels as GIF."},
        {1, 65536, "Cannot encode a picture wider or taller than 65535 pixels as GIF."},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(TPixelFormat::pf4bit);
        bitmap.SetSize(c.width, c.height);
        try {
            EncodeGif(bitmap, true, 0);
            ADD_FAILURE() << c.width << " x " << c.height;
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    TBitmap widest;
    widest.SetPixelFormat(TPixelFormat::pf4bit);
    widest.SetSize(65535, 1);
    EXPECT_EQ(test::DecodeWithGiflib(EncodeGif(widest, false, 0)).width, 65535);
}

}  // namespace
}  // namespace pv
