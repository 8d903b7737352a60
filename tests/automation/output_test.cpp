// The output members through IDispatch, as a script calls them. Pictures are read
// back by decoders that share nothing with the writers (libpng, giflib, libjpeg)
// and compared pixel for pixel with the bitmap the engine drew.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "automation/draw.h"
#include "platform/com/client.h"
#include "platform/text/utf.h"
#include "tests/platform/com/variant_print.h"
#include "tests/support/gif_reading.h"
#include "tests/support/jpeg_reading.h"
#include "tests/support/png_reading.h"

namespace pv {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

// The four colours of the fixture's pie and its background, as TColor values to compare with
// decoded and drawn pixels.
constexpr TColor kWhite = RGB(255, 255, 255);
constexpr TColor kRed = RGB(255, 0, 0);
constexpr TColor kGreen = RGB(0, 255, 0);
constexpr TColor kBlue = RGB(0, 0, 255);

// Points of the fixture's pie (centre 175,150, diameter 200, starting at the top,
// clockwise: North 30 the right half, East 10, South 20) and their colours.
struct TPointColour {
    int x, y;
    TColor colour;
};
// Each point lies well inside one region, away from slice edges, so anti-aliasing or JPEG loss
// cannot move it to another colour; 398,298 checks the far corner of the 400 x 300 picture.
constexpr TPointColour kPiePoints[] = {
    {5, 5, kWhite},      // background
    {225, 150, kRed},    // North
    {150, 220, kBlue},   // East
    {125, 100, kGreen},  // South
    {398, 298, kWhite},  // last pixel
};

// ---- Base64 read back: lines of 76 characters joined by CRLF, decoded by hand.

Bytes DecodeBase64Lines(const std::u16string& text) {
    // Decoding here does not use the writer's Base64 code, so a shared mistake cannot make the
    // round trip pass.
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string joined;
    // Walks the text one CRLF-terminated line at a time; a final line without CRLF runs to the end
    // of the text.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find(u"\r\n", at);
        const std::u16string line = text.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
        // Every line that is followed by CRLF must hold exactly 76 characters; only the last line
        // may be shorter.
        if (end != std::u16string::npos) EXPECT_EQ(line.size(), 76u) << "line break after " << line.size();
        else EXPECT_LE(line.size(), 76u);
        joined += ToUtf8(line);
        // Skips the two characters of CRLF, or ends the loop when no further break was found.
        at = end == std::u16string::npos ? text.size() : end + 2;
    }
    EXPECT_EQ(joined.size() % 4, 0u);
    // For example, 200 Base64 characters make two full lines of 76 and a last line of 48, so the
    // text holds 200 + 2 * 2 = 204 characters.
    EXPECT_EQ(text.size(), joined.size() + 2 * (joined.size() / 76)) << "a line break after every 76th character";
    Bytes bytes;
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : joined) {
        // Padding only ever ends the text, so decoding stops at the first '='; the bits still held
        // are fewer than 8 and are dropped.
        if (c == '=') break;
        const std::size_t v = alphabet.find(c);
        if (v == std::string::npos) {
            ADD_FAILURE() << "not Base64: " << int(c);
            return {};
        }
        // Each character adds 6 bits and a byte is taken once 8 are held, so at most 13 bits ever
        // matter; for example "TWFu" gives 24 bits and three bytes.
        bits = bits << 6 | std::uint32_t(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            // Takes the 8 bits just above the ones still held; the higher bits in `bits` are
            // already written and are ignored.
            bytes.push_back(std::uint8_t(bits >> held));
        }
    }
    return bytes;
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes, so it can be compared with the byte array of a picture.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next line reads or writes it.
void WriteFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

std::u16string NameOf(const fs::path& path) { return FromUtf8(path.string()); }

struct TFormat {
    const char16_t* property;
    const char16_t* save;
    TxImageFormat format;
};
// The order PNG, GIF, BMP, JPG matters: EmptyPictureIsRefusedByFormatsThatCannotHoldIt picks
// entries by index.
constexpr TFormat kFormats[] = {
    {u"PNGPie", u"SavePNGPie", ifPNG},
    {u"GIFPie", u"SaveGIFPie", ifGIF},
    {u"BMPPie", u"SaveBMPPie", ifBMP},
    {u"JPGPie", u"SaveJPGPie", ifJPG},
};

class OutputTest : public testing::Test {
protected:
    // Every test gets a new object, so settings and data from one test never reach another.
    ComPtr<Tdraw> object = Tdraw::Create();
    fs::path folder;

    void SetUp() override {
        // The values total 60, so North's 30 fills half the pie, the right half as kPiePoints
        // expects.
        AddData(u"North", 30, u"FF0000");
        AddData(u"South", 20, u"00FF00");
        AddData(u"East", 10, u"0000FF");
        // mkdtemp rewrites the XXXXXX in place and creates the folder, so after the call `pattern`
        // holds the folder's name.
        char pattern[] = "/tmp/pv-output-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // Removes the folder and anything a save left in it, so tests that count its entries start
    // from an empty folder.
    void TearDown() override { fs::remove_all(folder); }

    void AddData(const char16_t* name, double value, const char16_t* colour) {
        ASSERT_TRUE(Run(u"AddData", {name, value, colour}).ok());
    }
    InvokeResult Run(std::u16string_view name, std::vector<Variant> args = {}) {
        // Both flags are passed, as a script host does, so one helper calls methods as well as
        // gets that take arguments.
        return InvokeByName(*object, name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
    }
    void Put(std::u16string_view name, Variant value) {
        const Variant args[] = {std::move(value)};
        ASSERT_TRUE(InvokeByName(*object, name, DISPATCH_PROPERTYPUT, args).ok()) << ToUtf8(name);
    }
    Variant Get(std::u16string_view name, std::vector<Variant> args = {}) {
        InvokeResult r = Run(name, std::move(args));
        EXPECT_TRUE(r.ok()) << ToUtf8(name) << ": " << ToUtf8(r.Excep.Description);
        return r.Value;
    }
    Bytes Picture(std::u16string_view property) {
        const Variant v = Get(property);
        // Pictures come back as a byte array variant; any other type is recorded as a failure and
        // gives no bytes.
        if (v.vt() != (VT_ARRAY | VT_UI1)) {
            ADD_FAILURE() << ToUtf8(property) << " gave vt " << v.vt();
            return {};
        }
        return v.Array().Bytes;
    }
    // The message of a call that must fail; its result must stay empty.
    std::string Failure(std::u16string_view name, std::vector<Variant> args = {}) {
        const InvokeResult r = Run(name, std::move(args));
        // Every failure must come as DISP_E_EXCEPTION whose record carries E_UNEXPECTED and the
        // message returned below.
        EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << ToUtf8(name);
        EXPECT_EQ(r.Excep.Scode, E_UNEXPECTED);
        EXPECT_TRUE(r.Value.IsEmpty()) << ToUtf8(name);
        return ToUtf8(r.Excep.Description);
    }
    // The pie as the engine draws it, rendered once more: an output hands its
    // own picture over and the engine keeps none.
    TBitmap Drawn() const {
        std::unique_ptr<TBitmap> bitmap;
        // Renders the pie again into a new bitmap and takes it over; the result is dereferenced
        // without a check, so GetGraph must always fill it.
        object->Graph->GetGraph(bitmap, dgtPie);
        return std::move(*bitmap);
    }
};

TEST_F(OutputTest, PngAndGifHoldExactlyTheDrawnPixels) {
    for (const char16_t* property : {u"PNGPie", u"GIFPie"}) {
        SCOPED_TRACE(ToUtf8(property));
        const Bytes bytes = Picture(property);
        const TBitmap drawn = Drawn();
        // The drawing uses a 4-bit palette of at most 16 colours, which PNG and GIF can both hold
        // without loss, so an exact comparison is fair.
        ASSERT_EQ(drawn.PixelFormat(), TPixelFormat::pf4bit);
        std::vector<TColor> decoded;
        if (property == std::u16string_view(u"PNGPie")) {
            const test::TDecoded png = test::DecodeWithLibpng(bytes);
            ASSERT_EQ(png.error, "");
            // Checks width and height in one assertion: 400 wide and 300 high give 400 * 1000 +
            // 300 = 400300.
            ASSERT_EQ(png.width * 1000 + png.height, 400300);
            for (int y = 0; y < png.height; ++y)
                for (int x = 0; x < png.width; ++x) decoded.push_back(png.Colour(x, y));
            EXPECT_EQ(png.Alpha(5, 5), 255);  // not transparent unless asked
        } else {
            const test::TGifRead gif = test::DecodeWithGiflib(bytes);
            ASSERT_EQ(gif.error, "");
            ASSERT_EQ(gif.width * 1000 + gif.height, 400300);
            EXPECT_EQ(gif.images, 1);
            EXPECT_FALSE(gif.localTable);
            EXPECT_FALSE(gif.hasControl);
            for (int y = 0; y < gif.height; ++y)
                for (int x = 0; x < gif.width; ++x) decoded.push_back(gif.Colour(x, y));
        }
        int wrong = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) wrong += decoded[std::size_t(y) * 400 + std::size_t(x)] != drawn.Pixel(x, y);
        EXPECT_EQ(wrong, 0);
        for (const TPointColour& p : kPiePoints)
            EXPECT_EQ(decoded[std::size_t(p.y) * 400 + std::size_t(p.x)], p.colour) << p.x << "," << p.y;
    }
}

TEST_F(OutputTest, JpegIsABaselineColourPictureOfTheChart) {
    const test::TJpegRead jpeg = test::DecodeWithLibjpeg(Picture(u"JPGPie"));
    ASSERT_EQ(jpeg.error, "");
    EXPECT_EQ(jpeg.width, 400);
    EXPECT_EQ(jpeg.height, 300);
    EXPECT_EQ(jpeg.components, 3);
    EXPECT_FALSE(jpeg.progressive);
    for (const TPointColour& p : kPiePoints)
        EXPECT_LE(test::ChannelDistance(jpeg.Colour(p.x, p.y), p.colour), 6) << p.x << "," << p.y;
}

// The byte array is the file: same bytes, bounds 1 to N; Base64Out is the same
// picture again as text.
TEST_F(OutputTest, ByteArrayFileAndBase64AreTheSamePicture) {
    for (const TFormat& f : kFormats) {
        SCOPED_TRACE(ToUtf8(f.property));
        const Variant v = Get(f.property);
        ASSERT_EQ(v.vt(), VT_ARRAY | VT_UI1);
        const Bytes& bytes = v.Array().Bytes;
        ASSERT_GT(bytes.size(), 100u);
        // The array's bounds run from 1 to its length, so a picture of 5000 bytes has bounds 1 and
        // 5000.
        EXPECT_EQ(v.Array().LowerBound, 1);
        EXPECT_EQ(v.Array().UpperBound(), std::int32_t(bytes.size()));

        // Every format is saved under the same name, so each save replaces the previous file.
        const fs::path file = folder / "picture";
        EXPECT_TRUE(Run(f.save, {NameOf(file)}).ok());
        EXPECT_EQ(ReadFile(file), bytes);

        // Base64Out takes the graph type and the image format as numbers, the same enumerations
        // the tables use.
        const Variant text = Get(u"Base64Out", {std::int32_t(gtPie), std::int32_t(f.format)});
        ASSERT_EQ(text.vt(), VT_BSTR);
        EXPECT_EQ(DecodeBase64Lines(text.Text()), bytes);
    }
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "picture");  // nothing else left behind
    // Image formats outside the enumeration succeed with empty text instead of failing.
    for (std::int32_t format : {4, -1})
        EXPECT_EQ(Get(u"Base64Out", {std::int32_t(gtPie), format}), Variant(u""));
}

TEST_F(OutputTest, SettingsEachFormatReads) {
    // JPEG quality is the low byte, held to 1..100 by the library.
    const auto jpegAt = [&](std::int32_t quality) {
        Put(u"JPegQuality", quality);
        return Picture(u"JPGPie");
    };
    // 356 = 256 + 100 keeps the low byte 100, 256 keeps 0, and 300 = 256 + 44 keeps 44; quality 0
    // is raised to 1, so it matches quality 1.
    EXPECT_EQ(jpegAt(100), jpegAt(356));
    EXPECT_EQ(jpegAt(0), jpegAt(256));
    EXPECT_EQ(jpegAt(1), jpegAt(0));
    EXPECT_EQ(jpegAt(44), jpegAt(300));
    // A lower quality gives a smaller file, which shows the setting reaches the encoder.
    EXPECT_LT(jpegAt(0).size(), jpegAt(100).size());

    // Resolution: none by default, 96 dots per inch as 3780 pixels per metre.
    EXPECT_FALSE(test::FindChunk(test::Chunks(Picture(u"PNGPie")), "pHYs"));
    Put(u"DPI", 96);
    const auto phys = test::FindChunk(test::Chunks(Picture(u"PNGPie")), "pHYs");
    ASSERT_TRUE(phys);
    // 3780 is 0x0EC4, stored big-endian for both x and y; the last byte, 1, is the PNG unit for
    // metres.
    EXPECT_EQ(phys->data, (Bytes{0, 0, 0x0E, 0xC4, 0, 0, 0x0E, 0xC4, 1}));

    // JPEG and BMP ignore transparency and resolution; GIF ignores resolution.
    Put(u"JPegQuality", 100);
    // Fixes quality and resolution first, so the pictures taken next are the baseline the later
    // settings are compared against.
    Put(u"DPI", 0);
    const Bytes jpeg = Picture(u"JPGPie"), bmp = Picture(u"BMPPie"), gif = Picture(u"GIFPie");
    Put(u"DPI", 300);
    EXPECT_EQ(Picture(u"GIFPie"), gif);
    Put(u"Transparent", true);
    EXPECT_EQ(Picture(u"JPGPie"), jpeg);
    EXPECT_EQ(Picture(u"BMPPie"), bmp);
    // A pie does not depend on VerticalBars.
    Put(u"VerticalBars", false);
    // The bytes must stay the same although the setting changed, so the pie output ignores it.
    EXPECT_EQ(Picture(u"BMPPie"), bmp);
}

TEST_F(OutputTest, TransparencyOfGifAndPng) {
    Put(u"Transparent", true);
    // Colours are set as hex text; FFFFFF is the white background.
    Put(u"TransColor", u"FFFFFF");  // the background
    const test::TGifRead gif = test::DecodeWithGiflib(Picture(u"GIFPie"));
    ASSERT_EQ(gif.error, "");
    EXPECT_TRUE(gif.hasControl);
    // A negative index would mean that no colour is transparent; the index must point at white in
    // the colour table.
    ASSERT_GE(gif.transparentIndex, 0);
    EXPECT_EQ(gif.colourTable.at(std::size_t(gif.transparentIndex)), kWhite);
    EXPECT_EQ(gif.Colour(5, 5), kWhite);

    const test::TDecoded png = test::DecodeWithLibpng(Picture(u"PNGPie"));
    ASSERT_EQ(png.error, "");
    // The background becomes fully transparent in PNG while the red slice stays opaque and keeps
    // its colour.
    EXPECT_EQ(png.Alpha(5, 5), 0);
    EXPECT_EQ(png.Alpha(225, 150), 255);
    EXPECT_EQ(png.Colour(225, 150), kRed);

    // A colour the picture does not use: the extension stays, its flag is off.
    Put(u"TransColor", u"123456");
    const test::TGifRead other = test::DecodeWithGiflib(Picture(u"GIFPie"));
    EXPECT_TRUE(other.hasControl);
    // The GIF still has its control extension, but no index is transparent, and PNG keeps the
    // background opaque.
    EXPECT_EQ(other.transparentIndex, -1);
    EXPECT_EQ(test::DecodeWithLibpng(Picture(u"PNGPie")).Alpha(5, 5), 255);
}

// A pie whose values sum to 0 is a picture of 0 x 0 pixels.
TEST_F(OutputTest, EmptyPictureIsRefusedByFormatsThatCannotHoldIt) {
    // Clears the three fixture items, so the one item below, of value 0, is all the pie has.
    Run(u"ClearData");
    AddData(u"Nothing", 0, u"FF0000");
    const fs::path file = folder / "empty";
    const struct {
        TFormat format;
        const char* error;  // empty: a picture is written
    } cases[] = {
        {kFormats[0], "Cannot encode an empty picture as PNG."},
        {kFormats[1], "Cannot encode an empty picture as GIF."},
        {kFormats[3], "Cannot encode an empty picture as JPEG."},
        {kFormats[2], ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.format.property));
        if (*c.error) {
            EXPECT_EQ(Failure(c.format.property), c.error);
            // A failed save must not create the file; the check after the three calls covers this.
            EXPECT_EQ(Failure(c.format.save, {NameOf(file)}), c.error);
            EXPECT_EQ(Failure(u"Base64Out", {std::int32_t(gtPie), std::int32_t(c.format.format)}), c.error);
            EXPECT_FALSE(fs::exists(file));
        } else {
            // BMP: headers and a colour table, no rows.
            const Bytes bmp = Picture(c.format.property);
            ASSERT_GE(bmp.size(), 54u);
            EXPECT_EQ(bmp[0], 'B');
            // The 14-byte file header is followed by the 40-byte info header, so bytes 18 to 25
            // hold the width and the height, both 0.
            EXPECT_EQ(Bytes(bmp.begin() + 18, bmp.begin() + 26), Bytes(8, 0));  // width, height
            EXPECT_TRUE(Run(c.format.save, {NameOf(file)}).ok());
            EXPECT_EQ(ReadFile(file), bmp);
        }
    }
}

TEST_F(OutputTest, FilesThatCannotBeCreated) {
    const struct {
        fs::path name;
        int reason;
    } cases[] = {
        {folder / "missing" / "pie.png", ENOENT},
        {folder, EISDIR},
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        const std::string name = c.name.string();
        // The message quotes the name and adds the system's text for the error number.
        EXPECT_EQ(Failure(u"SavePNGPie", {NameOf(c.name)}),
                  "Cannot create file \"" + name + "\". " + std::strerror(c.reason));
    }
    // No case leaves anything behind in the folder.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(OutputTest, AFailedSaveLeavesTheFileAndASuccessfulOneReplacesIt) {
    const fs::path file = folder / "pie";
    const std::string before = "the picture from before";
    // Gives the file known content, so a failed save can be seen to leave it untouched.
    WriteFile(file, before);
    Run(u"ClearData");
    AddData(u"Nothing", 0, u"FF0000");
    for (const char16_t* save : {u"SavePNGPie", u"SaveGIFPie", u"SaveJPGPie"}) {
        EXPECT_NE(Failure(save, {NameOf(file)}), "");
        // After each failure the old content must still be there.
        EXPECT_EQ(ReadFile(file), Bytes(before.begin(), before.end()));
    }
    AddData(u"Something", 1, u"FF0000");
    for (const TFormat& f : kFormats) {
        EXPECT_TRUE(Run(f.save, {NameOf(file)}).ok());
        // With data again, each save replaces the file with exactly the bytes of the matching
        // property.
        EXPECT_EQ(ReadFile(file), Picture(f.property));
    }
    // Exactly one entry in the folder: the saves leave no other files behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(OutputTest, BitmapHandlesBelongToTheCaller) {
    const std::int64_t first = Get(u"BMPHandle", {std::int32_t(gtPie)}).Integer();
    const std::int64_t second = Get(u"BMPHandle", {std::int32_t(gtPie)}).Integer();
    // Each call gives a new handle; the caller owns both of them.
    EXPECT_NE(first, second);
    // Releases the object before the handles are used, which shows the handles do not depend on
    // it.
    object = nullptr;  // the Draw object is gone; the handles are not
    for (std::int64_t h : {first, second}) {
        THandleInfo info;
        ASSERT_TRUE(GetHandleInfo(HBITMAP(h), info));
        EXPECT_EQ(info.Width, 400);
        EXPECT_EQ(info.Height, 300);
        // 4 bits per pixel matches the 4-bit palette of the drawn pie.
        EXPECT_EQ(info.BitsPerPixel, 4);
        const TBitmap bitmap = BitmapFromHandle(HBITMAP(h));
        for (const TPointColour& p : kPiePoints) EXPECT_EQ(bitmap.Pixel(p.x, p.y), p.colour);
        EXPECT_TRUE(DeleteObject(HBITMAP(h)));
        // After DeleteObject the handle is no longer known, so each handle is released exactly
        // once.
        EXPECT_FALSE(GetHandleInfo(HBITMAP(h), info));
    }
}

TEST_F(OutputTest, RenderingFailuresAndDummyGraph) {
    // Lines and stacked bars have data lists of their own: the pie's do not count.
    EXPECT_EQ(Failure(u"GIFLine"), "No data items or points defined.");
    EXPECT_EQ(Failure(u"SavePNGStackedBar", {NameOf(folder / "x")}), "No data items or points defined.");
    EXPECT_EQ(Failure(u"BMPHandle", {std::int32_t(gtLine)}), "No data items or points defined.");
    EXPECT_TRUE(fs::is_empty(folder));
    Run(u"ClearData");
    // After ClearData the bar has no data either, so the bar shares its list with the pie.
    EXPECT_EQ(Failure(u"DummyGraph", {std::int32_t(gtBar)}), "No data items or points defined.");
    // Format 4 gave empty text when there was data, so the missing data is reported before the
    // format is looked at.
    EXPECT_EQ(Failure(u"Base64Out", {std::int32_t(gtBar), 4}), "No data items or points defined.");
    AddData(u"North", 30, u"FF0000");

    // DummyGraph renders for its side effects only.
    Run(u"AddMapArea", {u"north.html", u"North", u""});
    // No map text exists before a rendering.
    EXPECT_EQ(Get(u"ImageMapText"), Variant(u""));
    EXPECT_TRUE(Run(u"DummyGraph", {std::int32_t(gtPie)}).ok());
    const std::u16string map = Get(u"ImageMapText").Text();
    // The first 32 characters show the map element that the rendering produced.
    EXPECT_EQ(map.substr(0, 32), u"<map name=\"map1\" id=\"map1\" ><are");
    // A graph type out of range fails before anything is rendered.
    for (const char16_t* member : {u"DummyGraph", u"BMPHandle"})
        EXPECT_EQ(Failure(member, {std::int32_t(4)}), "Invalid graph type.");
    EXPECT_EQ(Failure(u"Base64Out", {std::int32_t(-1), std::int32_t(ifPNG)}), "Invalid graph type.");
    // Changed after the last rendering, so the unchanged text below shows that reading
    // ImageMapText renders nothing.
    Run(u"SetImageMapParams", {u"other", true, true, true});  // a rendering would show it
    EXPECT_EQ(Get(u"ImageMapText").Text(), map);
}

}  // namespace
}  // namespace pv
