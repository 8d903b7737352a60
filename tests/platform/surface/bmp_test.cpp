// BMP files read back by an independent decoder (PIL through Debian's python3).
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "surface_test_util.h"

namespace pv {
namespace {

using namespace pv::testing;

// Reads a little-endian 32-bit field. The top byte is widened first so that shifting it into bit
// 31 stays unsigned.
std::uint32_t U32(const std::vector<std::uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

// "mode width height" then one "r,g,b" per pixel, rows top-down, as PIL sees the file.
std::string DecodeWithPil(const std::vector<std::uint8_t>& bmp, const std::string& name) {
    // Writes the bytes to a temporary file named after the case, runs python3 with PIL on it and
    // collects stdout. The result is empty if the pipe cannot be opened.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("pv_surface_" + name + ".bmp");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    const std::string command =
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "print(im.format, im.mode, im.size[0], im.size[1]); "
        "print(' '.join('%d,%d,%d' % p for p in im.convert('RGB').getdata()))\" " + file.string();
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk;
        while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) out.append(chunk.data(), n);
        pclose(pipe);
    }
    std::filesystem::remove(file);
    return out;
}

// Builds the text DecodeWithPil should print for b, taking TColor's low byte as red, then green
// and blue.
std::string Expected(const TBitmap& b, const char* mode) {
    std::ostringstream s;
    s << "BMP " << mode << " " << b.Width() << " " << b.Height() << "\n";
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TColor c = b.Pixel(x, y);
            // The space separator is left out only before pixel (0, 0).
            s << (x || y ? " " : "") << (c & 0xFF) << "," << ((c >> 8) & 0xFF) << "," << ((c >> 16) & 0xFF);
        }
    s << "\n";
    return s.str();
}

TEST(Bmp, EachDepthReadsBackInAnIndependentDecoder) {
    struct Case {
        TPixelFormat format;
        const char* pilMode;
        std::vector<TColor> palette;
    };
    const Case cases[] = {
        {TPixelFormat::pf1bit, "1", {kBlack, kWhite}},  // PIL reads black/white 1-bit as mode "1"
        {TPixelFormat::pf4bit, "P", {kWhite, kRed, kBlue, RGB(0, 128, 0), kYellow}},
        {TPixelFormat::pf8bit, "P", {kWhite, kRed, kBlue, RGB(0, 128, 0), kYellow, RGB(12, 34, 56)}},
        {TPixelFormat::pf24bit, "RGB", {}},
    };
    for (const Case& c : cases) {
        TBitmap b;
        b.SetPixelFormat(c.format);
        b.SetPalette(c.palette);
        b.SetSize(13, 5);  // odd width: every depth needs row padding
        TCanvas& canvas = b.Canvas();
        canvas.Pen.Color = kBlue;
        canvas.Brush.SetColor(kRed);
        canvas.Rectangle(1, 1, 9, 4);
        canvas.Pen.Color = RGB(12, 34, 56);
        canvas.MoveTo(0, 4);
        canvas.LineTo(13, 0);
        b.SetPixel(12, 4, kYellow);

        const std::vector<std::uint8_t> bmp = EncodeBmp(b);
        const int bits = BitsPerPixel(c.format);
        // Paletted depths store a full table of 2^bits entries at 4 bytes each; 24 bits stores
        // none.
        const std::uint32_t colours = bits == 24 ? 0 : 1u << bits;
        // Rows are padded to 4 bytes: 13 pixels take 4 bytes at 1 bit, 8 at 4 bits, 16 at 8 bits
        // and 40 at 24 bits.
        const std::uint32_t stride = ((13 * bits + 31) / 32) * 4;
        ASSERT_GE(bmp.size(), 54u);
        // 0x4D42 is "BM" read little-endian, and offset 2 holds the whole file size.
        EXPECT_EQ(U16(bmp, 0), 0x4D42);
        EXPECT_EQ(U32(bmp, 2), bmp.size());
        EXPECT_EQ(U32(bmp, 10), 54 + 4 * colours) << "pixels follow the colour table";
        // A 40-byte BITMAPINFOHEADER follows the 14-byte file header, which gives the 54-byte
        // minimum.
        EXPECT_EQ(U32(bmp, 14), 40u);
        EXPECT_EQ(U32(bmp, 18), 13u);
        EXPECT_EQ(U32(bmp, 22), 5u) << "positive height: bottom-up rows";
        EXPECT_EQ(U16(bmp, 28), bits);
        EXPECT_EQ(U32(bmp, 30), 0u) << "uncompressed";
        EXPECT_EQ(U32(bmp, 34), stride * 5);
        // Offset 46 is the colours-used count, expected to be the full table size.
        EXPECT_EQ(U32(bmp, 46), colours);
        EXPECT_EQ(bmp.size(), 54 + 4 * colours + stride * 5);

        // The whole decoded text must match, so a wrong palette, padding or row order shows up as
        // a mismatch.
        EXPECT_EQ(DecodeWithPil(bmp, std::to_string(bits)), Expected(b, c.pilMode)) << bits << " bits";
    }
}

}  // namespace
}  // namespace pv
