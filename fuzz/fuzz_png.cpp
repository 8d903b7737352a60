// The PNG writer under any settings on a small bitmap: colour format,
// greyscale, transparency of every kind, resolution, background and text.
// Whatever it writes must be a PNG that libpng reads back whole.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "codecs/mzPNGImage.h"
#include "fuzz/reader.h"
#include "platform/errors.h"

namespace {

using namespace pv;

// The read callback's state: a reference to the written file, which must outlive decoding, and the
// offset of the next byte to hand to libpng.
struct Source {
    const std::vector<std::uint8_t>& Bytes;
    std::size_t At = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    // Compares against the bytes left instead of computing At + n, so the check cannot overflow.
    // png_error goes to OnError, which aborts.
    if (n > s->Bytes.size() - s->At) png_error(png, "read past the end");
    std::copy_n(s->Bytes.data() + s->At, n, out);
    s->At += n;
}

// Aborting makes the fuzzer keep the input as a crash.
[[noreturn]] void Reject(const char* why) {
    std::fprintf(stderr, "libpng rejects the PNG written: %s\n", why);
    std::abort();
}

// OnError never returns, so libpng's own error jump is never taken. Warnings are printed but do
// not stop the run.
void OnError(png_structp, png_const_charp message) { Reject(message); }
void OnWarning(png_structp, png_const_charp message) {
    std::fprintf(stderr, "libpng warning: %s\n", message);
}

// Reads the whole file with libpng, every row, to the end chunk.
void Decode(const std::vector<std::uint8_t>& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    png_infop info = png_create_info_struct(png);
    Source source{file};
    png_set_read_fn(png, &source, ReadBytes);
    png_read_info(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    // Returns the number of passes: seven for interlaced images, otherwise one. Each pass reads
    // every row.
    int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
    png_read_end(png, info);
    // Decoding must consume the file exactly. Trailing bytes count as a rejection too.
    if (source.At != file.size()) Reject("bytes after the end chunk");
    png_destroy_read_struct(&png, &info, nullptr);
}

TBitmap Picture(fuzz::ByteReader& in) {
    TBitmap b;
    b.SetPixelFormat(TPixelFormat(in.Pick(4)));
    if (in.Bool()) {
        std::vector<TColor> palette(in.Pick(257));
        for (TColor& c : palette) c = in.Raw<TColor>();
        b.SetPalette(std::move(palette));
    }
    // Each side is chosen as Pick(20), so a 0 by 0 picture can occur. SaveToStream refuses it
    // further down.
    b.SetSize(int(in.Pick(20)), int(in.Pick(20)));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, in.Pick(4) ? in.Byte() * 0x010101u : in.Raw<TColor>());
    return b;
}

void Transparency(TmzPNGImage& png, fuzz::ByteReader& in) {
    switch (in.Pick(4)) {
    case 0: png.SetTransparency(in.Raw<TColor>() & 0xFFFFFF, in.Bool()); break;
    case 1: {
        std::array<std::uint8_t, 256> alpha;
        // Most entries are opaque (255); the rest take a chosen byte.
        for (auto& a : alpha) a = in.Pick(3) ? 255 : in.Byte();
        png.SetTransparentArray(alpha);
        break;
    }
    case 2: {
        // An alpha channel, of the picture's size or not.
        TAlpha& a = png.Alpha();
        a.SetTransparencyType(TTransparencyType(in.Pick(6)));
        // The alpha size either matches the picture or is any size below 24 on each side, so
        // mismatched channels reach the writer.
        a.SetWidth(in.Bool() ? png.Width() : in.Pick(24));
        a.SetHeight(in.Bool() ? png.Height() : in.Pick(24));
        break;
    }
    default: break;
    }
}

void Settings(TmzPNGImage& png, fuzz::ByteReader& in) {
    // Pairs passed as colour format and bit depth.
    static constexpr std::uint8_t kFormats[][2] = {{2, 8}, {3, 1}, {3, 4}, {3, 8}, {0, 8}, {6, 8}, {3, 2}};
    static const char16_t* kKeys[] = {u"TITLE", u"AUTHOR", u"DESCRIPTION", u"COPYRIGHT", u"CREATION TIME",
                                      u"SOFTWARE", u"DISCLAIMER", u"WARNING", u"SOURCE", u"COMMENT",
                                      u"COLLECTION", u"title", u"NONE"};
    for (int i = 0, n = in.Pick(8); i < n; ++i) {
        // Each setting has its own try, so a refused one is skipped and later settings still
        // apply.
        try {
            switch (in.Pick(9)) {
            case 0: {
                auto& f = kFormats[in.Pick(std::size(kFormats))];
                png.SetColourFormat(f[0], f[1]);
                break;
            }
            case 1: png.SetGreyscale(in.Bool()); break;
            case 2: Transparency(png, in); break;
            case 3: png.SetXDPI(int(in.Int())); png.SetYDPI(int(in.Int())); break;
            case 4: png.SetXPixelsPerMetre(std::uint32_t(in.Int())); png.SetYPixelsPerMetre(std::uint32_t(in.Int())); break;
            case 5: png.SetHasBackground(in.Bool()); png.SetBackgroundColour(in.Raw<TColor>()); break;
            case 6: png.SetTextMetadata(kKeys[in.Pick(std::size(kKeys))], in.Text(40)); break;
            case 7: png.SetTextCreationTime(in.Real()); break;
            default: png.SetKeepXMP(in.Bool()); break;
            }
        } catch (const pv::Exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in(data, size);
    TmzPNGImage png;
    // The picture is assigned before any setting, so settings that read Width or Height see its
    // size.
    png.Assign(Picture(in));
    Settings(png, in);
    std::vector<std::uint8_t> file;
    try {
        png.SaveToStream(file);
    } catch (const pv::Exception&) {
        return 0;  // an empty picture is refused
    }
    // Any file the writer produced must decode whole, or Decode aborts.
    Decode(file);
    return 0;
}
