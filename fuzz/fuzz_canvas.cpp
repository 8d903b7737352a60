// Drawing operations on a small bitmap of any pixel format: pens, brushes,
// shapes with coordinates anywhere in the int range, and text in any size,
// angle and alignment.
#include <vector>

#include "fuzz/reader.h"
#include "platform/errors.h"
#include "platform/surface/surface.h"

namespace {

using namespace pv;

TColor Colour(fuzz::ByteReader& in) { return in.Raw<TColor>(); }

void SetPaint(TCanvas& c, fuzz::ByteReader& in) {
    c.Pen.Color = Colour(in);
    c.Pen.Width = in.Pick(4) ? int(in.Pick(12)) : int(in.Int());
    c.Pen.Style = TPenStyle(in.Pick(7));
    if (in.Bool()) c.Brush.SetColor(Colour(in));
    else c.Brush.SetStyle(TBrushStyle(in.Pick(2)));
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
}

void Draw(TCanvas& c, fuzz::ByteReader& in) {
    switch (in.Pick(12)) {
    case 0: SetPaint(c, in); break;
    case 1: SetFont(c, in); break;
    case 2: c.Rectangle(in.Coord(), in.Coord(), in.Coord(), in.Coord()); break;
    case 3: c.Ellipse(in.Coord(), in.Coord(), in.Coord(), in.Coord()); break;
    case 4:
        c.Pie(in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(), in.Coord(),
              in.Coord());
        break;
    case 5: {
        std::vector<TPoint> points(in.Pick(9));
        for (TPoint& p : points) p = {in.Coord(), in.Coord()};
        c.Polygon(points);
        break;
    }
    case 6: c.MoveTo(in.Coord(), in.Coord()); break;
    case 7: c.LineTo(in.Coord(), in.Coord()); break;
    case 8: c.TextOut(in.Coord(), in.Coord(), in.Text()); break;
    case 9: c.TextOutLines(in.Coord(), in.Coord(), in.Text()); break;
    case 10: c.SetPixel(in.Coord(), in.Coord(), Colour(in)); break;
    default: {
        std::u16string t = in.Text();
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
        bitmap.SetSize(in.Pick(4) ? int(in.Pick(65)) : int(in.Int()),
                       in.Pick(4) ? int(in.Pick(65)) : int(in.Int()));
    } catch (const pv::Exception&) {
        return 0;  // an impossible bitmap is refused: that is the expected answer
    }
    TCanvas& c = bitmap.Canvas();
    for (int i = 0; i < 40 && !in.Empty(); ++i) {
        try {
            Draw(c, in);
        } catch (const pv::Exception&) {
        }
    }
    EncodeBmp(bitmap);
    return 0;
}
