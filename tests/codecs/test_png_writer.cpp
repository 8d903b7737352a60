/*
 * Checks the PNG writer of TmzPNGImage from end to end. Each test assigns a bitmap built by the
 * shared test helpers, saves it to a byte vector, and then inspects the chunk list, chunk
 * payloads, inflated rows, pngcheck's verdict and libpng's decoding. The tests cover pixel
 * formats, pHYs, tRNS and bKGD rules, grey palettes, colour conversions, alpha channels, IDAT
 * splitting, metadata chunks, state taken over by Assign, and refused input. A seeded random run
 * mixes the public setters to show that any resulting state still yields a file both tools accept.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>

#include "codecs/mzImageData.h"
#include "codecs/mzPNGChunks.h"
#include "codecs/mzPNGImage.h"
#include "platform/errors.h"
#include "platform/text/utf.h"
#include "tests/platform/encoders/test_bitmaps.h"
#include "tests/support/png_reading.h"

namespace pv {
namespace {

using test::Bytes;
using test::Chunks;
using test::ChunkTypes;
using test::FindChunk;
using Types = std::vector<std::string>;

const TColor kWhite = RGB(255, 255, 255);

// Starts from an empty vector because SaveToStream appends after whatever the stream already
// holds.
Bytes Save(TmzPNGImage& image) {
    Bytes bytes;
    image.SaveToStream(bytes);
    return bytes;
}

Bytes SaveBitmap(const TBitmap& bitmap) {
    TmzPNGImage image;
    image.Assign(bitmap);
    return Save(image);
}

// Builds the 13-byte IHDR payload: width and height as big-endian 32-bit values, then depth and
// colour type, then compression, filter and interlace methods, all zero. For example, Header(100,
// 50, 4, 3) starts 0,0,0,100,0,0,0,50.
Bytes Header(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type) {
    return {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w),
            std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(h >> 8), std::uint8_t(h),
            depth, type, 0, 0, 0};
}

// Every pixel as libpng decodes it equals the bitmap's colour, and pngcheck is content.
void ExpectFaithful(const Bytes& png, const TBitmap& bitmap) {
    EXPECT_EQ(test::PngcheckComplaints(png), "");
    const test::TDecoded decoded = test::DecodeWithLibpng(png);
    // ASSERT returns from this helper on failure, so pixels are never indexed in a decoding that
    // failed or has the wrong size.
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.width, bitmap.Width());
    ASSERT_EQ(decoded.height, bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            ASSERT_EQ(decoded.Colour(x, y), bitmap.Pixel(x, y)) << "at " << x << "," << y;
}

// The chart uses ten colours, yet the PLTE holds all sixteen entries of a 4-bit palette: 16 × 3 =
// 48 bytes.
TEST(PngWriter, FourBitChartWithTenColours) {
    const TBitmap chart = test::ChartBitmap4Bit(100, 50);
    const Bytes png = SaveBitmap(chart);
    const auto chunks = Chunks(png);
    EXPECT_EQ(ChunkTypes(png), (Types{"IHDR", "PLTE", "IDAT", "IEND"}));
    EXPECT_EQ(chunks[0].data, Header(100, 50, 4, 3));
    ASSERT_EQ(chunks[1].data.size(), 48u);
    EXPECT_EQ(chunks[1].data[3 * 4], 255);  // entry 4, red
    EXPECT_EQ(chunks[1].data[3 * 9 + 2], 192);
    // IEND always carries an empty payload.
    EXPECT_TRUE(chunks.back().data.empty());

    // Filter None rows of 1 + 50 bytes, as the bitmap packs them.
    const Bytes rows = test::InflatedImageData(png, 50 * 51);
    // 100 pixels at 4 bits pack into 50 bytes, and one filter byte per row gives 51 × 50 = 2550
    // bytes.
    ASSERT_EQ(rows.size(), 50u * 51u);
    for (int y = 0; y < 50; ++y) {
        ASSERT_EQ(rows[std::size_t(y) * 51], 0);
        // The bytes after each filter byte must equal the bitmap's scan line, which shows that the
        // writer keeps the bitmap's nibble order unchanged.
        ASSERT_TRUE(std::equal(chart.ScanLine(y), chart.ScanLine(y) + 50, rows.begin() + y * 51 + 1)) << y;
    }
    ExpectFaithful(png, chart);
}

// Indexed formats are written as palette type 3 at their own depth, with filter 0 and a PLTE of
// three bytes per entry (2, 16 and 256 entries give 6, 48 and 768 bytes). 24-bit pictures are
// written as truecolour type 2 without a PLTE, and every row uses filter 4 (Paeth).
TEST(PngWriter, EveryPixelFormatReadsBackExactly) {
    std::vector<TColor> many;
    for (int i = 0; i < 256; ++i) many.push_back(RGB(i, (i * 7) & 255, 255 - i));
    struct Case {
        TBitmap bitmap;
        Bytes header;
        std::size_t plte;
        std::uint8_t filter;
    };
    const Case cases[] = {
        {test::IndexedBitmap(TPixelFormat::pf1bit, {RGB(0, 0, 128), RGB(255, 255, 0)}, 13, 7,
                             [](int x, int y) { return (x + y) % 3 == 0; }),
         Header(13, 7, 1, 3), 6, 0},
        {test::IndexedBitmap(TPixelFormat::pf4bit, test::ChartColours(), 17, 9, [](int x, int y) { return (x * y) % 10; }),
         Header(17, 9, 4, 3), 48, 0},
        {test::IndexedBitmap(TPixelFormat::pf8bit, many, 31, 9, [](int x, int y) { return (x * 13 + y * 71) % 256; }),
         Header(31, 9, 8, 3), 768, 0},
        {test::RgbBitmap(29, 11, [](int x, int y) { return RGB(x * 9, y * 23, (x * y) % 256); }), Header(29, 11, 8, 2), 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(BitsPerPixel(c.bitmap.PixelFormat()));
        const Bytes png = SaveBitmap(c.bitmap);
        const auto chunks = Chunks(png);
        EXPECT_EQ(chunks[0].data, c.header);
        const auto plte = FindChunk(chunks, "PLTE");
        EXPECT_EQ(plte ? plte->data.size() : 0, c.plte);
        // The packed row length rounds bits up to whole bytes: 13 pixels at 1 bit take 2 bytes,
        // and 29 pixels at 24 bits take 87.
        const std::size_t rowBytes = (std::size_t(c.bitmap.Width()) * BitsPerPixel(c.bitmap.PixelFormat()) + 7) / 8;
        const Bytes rows = test::InflatedImageData(png, (rowBytes + 1) * std::size_t(c.bitmap.Height()));
        for (int y = 0; y < c.bitmap.Height(); ++y) EXPECT_EQ(rows[std::size_t(y) * (rowBytes + 1)], c.filter);
        ExpectFaithful(png, c.bitmap);
    }
}

// BitDepth, ColourType and PNGColour describe the format of the last save, and Assign resets
// ColourType to 0 until the picture is saved again.
TEST(PngWriter, LastWriteIsRemembered) {
    TmzPNGImage image;
    image.Assign(test::ChartBitmap4Bit(10, 10));
    Save(image);
    EXPECT_EQ(image.BitDepth(), 4);
    EXPECT_EQ(image.ColourType(), 3);
    EXPECT_EQ(image.PNGColour(), TPNGColour::pc4BitPalette);
    image.Assign(test::RgbBitmap(2, 2, [](int, int) { return 0u; }));
    EXPECT_EQ(image.ColourType(), 0);  // assigning resets
    Save(image);
    EXPECT_EQ(image.PNGColour(), TPNGColour::pc8BitRGB);
}

// Each DPI value is divided by 0.0254 and rounded to the nearest whole number: 96 gives 3779.53,
// which becomes 3780, and 1 gives 39.37, which becomes 39. YDPI converts back to the same whole
// DPI. The pHYs chunk sits between PLTE and IDAT.
TEST(PngWriter, ResolutionInPixelsPerMetre) {
    struct Case {
        int dpi;
        std::uint32_t ppm;
    };
    for (Case c : {Case{96, 3780}, Case{72, 2835}, Case{300, 11811}, Case{1, 39}}) {
        TmzPNGImage image;
        image.Assign(test::ChartBitmap4Bit(8, 8));
        image.SetXDPI(c.dpi);
        image.SetYDPI(c.dpi);
        EXPECT_EQ(image.XPixelsPerMetre(), c.ppm);
        EXPECT_EQ(image.YDPI(), c.dpi);
        const Bytes png = Save(image);
        EXPECT_EQ(ChunkTypes(png), (Types{"IHDR", "PLTE", "pHYs", "IDAT", "IEND"}));
        const auto phys = FindChunk(Chunks(png), "pHYs");
        ASSERT_TRUE(phys);
        // Nine bytes: X and Y as big-endian 32-bit values, then the unit byte, where 1 means
        // metres.
        EXPECT_EQ(phys->data.size(), 9u);
        EXPECT_EQ(test::BigEndian32(&phys->data[0]), c.ppm);
        EXPECT_EQ(test::BigEndian32(&phys->data[4]), c.ppm);
        EXPECT_EQ(phys->data[8], 1);
        EXPECT_EQ(test::PngcheckComplaints(png), "");
    }
}

// pHYs is written only when both axes are set. A negative DPI stores 0, and values above the PNG
// limit of 2^31 − 1 are clamped to 0x7FFFFFFF, so the file stays valid.
TEST(PngWriter, ResolutionOnlyWhenBothAxesHaveOneAndWithinPngNumbers) {
    TmzPNGImage image;
    image.Assign(test::ChartBitmap4Bit(8, 8));
    image.SetXDPI(96);
    EXPECT_FALSE(FindChunk(Chunks(Save(image)), "pHYs"));
    image.SetYDPI(-96);  // no negative resolution
    EXPECT_EQ(image.YPixelsPerMetre(), 0u);
    image.SetXPixelsPerMetre(0xFFFFFFFF);
    image.SetYPixelsPerMetre(0x80000000);
    EXPECT_EQ(image.XPixelsPerMetre(), 0x7FFFFFFFu);
    EXPECT_EQ(image.YPixelsPerMetre(), 0x7FFFFFFFu);
    EXPECT_EQ(test::PngcheckComplaints(Save(image)), "");
}

// The tRNS form follows the picture. A 24-bit picture gets the colour as three 16-bit samples. A
// palette picture gets alpha bytes up to and including the colour's index, all 255 except 0 at
// that index. A grey palette gets one 16-bit level. A colour missing from the palette, or a
// non-grey colour in a grey picture, leaves the image without transparency.
TEST(PngWriter, TransparencyChunkVariants) {
    const TBitmap chart = test::ChartBitmap4Bit(20, 20);
    std::vector<TColor> whiteAtFive = test::ChartColours();
    // The chart has white at entry 0, as the white-at-index-0 case shows. Swapping moves white to
    // entry 5, so the tRNS must carry six bytes: five opaque, then 0.
    std::swap(whiteAtFive[0], whiteAtFive[5]);
    const TBitmap whiteAt5 = test::IndexedBitmap(TPixelFormat::pf4bit, whiteAtFive, 20, 20, [](int x, int) { return x % 6; });
    const TBitmap rgb = test::RgbBitmap(20, 20, [](int x, int) { return x < 10 ? RGB(10, 20, 30) : RGB(1, 2, 3); });
    // Indices step by 10, so column 3 uses index 30; the expected tRNS grey sample is 30 at depth
    // 8.
    const TBitmap grey = test::IndexedBitmap(TPixelFormat::pf8bit, GreyColourTable(8), 20, 20, [](int x, int) { return x * 10; });
    struct Case {
        const char* name;
        const TBitmap& bitmap;
        TColor colour;
        bool transparent;
        Bytes trns;  // empty: no chunk
        TTransparencyType type;
    };
    const Case cases[] = {
        {"24-bit", rgb, RGB(10, 20, 30), true, {0, 10, 0, 20, 0, 30}, TTransparencyType::ttSingleRGB},
        {"white at index 5", whiteAt5, kWhite, true, {255, 255, 255, 255, 255, 0}, TTransparencyType::ttGIF},
        {"white at index 0", chart, kWhite, true, {0}, TTransparencyType::ttGIF},
        {"colour not in the palette", chart, RGB(1, 2, 3), true, {}, TTransparencyType::ttNone},
        {"not transparent", chart, kWhite, false, {}, TTransparencyType::ttNone},
        {"24-bit, not transparent", rgb, RGB(10, 20, 30), false, {}, TTransparencyType::ttNone},
        {"grey level", grey, RGB(30, 30, 30), true, {0, 30}, TTransparencyType::ttSingleGrey},
        {"grey image, coloured colour", grey, RGB(30, 30, 31), true, {}, TTransparencyType::ttNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmzPNGImage image;
        image.Assign(c.bitmap);
        image.SetTransparency(c.colour, c.transparent);
        EXPECT_EQ(image.Alpha().TransparencyType(), c.type);
        const Bytes png = Save(image);
        const auto trns = FindChunk(Chunks(png), "tRNS");
        EXPECT_EQ(trns ? trns->data : Bytes{}, c.trns);
        EXPECT_EQ(test::PngcheckComplaints(png), "");
        const test::TDecoded decoded = test::DecodeWithLibpng(png);
        ASSERT_EQ(decoded.error, "");
        // Every seventh row is checked. A pixel decodes transparent only when a tRNS was written
        // and its colour is the chosen one.
        for (int y = 0; y < 20; y += 7)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(decoded.Alpha(x, y), !c.trns.empty() && c.bitmap.Pixel(x, y) == c.colour ? 0 : 255) << x;
    }
}

// A single transparent index can move to another colour, and red is entry 4. Once an alpha table
// is set, SetTransparency leaves it in place, and the tRNS ends at the last non-opaque entry,
// index 2.
TEST(PngWriter, TransparencyOnlyFromNoneOrSingleIndex) {
    TmzPNGImage image;
    image.Assign(test::ChartBitmap4Bit(10, 10));
    image.SetTransparency(kWhite, true);
    image.SetTransparency(RGB(255, 0, 0), true);  // a single index may move
    EXPECT_EQ(image.Alpha().TransparentIndex(), 4);
    std::array<std::uint8_t, 256> table;
    table.fill(255);
    table[2] = 100;
    image.SetTransparentArray(table);
    image.SetTransparency(kWhite, true);  // an alpha table stays
    EXPECT_EQ(image.Alpha().TransparencyType(), TTransparencyType::ttPalette);
    const auto trns = FindChunk(Chunks(Save(image)), "tRNS");
    ASSERT_TRUE(trns);
    EXPECT_EQ(trns->data, (Bytes{255, 255, 100}));
}

// A table that is entirely opaque sets no transparency. Otherwise ArraySize keeps the table's
// reach, 200 here, but the written tRNS is cut to the sixteen palette entries so it never outgrows
// the PLTE.
TEST(PngWriter, TransparentArrayIsCutToThePalette) {
    std::array<std::uint8_t, 256> table;
    table.fill(255);
    EXPECT_NO_THROW([&] {
        TmzPNGImage image;
        image.Assign(test::ChartBitmap4Bit(10, 10));
        image.SetTransparentArray(table);  // all opaque: nothing changes
        EXPECT_EQ(image.Alpha().TransparencyType(), TTransparencyType::ttNone);
        EXPECT_EQ(image.Alpha().ArraySize(), 0);
    }());
    table[1] = 0;
    table[200] = 50;  // beyond a 16-entry palette
    TmzPNGImage image;
    image.Assign(test::ChartBitmap4Bit(10, 10));
    image.SetTransparentArray(table);
    EXPECT_EQ(image.Alpha().ArraySize(), 200);
    const Bytes png = Save(image);
    const auto trns = FindChunk(Chunks(png), "tRNS");
    ASSERT_TRUE(trns);
    ASSERT_EQ(trns->data.size(), 16u);
    EXPECT_EQ(trns->data[1], 0);
    EXPECT_EQ(test::PngcheckComplaints(png), "");
}

// AppendImageData splits one compressed stream into IDAT chunks of at most 512000 bytes, with the
// remainder in the last chunk: 1024001 bytes become 512000, 512000 and 1. Joining the payloads
// gives back the stream.
TEST(PngWriter, ImageDataIsCutInto512000ByteChunks) {
    struct Case {
        std::size_t compressed;
        std::vector<std::uint32_t> lengths;
    };
    for (const Case& c : {Case{1, {1}}, Case{512000, {512000}}, Case{512001, {512000, 1}},
                          Case{1024001, {512000, 512000, 1}}}) {
        Bytes stream(c.compressed);
        // The bytes vary, so joining the chunks in the wrong order would fail the comparison.
        for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = std::uint8_t(i * 31);
        // The signature comes first so that Chunks can parse the bytes as a PNG file even without
        // an IHDR.
        Bytes file(png::kSignature.begin(), png::kSignature.end());
        png::AppendImageData(file, stream);
        std::vector<std::uint32_t> lengths;
        Bytes joined;
        for (const test::TChunk& chunk : Chunks(file)) {
            EXPECT_EQ(chunk.type, "IDAT");
            lengths.push_back(std::uint32_t(chunk.data.size()));
            joined.insert(joined.end(), chunk.data.begin(), chunk.data.end());
        }
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(joined, stream);
    }
}

// Compressed whole (rows up to kWholeBufferLimit) or streamed through zlib
// beyond it: one stream either way, cut into 512000-byte chunks, read back exactly.
TEST(PngWriter, LargePicturesSpanSeveralIdatChunks) {
    struct Case {
        const char* name;
        int side;
        int noisyRows;
    };
    // A 2400-pixel RGB row takes 1 + 7200 bytes, and 2400 of them exceed the whole-buffer limit,
    // so this case always takes the streamed path.
    static_assert(std::size_t(2400 * 3 + 1) * 2400 > png::kWholeBufferLimit);
    for (const Case& c : {Case{"whole", 450, 450}, Case{"streamed", 2400, 100}}) {
        SCOPED_TRACE(c.name);
        std::mt19937 noise(7);
        const TBitmap bitmap = test::RgbBitmap(c.side, c.side, [&](int x, int y) {
            // The random rows barely compress, which pushes the compressed stream past 512000
            // bytes so that it needs several IDAT chunks; the remaining rows follow a pattern.
            return y < c.noisyRows ? TColor(noise() & 0xFFFFFF) : RGB(x % 251, y % 241, (x + y) % 239);
        });
        const Bytes png = SaveBitmap(bitmap);
        std::vector<std::size_t> sizes;
        for (const test::TChunk& chunk : Chunks(png))
            if (chunk.type == "IDAT") sizes.push_back(chunk.data.size());
        ASSERT_GE(sizes.size(), 2u);
        // Every IDAT but the last must be full.
        for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 512000u);
        ExpectFaithful(png, bitmap);
    }
}

// A zero width or height throws EInvalidGraphic before anything is written, so the stream keeps
// exactly its earlier bytes.
TEST(PngWriter, EmptyPictureIsRefused) {
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(TPixelFormat::pf4bit);
        bitmap.SetSize(w, h);
        TmzPNGImage image;
        image.Assign(bitmap);
        Bytes stream{1, 2, 3};
        try {
            image.SaveToStream(stream);
            ADD_FAILURE() << w << " x " << h << " was written";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Cannot encode an empty picture as PNG.");
        }
        EXPECT_EQ(stream, (Bytes{1, 2, 3}));
    }
}

TEST(PngWriter, AppendsAtTheEndOfTheStream) {
    TmzPNGImage image;
    image.Assign(test::ChartBitmap4Bit(5, 5));
    const Bytes alone = Save(image);
    Bytes stream{9, 9};
    image.SaveToStream(stream);
    // The picture lands after the two existing bytes, identical to a save into an empty stream.
    ASSERT_EQ(stream.size(), alone.size() + 2);
    EXPECT_TRUE(std::equal(alone.begin(), alone.end(), stream.begin() + 2));
}

// The bKGD form follows the picture. A palette picture stores the colour's index (red is entry 4),
// and a colour missing from the palette gives no chunk. A truecolour picture stores three 16-bit
// samples. A grey palette stores the level at its own depth, so white at 4 bits is 15.
TEST(PngWriter, BackgroundChunk) {
    const TBitmap chart = test::ChartBitmap4Bit(10, 10);
    const TBitmap rgb = test::RgbBitmap(4, 4, [](int, int) { return RGB(1, 2, 3); });
    const TBitmap grey4 = test::IndexedBitmap(TPixelFormat::pf4bit, GreyColourTable(4), 4, 4, [](int x, int) { return x; });
    struct Case {
        const TBitmap& bitmap;
        TColor colour;
        Bytes bkgd;
    };
    const Case cases[] = {
        {chart, RGB(255, 0, 0), {4}},
        {chart, RGB(1, 1, 1), {}},
        {rgb, RGB(0x12, 0x34, 0x56), {0, 0x12, 0, 0x34, 0, 0x56}},
        {grey4, RGB(255, 255, 255), {0, 15}},  // a level of the 4-bit depth
    };
    for (const Case& c : cases) {
        TmzPNGImage image;
        image.Assign(c.bitmap);
        image.SetHasBackground(true);
        image.SetBackgroundColour(c.colour);
        const Bytes png = Save(image);
        const auto bkgd = FindChunk(Chunks(png), "bKGD");
        EXPECT_EQ(bkgd ? bkgd->data : Bytes{}, c.bkgd);
        EXPECT_EQ(test::PngcheckComplaints(png), "");
    }
}

// A palette that is exactly the grey table for its depth makes Greyscale true and is written as
// grey type 0 at the same depth, without a PLTE; the chart's coloured palette is written as a
// palette.
TEST(PngWriter, GreyPalettesAreWrittenAsGrey) {
    struct Case {
        TPixelFormat format;
        std::uint8_t depth;
    };
    for (Case c : {Case{TPixelFormat::pf1bit, 1}, Case{TPixelFormat::pf4bit, 4}, Case{TPixelFormat::pf8bit, 8}}) {
        // The modulo keeps every index inside the 2^depth entries of the palette.
        const int entries = 1 << c.depth;
        const TBitmap bitmap = test::IndexedBitmap(c.format, GreyColourTable(c.depth), 9, 3,
                                                   [&](int x, int y) { return (x + y * 5) % entries; });
        TmzPNGImage image;
        image.Assign(bitmap);
        EXPECT_TRUE(image.Greyscale());
        const Bytes png = Save(image);
        EXPECT_EQ(ChunkTypes(png), (Types{"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(Chunks(png)[0].data, Header(9, 3, c.depth, 0));
        ExpectFaithful(png, bitmap);
    }
    TmzPNGImage chart;
    chart.Assign(test::ChartBitmap4Bit(4, 4));
    EXPECT_FALSE(chart.Greyscale());
}

// SetGreyscale(true) turns a 24-bit picture into an 8-bit grey palette picture. The red pixel
// becomes 85, which is 255 / 3, the mean of its channels.
TEST(PngWriter, SettingGreyscaleConvertsEightAndTwentyFourBitPictures) {
    const TBitmap rgb = test::RgbBitmap(3, 2, [](int x, int) { return x == 0 ? RGB(255, 0, 0) : RGB(0, 30, 60); });
    TmzPNGImage image;
    image.Assign(rgb);
    image.SetGreyscale(true);
    EXPECT_TRUE(image.Greyscale());
    EXPECT_EQ(image.Bitmap().PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(image.Bitmap().Pixel(0, 1), RGB(85, 85, 85));
    EXPECT_EQ(Chunks(Save(image))[0].data, Header(3, 2, 8, 0));

    TmzPNGImage fourBit;
    fourBit.Assign(test::ChartBitmap4Bit(6, 6));
    fourBit.SetGreyscale(true);  // 1- and 4-bit pictures keep their colours
    EXPECT_FALSE(fourBit.Greyscale());
    EXPECT_EQ(fourBit.Bitmap().PixelFormat(), TPixelFormat::pf4bit);
}

// SetColourFormat(type, depth) converts the bitmap to the requested PNG format and drops the
// single-colour transparency set before it. The chart still reads back with the same colours as
// 24-bit, as an 8-bit palette and as a 4-bit palette.
TEST(PngWriter, ColourFormatConversions) {
    const TBitmap chart = test::ChartBitmap4Bit(30, 20);
    struct Case {
        std::uint8_t type, depth;
        TPixelFormat format;
    };
    for (Case c : {Case{2, 8, TPixelFormat::pf24bit}, Case{3, 8, TPixelFormat::pf8bit}, Case{3, 4, TPixelFormat::pf4bit}}) {
        TmzPNGImage image;
        image.Assign(chart);
        image.SetTransparency(kWhite, true);
        image.SetColourFormat(c.type, c.depth);
        EXPECT_EQ(image.Bitmap().PixelFormat(), c.format);
        EXPECT_EQ(image.Alpha().TransparencyType(), TTransparencyType::ttNone);
        ExpectFaithful(Save(image), chart);
    }
    // Down to 1 bit: a two-colour 24-bit picture keeps its colours exactly.
    const TBitmap twoColours = test::RgbBitmap(9, 9, [](int x, int y) { return (x ^ y) & 1 ? RGB(9, 99, 199) : kWhite; });
    TmzPNGImage image;
    image.Assign(twoColours);
    image.SetColourFormat(3, 1);
    EXPECT_EQ(image.Bitmap().PixelFormat(), TPixelFormat::pf1bit);
    ExpectFaithful(Save(image), twoColours);
    image.SetColourFormat(3, 1);  // already the last pair written: nothing to do
    EXPECT_EQ(image.Bitmap().PixelFormat(), TPixelFormat::pf1bit);

    // Grey, RGBA, 16-bit and 2-bit palette targets all throw instead of converting.
    for (auto [type, depth] : {std::pair{3, 2}, std::pair{0, 8}, std::pair{6, 8}, std::pair{2, 16}}) {
        try {
            image.SetColourFormat(std::uint8_t(type), std::uint8_t(depth));
            ADD_FAILURE() << type << "/" << depth;
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Conversion not supported");
        }
    }
}

// With ttAlpha set, RGB and coloured palette pictures are written as RGBA type 6 and grey palette
// pictures as grey-plus-alpha type 4, all at depth 8.
TEST(PngWriter, AlphaChannelPictures) {
    const TBitmap rgb = test::RgbBitmap(6, 4, [](int x, int y) { return RGB(x * 40, y * 60, 7); });
    const TBitmap chart = test::ChartBitmap4Bit(6, 4);
    const TBitmap grey = test::IndexedBitmap(TPixelFormat::pf8bit, GreyColourTable(8), 6, 4, [](int x, int) { return x * 40; });
    struct Case {
        const TBitmap& bitmap;
        Bytes header;
    };
    for (const Case& c : {Case{rgb, Header(6, 4, 8, 6)}, Case{chart, Header(6, 4, 8, 6)}, Case{grey, Header(6, 4, 8, 4)}}) {
        TmzPNGImage image;
        image.Assign(c.bitmap);
        TAlpha& alpha = image.Alpha();
        alpha.SetTransparencyType(TTransparencyType::ttAlpha);
        alpha.SetWidth(6);
        alpha.SetHeight(3);  // the last row has no alpha: opaque
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) alpha.GetAlphaChannel().ScanLine(y)[x] = std::uint8_t(x * 50 + y);
        const Bytes png = Save(image);
        EXPECT_EQ(Chunks(png)[0].data, c.header);
        ExpectFaithful(png, c.bitmap);
        const test::TDecoded decoded = test::DecodeWithLibpng(png);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(decoded.Alpha(x, y), y < 3 ? x * 50 + y : 255);
    }
}

// Assigning another TmzPNGImage takes over transparency, resolution, background, text and XMP but
// not Exif, so the copy saves as the same chunks minus eXIf. Assigning a plain bitmap resets the
// PNG settings, with the background colour back to white, but keeps the text. Assigning nullptr
// empties the image. AssignTo gives a TBitmap the original palette and indices.
TEST(PngWriter, AssignTakesOverPngState) {
    TmzPNGImage source;
    source.Assign(test::ChartBitmap4Bit(7, 5));
    source.SetTransparency(kWhite, true);
    source.SetXDPI(96);
    source.SetYDPI(120);
    source.SetHasBackground(true);
    source.SetBackgroundColour(RGB(255, 0, 0));
    source.SetTextTitle(u"T");
    source.SetTextCollection(u"C");
    source.SetTextCreationTime(42009.5);
    source.XMP().SetBytes({1, 2});
    source.Exif().SetBytes({3});

    TmzPNGImage copy;
    copy.Assign(source);
    // The same file apart from the Exif block, which is not taken over.
    auto expected = Chunks(Save(source));
    std::erase_if(expected, [](const test::TChunk& c) { return c.type == "eXIf"; });
    const auto copied = Chunks(Save(copy));
    ASSERT_EQ(copied.size(), expected.size());
    for (std::size_t i = 0; i < copied.size(); ++i) {
        EXPECT_EQ(copied[i].type, expected[i].type);
        EXPECT_EQ(copied[i].data, expected[i].data) << expected[i].type;
    }
    EXPECT_EQ(copy.Alpha().TransparencyType(), TTransparencyType::ttGIF);
    EXPECT_EQ(copy.YPixelsPerMetre(), source.YPixelsPerMetre());
    EXPECT_TRUE(copy.HasBackground());
    EXPECT_EQ(copy.TextCollection(), u"C");
    EXPECT_EQ(copy.TextCreationTime(), 42009.5);
    EXPECT_EQ(copy.XMP().Bytes(), (Bytes{1, 2}));
    EXPECT_FALSE(copy.Exif().HasData());

    // Assigning an image to itself leaves its picture intact.
    copy.Assign(copy);
    EXPECT_EQ(copy.Width(), 7);
    copy.Assign(test::ChartBitmap4Bit(3, 3));  // a bitmap resets the PNG state but not the text
    EXPECT_EQ(copy.Alpha().TransparencyType(), TTransparencyType::ttNone);
    EXPECT_EQ(copy.XPixelsPerMetre(), 0u);
    EXPECT_FALSE(copy.HasBackground());
    EXPECT_EQ(copy.BackgroundColour(), kWhite);
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());

    TBitmap out;
    source.AssignTo(out);
    const TBitmap chart = test::ChartBitmap4Bit(7, 5);
    ASSERT_EQ(out.Width(), 7);
    ASSERT_EQ(out.Height(), 5);
    EXPECT_EQ(out.Palette(), chart.Palette());
    // Seven pixels at 4 bits pack into four bytes, so each comparison covers the whole packed row.
    for (int y = 0; y < 5; ++y) EXPECT_TRUE(std::equal(out.ScanLine(y), out.ScanLine(y) + 4, chart.ScanLine(y)));
}

// XMP is written only after SetKeepXMP(true), as an iTXt chunk right after IHDR and ahead of eXIf
// and tEXt, all of them before PLTE.
TEST(PngWriter, MetadataChunks) {
    TmzPNGImage image;
    image.Assign(test::ChartBitmap4Bit(4, 4));
    image.XMP().SetBytes({'<', 'x', '/', '>'});
    image.Exif().SetBytes({'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0});
    image.SetTextTitle(u"Sales");
    EXPECT_EQ(ChunkTypes(Save(image)), (Types{"IHDR", "eXIf", "tEXt", "PLTE", "IDAT", "IEND"}));
    image.SetKeepXMP(true);
    const Bytes png = Save(image);
    EXPECT_EQ(ChunkTypes(png), (Types{"IHDR", "iTXt", "eXIf", "tEXt", "PLTE", "IDAT", "IEND"}));
    const Bytes itxtData = FindChunk(Chunks(png), "iTXt").value().data;
    const std::string itxt(itxtData.begin(), itxtData.end());
    // The iTXt layout is keyword, zero, compression flag 0, compression method 0, an empty
    // language tag with its zero and an empty translated keyword with its zero, giving five zero
    // bytes before the uncompressed XML.
    EXPECT_EQ(itxt, std::string("XML:com.adobe.xmp") + std::string(5, '\0') + "<x/>");
    EXPECT_EQ(test::PngcheckComplaints(png), "");
}

// The process id in the folder name keeps concurrent runs apart. A path inside a folder that does
// not exist makes SaveToFile throw EFCreateError.
TEST(PngWriter, SaveToFileWritesTheSameBytes) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pv-png-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "chart.png";
    TmzPNGImage image;
    image.Assign(test::ChartBitmap4Bit(12, 12));
    image.SaveToFile(FromUtf8(file.string()));
    std::ifstream in(file, std::ios::binary);
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, Save(image));
    EXPECT_THROW(image.SaveToFile(FromUtf8((folder / "missing" / "x.png").string())), EFCreateError);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace pv

namespace pv {
namespace {

// Whatever state the public members leave behind, the file is one that
// pngcheck accepts and libpng decodes.
TEST(PngWriter, AnyStateGivesAValidFile) {
    // The fixed seed draws the same sixty states on every run, so a failing round can be replayed
    // by its number.
    std::mt19937 random(2024);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const TPixelFormat formats[] = {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit};
    for (int round = 0; round < 60; ++round) {
        const TPixelFormat format = formats[pick(4)];
        const int width = 1 + pick(37), height = 1 + pick(9);
        TBitmap bitmap;
        if (format == TPixelFormat::pf24bit) {
            bitmap = test::RgbBitmap(width, height, [&](int, int) { return TColor(random() & 0xFFFFFF); });
        } else {
            const int entries = 1 << BitsPerPixel(format);
            // About one round in three starts from the exact grey table, so the grey writing path
            // is drawn too.
            std::vector<TColor> palette = pick(3) == 0 ? GreyColourTable(BitsPerPixel(format)) : std::vector<TColor>{};
            while (int(palette.size()) < entries) palette.push_back(TColor(random() & 0xFFFFFF));
            bitmap = test::IndexedBitmap(format, palette, width, height, [&](int, int) { return pick(entries); });
        }
        TmzPNGImage image;
        image.Assign(bitmap);
        if (pick(2)) image.SetGreyscale(true);
        // The colour comes from the first row, so it is usually in the palette; one call in four
        // turns transparency off.
        if (pick(2)) image.SetTransparency(bitmap.Pixel(pick(width), 0), pick(4) != 0);
        if (pick(3) == 0) {
            std::array<std::uint8_t, 256> table;
            // About half the entries get a random alpha and the rest stay opaque.
            for (auto& a : table) a = pick(2) ? 255 : std::uint8_t(random());
            image.SetTransparentArray(table);
        }
        // Raw values go straight into the alpha state, including any of six type values and sizes
        // up to two past the picture, so the writer must cope with states that do not match.
        if (pick(4) == 0) {
            image.Alpha().SetTransparencyType(TTransparencyType(pick(6)));
            image.Alpha().SetTransparentIndex(std::uint8_t(random()));
            image.Alpha().SetGrey(std::uint16_t(random()));
            image.Alpha().SetRGB(std::uint16_t(random()), std::uint16_t(random()), std::uint16_t(random()));
            image.Alpha().SetArraySize(std::uint16_t(random()));
            image.Alpha().SetWidth(unsigned(pick(width + 2)));
            image.Alpha().SetHeight(unsigned(pick(height + 2)));
        }
        if (pick(2)) {
            image.SetHasBackground(true);
            image.SetBackgroundColour(pick(2) ? bitmap.Pixel(0, 0) : TColor(random() & 0xFFFFFF));
        }
        // DPI runs from -100 to 1899, which covers negative and zero values.
        if (pick(2)) image.SetXDPI(pick(2000) - 100), image.SetYDPI(pick(2000) - 100);
        if (pick(2)) image.SetTextComment(u"round " + FromUtf8(std::to_string(round)) + u" \u0000\u20AC");
        // Times include negative day counts, well before 1899.
        if (pick(2)) image.SetTextCreationTime(double(random() % 3000000) - 50000.5);
        if (pick(4) == 0) {
            // Only pairs that SetColourFormat accepts are drawn, so no exception cuts a round
            // short.
            const std::pair<int, int> pairs[] = {{2, 8}, {3, 1}, {3, 4}, {3, 8}};
            const auto [type, depth] = pairs[pick(4)];
            image.SetColourFormat(std::uint8_t(type), std::uint8_t(depth));
        }

        const Bytes png = Save(image);
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(test::PngcheckComplaints(png), "");
        EXPECT_EQ(test::DecodeWithLibpng(png).error, "");
    }
}

}  // namespace
}  // namespace pv
