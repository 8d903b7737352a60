/*
 * Tests how TmzPNGImage reads PNG files. Every valid file of the PngSuite directory is decoded and
 * compared pixel by pixel with the samples libpng gives through test::SamplesWithLibpng, and every
 * corrupt one must fail with its EInvalidGraphic message. Hand-made files probe each check,
 * filter, chunk and memory limit; Png frames them with the signature and per-chunk CRCs, and most
 * build on GreyImage's 4 x 2 grey template. The writer's output for each bitmap kind must read
 * back unchanged, and dimension-only reads must report size and resolution without decoding
 * pixels.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "codecs/mzPNGChunks.h"
#include "codecs/mzPNGImage.h"
#include "platform/encoders/pixels.h"
#include "platform/errors.h"
#include "platform/text/utf.h"
#include "tests/platform/encoders/test_bitmaps.h"
#include "tests/support/png_reading.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using TTransparency = TTransparencyType;

// PV_SOURCE_DIR has to name the source tree for the suite files to be found.
const fs::path kSuite = fs::path(PV_SOURCE_DIR) / "tests/codecs/pngsuite";

Bytes FileBytes(const fs::path& path) {
    // A file that cannot be opened yields an empty buffer instead of an exception.
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Bytes Save(TmzPNGImage& image) {
    Bytes bytes;
    image.SaveToStream(bytes);
    return bytes;
}

// The message of the error the read raises, or "" when it succeeds.
std::string ReadError(const Bytes& png) {
    TmzPNGImage image;
    try {
        image.LoadFromStream(png);
    } catch (const EInvalidGraphic& e) {
        return e.what();
    }
    return "";
}

// A PNG file of the given chunks, each framed with its CRC.
struct TChunkSpec {
    std::string type;
    Bytes data;
};
Bytes Png(const std::vector<TChunkSpec>& chunks) {
    Bytes out(png::kSignature.begin(), png::kSignature.end());
    for (const TChunkSpec& c : chunks) png::AppendChunk(out, c.type, c.data);
    return out;
}

Bytes Header(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type, std::uint8_t interlace = 0) {
    // The 13 IHDR bytes are width and height as 32-bit values, then depth, colour type,
    // compression 0, filter 0 and the interlace method.
    Bytes data;
    png::PutU32(data, w);
    png::PutU32(data, h);
    data.insert(data.end(), {depth, type, 0, 0, interlace});
    return data;
}

Bytes Deflate(const Bytes& raw) {
    // compressBound gives the largest size compress can need, and the buffer is then cut to the
    // size compress reports.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), uLong(raw.size()));
    out.resize(size);
    return out;
}

// A 4 x 2 8-bit grey image whose rows are given filtered (filter byte first).
Bytes GreyImage(const Bytes& filteredRows, std::vector<TChunkSpec> extra = {}) {
    // Each row is one filter byte and 4 samples, so a whole image's filteredRows is 10 bytes.
    // Extra chunks go between IHDR and IDAT.
    std::vector<TChunkSpec> chunks{{"IHDR", Header(4, 2, 8, 0)}};
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    chunks.push_back({"IDAT", Deflate(filteredRows)});
    chunks.push_back({"IEND", {}});
    return Png(chunks);
}

// Both rows use filter 0, so the pixels are 10 20 30 40 and 50 60 70 80.
const Bytes kGreyRows{0, 10, 20, 30, 40, 0, 50, 60, 70, 80};

// ---- The PngSuite: every valid image as libpng reads it, every corrupt one refused.

// Bitmap index of pixel x, whatever the bitmap's depth.
unsigned IndexAt(const TBitmap& bitmap, int x, int y) {
    return PackedIndex(bitmap.ScanLine(y), x, BitsPerPixel(bitmap.PixelFormat()));
}

// What the bitmap holds against the samples libpng gives: grey levels and
// palette indices as indices (2-bit grey levels times 5), colours as blue,
// green, red, alpha in the alpha channel.
void ExpectSamePixels(const TmzPNGImage& image, const test::TSamples& s) {
    const TBitmap& bitmap = image.Bitmap();
    ASSERT_EQ(bitmap.Width(), s.width);
    ASSERT_EQ(bitmap.Height(), s.height);
    // Colour types 2 and 6 are RGB and RGBA. With 2 or 4 channels, the alpha sample comes last.
    const bool colour = s.colourType == 2 || s.colourType == 6;
    const bool alpha = s.channels == 2 || s.channels == 4;
    // Colour goes to 24 bits and 1-bit samples stay at 1 bit. 2- and 4-bit samples go to 4 bits,
    // and 8- and 16-bit ones to 8 bits.
    ASSERT_EQ(bitmap.PixelFormat(), colour ? TPixelFormat::pf24bit
                                    : s.bitDepth == 1 ? TPixelFormat::pf1bit
                                    : s.bitDepth <= 4 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit);
    EXPECT_EQ(image.Alpha().TransparencyType() == TTransparency::ttAlpha, alpha);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const std::uint8_t* p = s.At(x, y);
            if (colour) {
                // Bitmap bytes run blue, green, red, so they are reversed before comparing with
                // the red, green, blue sample.
                const std::uint8_t* b = bitmap.ScanLine(y) + 3 * x;
                ASSERT_EQ(RGB(b[2], b[1], b[0]), RGB(p[0], p[1], p[2])) << "at " << x << "," << y;
            } else {
                // A 2-bit grey level lands on the 4-bit grey ramp at five times its value, so
                // level 3 becomes index 15. Palette indices are not scaled.
                const unsigned scale = s.colourType != 3 && s.bitDepth == 2 ? 5 : 1;
                ASSERT_EQ(IndexAt(bitmap, x, y), p[0] * scale) << "at " << x << "," << y;
            }
            if (alpha) {
                ASSERT_EQ(image.Alpha().AlphaAt(x, y), p[s.channels - 1]) << "alpha at " << x << "," << y;
            }
        }
}

void ExpectSameColourTable(const TmzPNGImage& image, const test::TSamples& s) {
    const std::vector<TColor> table = GetColourTable(image.Bitmap());
    if (s.colourType == 3) {
        // Palette entries are compared up to the shorter of the file's palette and the bitmap's
        // table. Grey images must carry the ramp of the bitmap's own depth, and colour images have
        // no table to check.
        for (std::size_t i = 0; i < s.palette.size() && i < table.size(); ++i) EXPECT_EQ(table[i], s.palette[i]) << i;
        for (std::size_t i = 0; i < s.paletteAlpha.size(); ++i)
            EXPECT_EQ(image.Alpha().GetTransparentArrayEntry(int(i)), s.paletteAlpha[i]) << i;
    } else if (s.colourType == 0 || s.colourType == 4) {
        EXPECT_EQ(table, GreyColourTable(BitsPerPixel(image.Bitmap().PixelFormat())));
    }
}

TEST(PngReader, SuiteImagesDecodeAsLibpngDecodesThem) {
    int images = 0;
    for (const auto& entry : fs::directory_iterator(kSuite)) {
        const std::string name = entry.path().filename().string();
        // Names beginning with x are the suite's corrupt files; the next test checks them.
        if (entry.path().extension() != ".png" || name[0] == 'x') continue;
        SCOPED_TRACE(name);
        const Bytes file = FileBytes(entry.path());
        const test::TSamples expected = test::SamplesWithLibpng(file);
        ASSERT_EQ(expected.error, "");
        TmzPNGImage image;
        image.LoadFromStream(file);
        ExpectSamePixels(image, expected);
        ExpectSameColourTable(image, expected);
        ++images;
    }
    // The count keeps a suite directory with no images from letting the test pass without a single
    // check.
    EXPECT_GT(images, 0) << "the suite is missing from " << kSuite;
}

TEST(PngReader, CorruptSuiteImagesAreRefusedWithTheirMessage) {
    const std::pair<const char*, const char*> cases[] = {
        {"xs1n0g01.png", png::kNoSignature}, {"xs2n0g01.png", png::kNoSignature}, {"xs4n0g01.png", png::kNoSignature},
        {"xs7n0g01.png", png::kNoSignature}, {"xcrn0g04.png", png::kNoSignature}, {"xlfn0g04.png", png::kNoSignature},
        {"xc1n0g08.png", png::kNotPNG},      {"xc9n2c08.png", png::kNotPNG},      {"xd0n2c08.png", png::kNotPNG},
        {"xd3n2c08.png", png::kNotPNG},      {"xd9n2c08.png", png::kNotPNG},      {"xhdn0g08.png", png::kBadCRC},
        {"xcsn0g01.png", png::kBadCRC},      {"xdtn0g01.png", png::kNoImageData},
    };
    for (const auto& [name, message] : cases) EXPECT_EQ(ReadError(FileBytes(kSuite / name)), message) << name;
    // Every corrupt file of the suite is in the table.
    for (const auto& entry : fs::directory_iterator(kSuite)) {
        const std::string name = entry.path().filename().string();
        // A corrupt file in the directory with no entry in the table fails here, so a new one
        // needs its expected message added.
        if (name[0] == 'x') {
            EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](auto& c) { return name == c.first; })) << name;
        }
    }
}

TEST(PngReader, SuiteTextResolutionBackgroundAndTransparency) {
    // One image object is loaded again and again. Each check therefore also shows that a load
    // replaces what the one before it left, as HasText shows for the text.
    TmzPNGImage image;
    image.LoadFromStream(FileBytes(kSuite / "ct1n0g04.png"));
    EXPECT_EQ(image.TextTitle(), u"PngSuite");
    EXPECT_EQ(image.TextAuthor().substr(0, 22), u"Willem A.J. van Schaik");

    image.LoadFromStream(FileBytes(kSuite / "cdun2c08.png"));  // pHYs in metres
    EXPECT_EQ(image.XPixelsPerMetre(), 1000u);
    EXPECT_EQ(image.YPixelsPerMetre(), 1000u);
    EXPECT_FALSE(image.HasText()) << "text of the image before is cleared";

    image.LoadFromStream(FileBytes(kSuite / "bgbn4a08.png"));  // grey background 0
    EXPECT_TRUE(image.HasBackground());
    EXPECT_EQ(image.BackgroundColour(), RGB(0, 0, 0));
    image.LoadFromStream(FileBytes(kSuite / "bgwn6a08.png"));  // white background
    EXPECT_EQ(image.BackgroundColour(), RGB(255, 255, 255));

    image.LoadFromStream(FileBytes(kSuite / "tbrn2c08.png"));  // an 8-bit transparent RGB sample
    EXPECT_EQ(image.Alpha().TransparencyType(), TTransparency::ttSingleRGB);
    EXPECT_TRUE(image.Alpha().HasSingleTransparency());

    image.LoadFromStream(FileBytes(kSuite / "tp1n3p08.png"));  // one palette entry, 0
    EXPECT_EQ(image.Alpha().TransparencyType(), TTransparency::ttGIF);
    EXPECT_EQ(image.Alpha().TransparentIndex(), 0);
    image.LoadFromStream(FileBytes(kSuite / "tm3n3p02.png"));  // palette alpha 0, 85, 170
    EXPECT_EQ(image.Alpha().TransparencyType(), TTransparency::ttPalette);
    EXPECT_EQ(image.Alpha().ArraySize(), 3);
}

TEST(PngReader, ColourKindIsNormalisedToTheBitmap) {
    // The reported colour kind follows the bitmap, not the file. 2-bit samples read as 4-bit and
    // 16-bit ones as 8-bit, and tbbn2c16, RGB by its name, is expected as RGB with alpha.
    const std::pair<const char*, TPNGColour> cases[] = {
        {"basn0g02.png", TPNGColour::pc4BitGreyscale},      {"basn3p02.png", TPNGColour::pc4BitPalette},
        {"basn0g16.png", TPNGColour::pc8BitGreyscale},      {"basn2c16.png", TPNGColour::pc8BitRGB},
        {"basn4a16.png", TPNGColour::pc8BitGreyscaleAlpha}, {"basn6a16.png", TPNGColour::pc8BitRGBAlpha},
        {"tbbn2c16.png", TPNGColour::pc8BitRGBAlpha},       {"basn3p04.png", TPNGColour::pc4BitPalette},
    };
    for (const auto& [name, colour] : cases) {
        TmzPNGImage image;
        image.LoadFromStream(FileBytes(kSuite / name));
        EXPECT_EQ(image.PNGColour(), colour) << name;
    }
}

// ---- The checks and messages on hand-made files.

TEST(PngReader, MalformedFilesGetTheirMessage) {
    const Bytes good = GreyImage(kGreyRows);
    // The signature is 8 bytes and IHDR 25 (length, type, 13 data bytes, CRC), so IDAT's data
    // starts at byte 41 and byte 45 is its fifth. The flip leaves the stored CRC wrong.
    Bytes flipped = good;
    flipped[45] ^= 0x04;  // inside the IDAT data
    // The last 12 bytes are IEND, so cutting 20 also takes IDAT's CRC and 4 more bytes, leaving
    // its length pointing past the end.
    Bytes truncatedChunk = good;
    truncatedChunk.resize(good.size() - 20);
    // Cutting one of the 10 row bytes, or adding one, makes the data miss 2 rows of 5 bytes
    // exactly. 771 bytes is 257 palette entries of 3. 100000 x 100000 RGBA needs 400001 bytes a
    // row against 10 inflated bytes. The 4 billion wide row of 8-byte pixels needs more than 32
    // bits to size.
    const struct {
        const char* what;
        Bytes file;
        const char* message;
    } cases[] = {
        {"7 bytes", Bytes(good.begin(), good.begin() + 7), png::kNoSignature},
        {"no chunk after the signature", Bytes(good.begin(), good.begin() + 8), png::kNotPNG},
        {"first chunk not IHDR", Png({{"tEXt", {'a', 0, 'b'}}, {"IHDR", Header(4, 2, 8, 0)}, {"IEND", {}}}), png::kNotPNG},
        {"second IHDR", GreyImage(kGreyRows, {{"IHDR", Header(4, 2, 8, 0)}}), png::kNotPNG},
        {"short IHDR", Png({{"IHDR", Bytes(12, 1)}, {"IEND", {}}}), png::kNotPNG},
        {"flipped bit", flipped, png::kBadCRC},
        {"chunk longer than the file", truncatedChunk, png::kNotPNG},
        {"no IEND", Bytes(good.begin(), good.end() - 12), png::kNotPNG},
        {"no IDAT", Png({{"IHDR", Header(4, 2, 8, 0)}, {"IEND", {}}}), png::kNoImageData},
        {"empty IDAT only", Png({{"IHDR", Header(4, 2, 8, 0)}, {"IDAT", {}}, {"IEND", {}}}), png::kNoImageData},
        {"zlib stream of nothing", Png({{"IHDR", Header(4, 2, 8, 0)}, {"IDAT", Deflate({})}, {"IEND", {}}}),
         png::kNoImageData},
        {"unknown critical chunk", GreyImage(kGreyRows, {{"ABCD", {}}}), png::kNotPNG},
        {"interlace method 2", Png({{"IHDR", Header(4, 2, 8, 0, 2)}, {"IEND", {}}}), png::kNotPNG},
        {"RGB of 4 bits", Png({{"IHDR", Header(4, 2, 4, 2)}, {"IEND", {}}}), png::kNotPNG},
        {"PLTE of 4 bytes", Png({{"IHDR", Header(1, 1, 8, 3)}, {"PLTE", Bytes(4)}, {"IEND", {}}}), png::kNotPNG},
        {"PLTE of 257 entries", Png({{"IHDR", Header(1, 1, 8, 3)}, {"PLTE", Bytes(771)}, {"IEND", {}}}), png::kNotPNG},
        {"rows cut short", GreyImage(Bytes(kGreyRows.begin(), kGreyRows.end() - 1)), png::kNotPNG},
        {"data past the image", GreyImage([] { Bytes r = kGreyRows; r.push_back(0); return r; }()), png::kNotPNG},
        {"not zlib", Png({{"IHDR", Header(4, 2, 8, 0)}, {"IDAT", Bytes(20, 0xFF)}, {"IEND", {}}}), png::kNotPNG},
        {"100000 x 100000 on 20 bytes",
         Png({{"IHDR", Header(100000, 100000, 8, 6)}, {"IDAT", Deflate(Bytes(10))}, {"IEND", {}}}), png::kNotPNG},
        {"4 billion wide interlaced",
         Png({{"IHDR", Header(0xFFFFFFFF, 0xFFFFFFFF, 16, 6, 1)}, {"IDAT", Deflate(Bytes(10))}, {"IEND", {}}}),
         png::kNotPNG},
    };
    // ABCD begins with an upper-case letter, which under the PNG rules makes it critical, so an
    // unknown one stops the read.
    for (const auto& c : cases) EXPECT_EQ(ReadError(c.file), c.message) << c.what;
    EXPECT_EQ(ReadError(good), "");
}

// No rows but 178 million 64-bit pixels a row: once, two row buffers of 1.4 GB
// each were bought and cleared for a 100-byte file before the data was found
// not to fit.
TEST(PngReader, WideHeaderWithoutRowsBuysNoRowBuffers) {
    // Height 0 means no rows, yet each row would be 178000000 pixels of 8 bytes (16-bit RGBA),
    // about 1.42 GB.
    const Bytes file = Png({{"IHDR", Header(178000000, 0, 16, 6)}, {"IDAT", Deflate(Bytes(10))}, {"IEND", {}}});
    // ru_maxrss is the peak resident size in KiB. A peak never falls, so the difference is what
    // the read added.
    const auto peakKiB = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peakKiB();
    EXPECT_EQ(ReadError(file), png::kNotPNG);
    // 256 << 10 KiB is 256 MiB, a small part of one such row.
    EXPECT_LT(peakKiB() - before, 256L << 10);
}

// A header whose data could honestly fill it, but whose bitmap passes the memory limit.
TEST(PngReader, ImageBeyondTheBitmapLimitIsOutOfMemory) {
    // 24000 x 24000 8-bit grey needs 24000 rows of 24001 bytes, 576024000 in all. Deflate packs at
    // most about 1032 to 1, so 600000 bytes could fill it, and EOutOfResources is expected rather
    // than a data error.
    const Bytes file = Png({{"IHDR", Header(24000, 24000, 8, 0)}, {"IDAT", Bytes(600000)}, {"IEND", {}}});
    TmzPNGImage image;
    EXPECT_THROW(image.LoadFromStream(file), EOutOfResources);
}

TEST(PngReader, AllFiveFiltersAndAnUnknownOne) {
    // Row 1 raw: 10 20 30 40; row 2 raw by filter: the bytes below are chosen so
    // that every filter gives 15 25 35 45.
    const std::pair<std::uint8_t, Bytes> rows[] = {
        {0, {15, 25, 35, 45}},
        {1, {15, 10, 10, 10}},                                      // Sub
        {2, {5, 5, 5, 5}},                                          // Up
        {3, {15 - 5, 25 - (15 + 20) / 2, 35 - (25 + 30) / 2, 45 - (35 + 40) / 2}},  // Average, rounding down
        {4, {5, 5, 5, 5}},                                          // Paeth: above is nearest
    };
    // Average adds half of left plus above, rounded down, with left 0 at the first byte: 15 = 10 +
    // (0 + 10) / 2 and 25 = 8 + (15 + 20) / 2. For Paeth at x 1, left 15, above 20 and upper-left
    // 10 predict 25. Its distances are 10, 5 and 15, so above is taken, and 20 + 5 gives 25.
    for (const auto& [filter, second] : rows) {
        Bytes data{0, 10, 20, 30, 40, filter};
        data.insert(data.end(), second.begin(), second.end());
        TmzPNGImage image;
        image.LoadFromStream(GreyImage(data));
        // IndexAt reads row 1 of an 8-bit grey bitmap, where a level is its own index.
        for (int x = 0; x < 4; ++x) EXPECT_EQ(IndexAt(image.Bitmap(), x, 1), unsigned(15 + 10 * x)) << int(filter);
    }
    // Filter type 5 ends the decoding: the row above stays, that row and the rest keep 0.
    TmzPNGImage image;
    image.LoadFromStream(GreyImage({0, 10, 20, 30, 40, 5, 1, 1, 1, 1}));
    EXPECT_EQ(IndexAt(image.Bitmap(), 3, 0), 40u);
    EXPECT_EQ(IndexAt(image.Bitmap(), 0, 1), 0u);
}

TEST(PngReader, ChunksFillTheImageState) {
    TmzPNGImage image;
    // Text and resolution set before the load must not survive it.
    image.SetTextComment(u"from before");
    image.SetXPixelsPerMetre(5000), image.SetYPixelsPerMetre(5000);
    // The pHYs unit byte, its last, is 0, so both resolutions read as 0 whatever the counts. The
    // first tEXt is keyword Title with Latin-1 text, where 0xE9 becomes U+00E9; the second has no
    // separator after its keyword. bKGD and tRNS each carry a 16-bit grey level. zzzz begins with
    // a lower-case letter, so under the PNG rules it is ancillary and an unknown one is passed
    // over.
    image.LoadFromStream(GreyImage(kGreyRows, {{"pHYs", {0, 0, 11, 184, 0, 0, 11, 184, 0}},  // unit 0
                                               {"tEXt", {'T', 'i', 't', 'l', 'e', 0, 'C', 0xE9, 'u'}},
                                               {"tEXt", {'N', 'o', 'z', 'e', 'r', 'o'}},
                                               {"bKGD", {0, 60}},
                                               {"tRNS", {0, 20}},
                                               {"zzzz", {1, 2}}}));
    EXPECT_EQ(image.XPixelsPerMetre(), 0u);
    EXPECT_EQ(image.YPixelsPerMetre(), 0u);
    EXPECT_EQ(image.TextTitle(), u"C\u00E9u");
    EXPECT_EQ(image.TextComment(), u"");
    EXPECT_EQ(image.BackgroundColour(), RGB(60, 60, 60));
    // An 8-bit grey level is its own index, so the tRNS level 20 becomes ttGIF at index 20.
    EXPECT_EQ(image.Alpha().TransparencyType(), TTransparency::ttGIF);
    EXPECT_EQ(image.Alpha().TransparentIndex(), 20);
    // PreviousChunk is left at the last chunk read.
    EXPECT_EQ(image.PreviousChunk(), TChunkType::ctIEND);

    // A 2-bit grey level is the index its pixels get (5 x level); the same for the background.
    const Bytes twoBit = Png({{"IHDR", Header(4, 1, 2, 0)},
                              {"bKGD", {0, 2}},
                              {"tRNS", {0, 1}},
                              {"IDAT", Deflate({0, 0b00011011})},
                              {"IEND", {}}});
    // The row byte 00 01 10 11 holds levels 0 to 3. tRNS level 1 becomes index 5, which the 4-bit
    // ramp shows as 5 x 17 = 85. bKGD level 2 becomes index 10, grey 170.
    image.LoadFromStream(twoBit);
    EXPECT_EQ(image.Alpha().TransparentIndex(), 5);
    EXPECT_EQ(image.Alpha().SingleTransColour(), RGB(85, 85, 85));
    EXPECT_EQ(image.BackgroundColour(), RGB(170, 170, 170));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(IndexAt(image.Bitmap(), x, 0), unsigned(5 * x));

    // XMP and Exif go to their blocks.
    Bytes xmp{'X', 'M', 'L', ':', 'c', 'o', 'm', '.', 'a', 'd', 'o', 'b', 'e', '.', 'x', 'm', 'p', 0, 0, 0, 0, 0, '<', 'x'};
    image.LoadFromStream(GreyImage(kGreyRows, {{"iTXt", xmp}, {"eXIf", {'M', 'M', 0, 42}}}));
    EXPECT_EQ(image.XMP().Bytes(), (Bytes{'<', 'x'}));
    EXPECT_EQ(image.Exif().Bytes(), (Bytes{'M', 'M', 0, 42}));
}

TEST(PngReader, PaletteTransparency) {
    const auto palette = [](std::initializer_list<std::uint8_t> alpha) {
        // Three palette entries and two pixels, with indices 0 and 2; the tRNS bytes are the
        // per-entry alpha under test.
        return Png({{"IHDR", Header(2, 1, 8, 3)},
                    {"PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                    {"tRNS", Bytes(alpha)},
                    {"IDAT", Deflate({0, 0, 2})},
                    {"IEND", {}}});
    };
    TmzPNGImage image;
    // One 0 among 255s gives ttGIF at index 1 with palette entry 1's colour, RGB(4, 5, 6), and the
    // table keeps its 3 entries.
    image.LoadFromStream(palette({255, 0, 255}));
    EXPECT_EQ(image.Alpha().TransparencyType(), TTransparency::ttGIF);
    EXPECT_EQ(image.Alpha().TransparentIndex(), 1);
    EXPECT_EQ(image.Alpha().SingleTransColour(), RGB(4, 5, 6));
    EXPECT_EQ(image.Alpha().ArraySize(), 3);
    // A partial value, 128, leaves a per-entry table with no single transparent index.
    image.LoadFromStream(palette({255, 128}));
    EXPECT_EQ(image.Alpha().TransparencyType(), TTransparency::ttPalette);
    EXPECT_FALSE(image.Alpha().HasSingleTransparency());
}

// Read and saved again, a palette transparency chunk keeps its length: one
// entry longer each time before, and 257 entries for a full palette.
TEST(PngReader, TransparencyChunkDoesNotGrowWhenSavedAgain) {
    // Each size is read and saved twice in a row, the second round reading the first round's
    // output. The saved tRNS must equal the original bytes each time, and 256 is the full palette.
    for (const int entries : {3, 16, 256}) {
        Bytes plte, trns;
        for (int i = 0; i < 256; ++i) plte.insert(plte.end(), {std::uint8_t(i), 0, 0});
        for (int i = 0; i < entries; ++i) trns.push_back(std::uint8_t(i * 7 % 200));
        Bytes file = Png({{"IHDR", Header(2, 1, 8, 3)}, {"PLTE", plte}, {"tRNS", trns},
                          {"IDAT", Deflate({0, 0, 1})}, {"IEND", {}}});
        for (int round = 0; round < 2; ++round) {
            TmzPNGImage image;
            image.LoadFromStream(file);
            file = Save(image);
            const auto chunk = test::FindChunk(test::Chunks(file), "tRNS");
            ASSERT_TRUE(chunk);
            EXPECT_EQ(chunk->data, trns) << entries << " entries, round " << round;
        }
    }
}

// ---- Round trips of what the writer produces.

TEST(PngReader, EveryKindTheWriterWritesReadsBack) {
    const std::vector<TColor> greys4 = GreyColourTable(4);
    const std::vector<TColor> eight = [] {
        std::vector<TColor> p;
        for (int i = 0; i < 256; ++i) p.push_back(RGB(i, 255 - i, i / 2));
        return p;
    }();
    const auto index = [](int x, int y) { return (x * 3 + y * 5) % 16; };
    const struct {
        const char* what;
        TBitmap bitmap;
        // prepare is either null or a captureless lambda run on the image after Assign. It sets
        // transparency, alpha, greyscale or metadata before saving.
        void (*prepare)(TmzPNGImage&);
    } cases[] = {
        {"1-bit palette", test::IndexedBitmap(TPixelFormat::pf1bit, {RGB(9, 8, 7), RGB(200, 100, 0)}, 19, 5,
                                              [](int x, int y) { return (x + y) % 2; }), nullptr},
        {"1-bit black and white", test::IndexedBitmap(TPixelFormat::pf1bit, GreyColourTable(1), 19, 5,
                                                      [](int x, int y) { return (x * y) % 2; }), nullptr},
        {"4-bit chart", test::ChartBitmap4Bit(33, 7), nullptr},
        {"4-bit chart, transparent white", test::ChartBitmap4Bit(33, 7),
         [](TmzPNGImage& im) { im.SetTransparency(RGB(255, 255, 255), true); }},
        {"4-bit grey", test::IndexedBitmap(TPixelFormat::pf4bit, greys4, 9, 4, index), nullptr},
        {"8-bit palette, alpha per entry", test::IndexedBitmap(TPixelFormat::pf8bit, eight, 20, 6,
                                                               [](int x, int y) { return x * 12 + y; }),
         [](TmzPNGImage& im) {
             std::array<std::uint8_t, 256> alpha;
             alpha.fill(255);
             // Entries 3 and 7 get alpha 0 and 100, and every other entry stays opaque.
             alpha[3] = 0, alpha[7] = 100;
             im.SetTransparentArray(alpha);
         }},
        {"8-bit grey, transparent level", test::ChartBitmap24Bit(21, 9),
         [](TmzPNGImage& im) {
             // A 24-bit chart is written as grey, with the level at pixel (0, 0) as the
             // transparent one.
             im.SetGreyscale(true);
             im.SetTransparency(im.Bitmap().Pixel(0, 0), true);
         }},
        {"8-bit grey with alpha", test::ChartBitmap24Bit(21, 9),
         [](TmzPNGImage& im) {
             im.SetGreyscale(true);
             im.Alpha().SetTransparencyType(TTransparency::ttAlpha);
             im.Alpha().SetWidth(21), im.Alpha().SetHeight(9);
             // Alpha rises by 12 per column, reaching 240 at x 20.
             for (int y = 0; y < 9; ++y)
                 for (int x = 0; x < 21; ++x) im.Alpha().GetAlphaChannel().ScanLine(y)[x] = std::uint8_t(x * 12);
         }},
        {"24-bit chart, transparent colour, 96 dpi, background, text", test::ChartBitmap24Bit(40, 30),
         [](TmzPNGImage& im) {
             im.SetTransparency(im.Bitmap().Pixel(0, 0), true);
             // Resolution is given in dots per inch, 96 across and 72 down, and compared after
             // reading as pixels per metre.
             im.SetXDPI(96), im.SetYDPI(72);
             im.SetHasBackground(true), im.SetBackgroundColour(RGB(1, 2, 3));
             im.SetTextTitle(u"T\u00FCtle"), im.SetTextCreationTime(45000.5), im.SetTextCollection(u"c");
         }},
        {"24-bit with alpha", test::ChartBitmap24Bit(17, 3),
         [](TmzPNGImage& im) {
             im.Alpha().SetTransparencyType(TTransparency::ttAlpha);
             im.Alpha().SetWidth(17), im.Alpha().SetHeight(3);
             // 255 - x * y stays within a byte, since at most 16 x 2 = 32 is taken off.
             for (int y = 0; y < 3; ++y)
                 for (int x = 0; x < 17; ++x) im.Alpha().GetAlphaChannel().ScanLine(y)[x] = std::uint8_t(255 - x * y);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TmzPNGImage written;
        written.Assign(c.bitmap);
        // prepare runs after Assign, so it sees and may use the assigned bitmap.
        if (c.prepare) c.prepare(written);
        TmzPNGImage read;
        read.LoadFromStream(Save(written));
        const TBitmap &a = written.Bitmap(), &b = read.Bitmap();
        ASSERT_EQ(b.PixelFormat(), a.PixelFormat());
        EXPECT_EQ(GetColourTable(b), GetColourTable(a));
        for (int y = 0; y < a.Height(); ++y)
            ASSERT_TRUE(std::equal(a.ScanLine(y), a.ScanLine(y) + PackedRowBytes(a), b.ScanLine(y))) << "row " << y;
        const TAlpha &wa = written.Alpha(), &ra = read.Alpha();
        // Transparency is compared by its effect: the single colour, the alpha at every pixel, and
        // the full table for ttPalette.
        EXPECT_EQ(ra.HasSingleTransparency(), wa.HasSingleTransparency());
        EXPECT_EQ(ra.SingleTransColour(), wa.SingleTransColour());
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(ra.AlphaAt(x, y), wa.AlphaAt(x, y)) << x << "," << y;
        if (wa.TransparencyType() == TTransparency::ttPalette) {
            for (int i = 0; i < 256; ++i) EXPECT_EQ(ra.GetTransparentArrayEntry(i), wa.GetTransparentArrayEntry(i)) << i;
        }
        EXPECT_EQ(read.XPixelsPerMetre(), written.XPixelsPerMetre());
        EXPECT_EQ(read.YPixelsPerMetre(), written.YPixelsPerMetre());
        EXPECT_EQ(read.HasBackground(), written.HasBackground());
        EXPECT_EQ(read.BackgroundColour(), written.BackgroundColour());
        EXPECT_EQ(read.TextTitle(), written.TextTitle());
        EXPECT_EQ(read.TextCollection(), written.TextCollection());
        // Creation Time is read back through the generic text lookup.
        EXPECT_EQ(read.GetTextMetadata(u"Creation Time"), written.GetTextMetadata(u"Creation Time"));
        EXPECT_EQ(read.PNGColour(), written.PNGColour());
    }
}

TEST(PngReader, InterlacedImageEqualsItsPlainTwin) {
    // basi* and basn* hold the same pixels, once with Adam7 and once without.
    for (const char* kind : {"0g01", "0g02", "0g04", "0g16", "2c16", "3p01", "3p02", "3p04", "3p08", "4a16", "6a08"}) {
        TmzPNGImage plain, interlaced;
        plain.LoadFromStream(FileBytes(kSuite / (std::string("basn") + kind + ".png")));
        interlaced.LoadFromStream(FileBytes(kSuite / (std::string("basi") + kind + ".png")));
        // Interlace method 1 is Adam7.
        EXPECT_EQ(interlaced.InterlaceMethod(), 1);
        const TBitmap &a = plain.Bitmap(), &b = interlaced.Bitmap();
        for (int y = 0; y < a.Height(); ++y)
            ASSERT_TRUE(std::equal(a.ScanLine(y), a.ScanLine(y) + a.RowBytes(), b.ScanLine(y))) << kind << " row " << y;
    }
}

// ---- Dimensions only.

TEST(PngReader, DimensionsFromStreamAndFile) {
    TmzPNGImage image;
    // Only the header and pHYs are read: size 32 x 32 at 1000 pixels per metre, with no pixels
    // decoded.
    image.GetDimensionsFromFile(FromUtf8((kSuite / "cdun2c08.png").string()));
    EXPECT_EQ(image.ReadWidth(), 32u);
    EXPECT_EQ(image.ReadHeight(), 32u);
    EXPECT_EQ(image.ReadXPixelsPerMetre(), 1000u);
    EXPECT_EQ(image.ReadYPixelsPerMetre(), 1000u);
    EXPECT_TRUE(image.Empty()) << "no pixels are decoded";

    image.GetDimensionsFromStream(FileBytes(kSuite / "cdfn2c08.png"));  // 1 x 4 pixels per unknown unit
    EXPECT_EQ(image.ReadWidth(), 8u);
    EXPECT_EQ(image.ReadHeight(), 32u);
    EXPECT_EQ(image.ReadXPixelsPerMetre(), 0u);
    EXPECT_EQ(image.ReadYPixelsPerMetre(), 0u);

    // Unit 1 is the metre, so the counts 3 and 4 are kept as they are.
    image.GetDimensionsFromStream(GreyImage(kGreyRows, {{"pHYs", {0, 0, 0, 3, 0, 0, 0, 4, 1}}}));
    EXPECT_EQ(image.ReadWidth(), 4u);
    EXPECT_EQ(image.ReadXPixelsPerMetre(), 3u);
    EXPECT_EQ(image.ReadYPixelsPerMetre(), 4u);

    // The cases are: five bytes, short of the 8-byte signature; a bad CRC; a file ending after
    // IHDR; a first chunk that is not IHDR; and the unknown critical chunk QQQQ.
    const std::pair<Bytes, const char*> bad[] = {
        {Bytes(5, 1), png::kNoSignature},
        {FileBytes(kSuite / "xhdn0g08.png"), png::kBadCRC},
        {Png({{"IHDR", Header(4, 2, 8, 0)}}), png::kNotPNG},
        {Png({{"IDAT", {}}, {"IEND", {}}}), png::kNotPNG},
        {Png({{"IHDR", Header(4, 2, 8, 0)}, {"QQQQ", {}}, {"IEND", {}}}), png::kNotPNG},
    };
    for (const auto& [file, message] : bad) {
        try {
            image.GetDimensionsFromStream(file);
            // ADD_FAILURE marks a file read without a throw, and a thrown message must match
            // exactly.
            ADD_FAILURE() << message;
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    // A file that cannot be opened raises EFOpenError rather than EInvalidGraphic.
    EXPECT_THROW(image.GetDimensionsFromFile(u"/nonexistent/none.png"), EFOpenError);
}

}  // namespace
}  // namespace pv
