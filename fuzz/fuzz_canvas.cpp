// Drawing operations on a small bitmap of any pixel format, at any canvas scale:
// pens, brushes, shapes with coordinates anywhere in the int range, and text in
// every script in any size, angle and alignment; each also written as SVG by the
// vector side.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/reader.h"
#include "platform/errors.h"
#include "platform/surface/surface.h"
#include "platform/surface/svg.h"

namespace {

using namespace pv;

TColor Colour(fuzz::ByteReader& in) { return in.Raw<TColor>(); }

// PV_FUZZ_TRACE=1 prints the shape calls of a case as C++, for reproducers.
const bool kTrace = std::getenv("PV_FUZZ_TRACE") != nullptr;
template <class... A>
void Trace(const char* format, A... args) {
    if (kTrace) std::fprintf(stderr, format, args...);
}

// Small sides, or any up to 4096: larger ones only slow the search down.
int Side(fuzz::ByteReader& in) { return in.Pick(4) ? int(in.Pick(65)) : int(in.Int() % 4097); }

void SetPaint(TCanvas& c, fuzz::ByteReader& in) {
    c.Pen.Color = Colour(in);
    c.Pen.Width = in.Pick(4) ? int(in.Pick(12)) : int(in.Int());
    c.Pen.Style = TPenStyle(in.Pick(7));
    if (in.Bool()) c.Brush.SetColor(Colour(in));
    else c.Brush.SetStyle(TBrushStyle(in.Pick(2)));
    Trace("c.Pen = {0x%x, %d, TPenStyle(%d)}; // brush style %d\n", c.Pen.Color, c.Pen.Width,
          int(c.Pen.Style), int(c.Brush.Style()));
}

void SetFont(TCanvas& c, fuzz::ByteReader& in) {
    static const char16_t* kNames[] = {u"Arial", u"Times New Roman", u"Courier New", u"", u"NoSuchFont"};
    c.Font.Name = in.Pick(8) ? kNames[in.Pick(5)] : in.Text();
    c.Font.Size = in.Pick(4) ? int(in.Pick(40)) - 4 : int(in.Int());
    c.Font.Escapement = in.Pick(3) ? int(in.Pick(8)) * 450 : int(in.Int());
    c.Font.Bold = in.Bool();
    c.Font.Italic = in.Bool();
    c.Font.Underline = in.Bool();
    c.Font.StrikeOut = in.Bool();
    c.Font.Color = Colour(in);
    c.SetTextAlign({THAlign(in.Pick(3)), TVAlign(in.Pick(3))});
    Trace("c.Font.Size = %d; c.Font.Escapement = %d;\n", c.Font.Size, c.Font.Escapement);
}

// Text in every script: letters of the blocks below (which take fallback faces,
// shaping and right-to-left order), marks repeated up to 10,000 times,
// direction controls, characters beyond the basic plane, and the reader's own
// mix of ASCII and lone surrogates.
std::u16string ScriptText(fuzz::ByteReader& in) {
    static constexpr std::pair<char32_t, char32_t> kBlocks[] = {
        {0x4E00, 0x9FFF}, {0x3040, 0x30FF}, {0xAC00, 0xD7A3}, {0x0900, 0x097F}, {0x0E00, 0x0E7F},
        {0x0590, 0x05FF}, {0x0600, 0x06FF}, {0x0370, 0x03FF}, {0x0400, 0x04FF}, {0x0300, 0x036F},
        {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2066, 0x2069}, {0x1F300, 0x1F6FF}, {0xE0000, 0xE01EF},
    };
    std::u16string s;
    const unsigned pieces = in.Pick(12);
    for (unsigned i = 0; i < pieces; ++i) {
        if (in.Pick(4) == 0) {
            s += in.Text();
            continue;
        }
        const auto [first, last] = kBlocks[in.Pick(std::size(kBlocks))];
        const char32_t cp = first + static_cast<unsigned>(in.Int()) % (last - first + 1);
        const unsigned repeat = in.Pick(8) ? 1 : 1 + static_cast<unsigned>(in.Int()) % 10000;
        for (unsigned r = 0; r < repeat; ++r) {
            if (cp > 0xFFFF) {
                s += char16_t(0xD800 + ((cp - 0x10000) >> 10));
                s += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                s += char16_t(cp);
            }
        }
    }
    return s;
}

void Draw(TCanvas& c, fuzz::ByteReader& in) {
    switch (in.Pick(12)) {
    case 0: SetPaint(c, in); break;
    case 1: SetFont(c, in); break;
    case 2: {
        int x1 = in.Coord(), y1 = in.Coord(), x2 = in.Coord(), y2 = in.Coord();
        Trace("c.Rectangle(%d, %d, %d, %d);\n", x1, y1, x2, y2);
        c.Rectangle(x1, y1, x2, y2);
        break;
    }
    case 3: {
        int x1 = in.Coord(), y1 = in.Coord(), x2 = in.Coord(), y2 = in.Coord();
        Trace("c.Ellipse(%d, %d, %d, %d);\n", x1, y1, x2, y2);
        c.Ellipse(x1, y1, x2, y2);
        break;
    }
    case 4: {
        int v[8];
        for (int& x : v) x = in.Coord();
        Trace("c.Pie(%d, %d, %d, %d, %d, %d, %d, %d);\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        c.Pie(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        break;
    }
    case 5: {
        std::vector<TPoint> points(in.Pick(9));
        for (TPoint& p : points) p = {in.Coord(), in.Coord()};
        Trace("c.Polygon({");
        for (TPoint& p : points) Trace("{%d, %d}, ", p.x, p.y);
        Trace("});\n");
        c.Polygon(points);
        break;
    }
    case 6: {
        int x = in.Coord(), y = in.Coord();
        Trace("c.MoveTo(%d, %d);\n", x, y);
        c.MoveTo(x, y);
        break;
    }
    case 7: {
        int x = in.Coord(), y = in.Coord();
        Trace("c.LineTo(%d, %d);\n", x, y);
        c.LineTo(x, y);
        break;
    }
    case 8: c.TextOut(in.Coord(), in.Coord(), in.Bool() ? ScriptText(in) : in.Text()); break;
    case 9: c.TextOutLines(in.Coord(), in.Coord(), in.Bool() ? ScriptText(in) : in.Text()); break;
    case 10: c.SetPixel(in.Coord(), in.Coord(), Colour(in)); break;
    default: {
        std::u16string t = in.Bool() ? ScriptText(in) : in.Text();
        c.TextExtent(t);
        c.TextBlockExtent(t);
        c.TextMetrics();
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in(data, size);
    TBitmap bitmap;
    try {
        bitmap.SetPixelFormat(TPixelFormat(in.Pick(4)));
        if (in.Bool()) {
            std::vector<TColor> palette(in.Pick(257));
            for (TColor& c : palette) c = Colour(in);
            bitmap.SetPalette(std::move(palette));
        }
        bitmap.SetSize(Side(in), Side(in));
        Trace("bitmap: format %d, %zu colours, %d x %d\n", int(bitmap.PixelFormat()),
              bitmap.Palette().size(), bitmap.Width(), bitmap.Height());
    } catch (const pv::Exception&) {
        return 0;  // an impossible bitmap is refused: that is the expected answer
    }
    TCanvas& c = bitmap.Canvas();
    TSvgPainter painter(RGB(255, 255, 255));
    c.SetVectorSide(&painter, true);
    // Half the cases draw magnified: a plain scale, or any double the reader makes.
    if (in.Bool()) c.SetScale(in.Bool() ? 1 + in.Pick(31) / 10.0 : in.Real());
    Trace("c.SetScale(%g);\n", c.Scale());
    for (int i = 0; i < 40 && !in.Empty(); ++i) {
        try {
            Draw(c, in);
        } catch (const pv::Exception&) {
        }
    }
    EncodeBmp(bitmap);
    painter.Body();
    return 0;
}
