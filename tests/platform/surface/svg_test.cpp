// The vector side: what the canvas hands it, and the SVG painter's elements,
// whose geometry is checked against the raster by sampling pixel centres.
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <sstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/surface/svg.h"
#include "platform/text/utf.h"
#include "surface_test_util.h"

namespace pv {
namespace {

using namespace pv::testing;

// ---- The canvas and its vector side

// Writes down each primitive it gets, with the pen colour and font size it came with.
class TRecorder final : public TVectorSide {
public:
    void Rectangle(const TCanvas& c, int x1, int y1, int x2, int y2) override {
        Note(c, "rect", {x1, y1, x2, y2});
    }
    // The recorded numbers are the box followed by the x and y of each ray point in order, so a
    // two-ray Pie gives eight numbers and the three-ray WidePie in DrawSample gives ten.
    void Pie(const TCanvas& c, int x1, int y1, int x2, int y2, std::span<const TPoint> rays) override {
        std::vector<int> v{x1, y1, x2, y2};
        for (TPoint p : rays) v.insert(v.end(), {p.x, p.y});
        Note(c, "pie", v);
    }
    void Polygon(const TCanvas& c, std::span<const TPoint> points) override {
        std::vector<int> v;
        for (TPoint p : points) v.insert(v.end(), {p.x, p.y});
        Note(c, "polygon", v);
    }
    void Line(const TCanvas& c, TPoint from, TPoint to) override { Note(c, "line", {from.x, from.y, to.x, to.y}); }
    void Text(const TCanvas& c, const TPlacedText& t) override {
        // The numbers are the reference point, then the cell's left, top, width and height; the
        // expectations show left and top as offsets from the reference point, so right-aligned
        // text has a left of minus its width.
        Note(c, "text " + ToUtf8(t.text), {t.reference.x, t.reference.y, t.left, t.top, t.width, t.height});
    }
    void Pixel(const TCanvas& c, int x, int y, TColor colour) override { Note(c, "pixel", {x, y, int(colour)}); }

    std::vector<std::string> calls;

private:
    // The pen colour and font size are read when the call arrives, so each line shows the state
    // that primitive was drawn with; for example, the lines drawn after the pen turns blue still
    // report font 8 because the size changes only before the text.
    void Note(const TCanvas& c, const std::string& what, const std::vector<int>& values) {
        std::string s = what;
        for (int v : values) s += " " + std::to_string(v);
        calls.push_back(s + " pen " + std::to_string(c.Pen.Color) + " font " + std::to_string(c.Font.Size));
    }
};

// A little of everything, in canvas units.
void DrawSample(TCanvas& c) {
    // The order matters to the expectations: the first five shapes use the red pen and the default
    // font size, the lines use blue, and only the text and the final pixel see font size 10.
    c.Pen.Color = kRed;
    c.Rectangle(2, 3, 12, 9);
    // An ellipse reaches the vector side as a pie whose two rays are the same point, as the
    // expected list shows.
    c.Ellipse(20, 5, 30, 15);
    c.Pie(20, 5, 30, 15, 30, 10, 25, 5);
    c.WidePie(40, 5, 60, 25, {60, 15}, {45, 25}, {60, 14});
    const TPoint triangle[] = {{5, 30}, {15, 30}, {10, 38}};
    c.Polygon(triangle);
    c.Pen.Color = kBlue;
    c.MoveTo(1, 40);
    c.LineTo(30, 40);
    c.LineTo(30, 45);
    c.Font.Size = 10;
    // Right and baseline alignment put the cell to the left of the reference point by its width
    // and above it by the ascent.
    c.SetTextAlign({THAlign::Right, TVAlign::Baseline});
    c.TextOut(70, 40, u"Hg");
    // The CR LF pair splits this into two texts at the same reference point; the second one's top
    // offset is one cell height lower.
    c.TextOutLines(5, 50, u"one\r\ntwo");
    c.SetPixel(79, 59, kYellow);
}

TEST(VectorSide, GetsEveryPrimitiveInCanvasUnitsWithItsPen) {
    TBitmap bitmap;
    MakeBlank(bitmap, 80, 60);
    TRecorder recorder;
    // Passing false keeps the raster untouched, which is why the ink box checked below is empty.
    bitmap.Canvas().SetVectorSide(&recorder, false);
    DrawSample(bitmap.Canvas());
    const TSize hg = bitmap.Canvas().TextExtent(u"Hg");
    const int ascent = bitmap.Canvas().TextMetrics().Ascent, height = bitmap.Canvas().TextMetrics().Height;
    // The red suffix includes the default font size 8, while the blue one leaves the size off
    // because it changes from 8 to 10 partway through.
    const std::string red = " pen " + std::to_string(kRed) + " font 8", blue = " pen " + std::to_string(kBlue);
    const std::vector<std::string> expected = {
        "rect 2 3 12 9" + red,
        "pie 20 5 30 15 30 5 30 5" + red,  // an ellipse: a wedge from a point round to itself
        "pie 20 5 30 15 30 10 25 5" + red,
        "pie 40 5 60 25 60 15 45 25 60 14" + red,
        "polygon 5 30 15 30 10 38" + red,
        "line 1 40 30 40" + blue + " font 8",
        "line 30 40 30 45" + blue + " font 8",
        "text Hg 70 40 " + std::to_string(-hg.cx) + " " + std::to_string(-ascent) + " " + std::to_string(hg.cx) +
            " " + std::to_string(height) + blue + " font 10",
        "text one 5 50 " + std::to_string(-bitmap.Canvas().TextWidth(u"one")) + " " + std::to_string(-ascent) + " " +
            std::to_string(bitmap.Canvas().TextWidth(u"one")) + " " + std::to_string(height) + blue + " font 10",
        "text two 5 50 " + std::to_string(-bitmap.Canvas().TextWidth(u"two")) + " " +
            std::to_string(height - ascent) + " " + std::to_string(bitmap.Canvas().TextWidth(u"two")) + " " +
            std::to_string(height) + blue + " font 10",
        "pixel 79 59 " + std::to_string(kYellow) + blue + " font 10",
    };
    EXPECT_EQ(recorder.calls, expected);
    // An empty ink box comes back inverted: left and top at the picture's size, right and bottom
    // at zero.
    EXPECT_EQ(InkBounds(bitmap), (TBounds{80, 60, 0, 0})) << "no pixel painted";
    // Even with the raster left untouched, the pen position still follows the last LineTo.
    EXPECT_EQ(bitmap.Canvas().PenPos(), (TPoint{30, 45}));
}

TEST(VectorSide, RasterIsUnchangedWhenPaintedToo) {
    TBitmap plain, both;
    MakeBlank(plain, 80, 60);
    MakeBlank(both, 80, 60);
    TRecorder recorder;
    // Passing true sends every primitive to the recorder and still paints the raster.
    both.Canvas().SetVectorSide(&recorder, true);
    DrawSample(plain.Canvas());
    DrawSample(both.Canvas());
    // This guard makes sure the raster really was painted, so a zero difference count below means
    // something.
    ASSERT_GT(CountColour(plain, kRed), 50);
    int differences = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) differences += plain.Pixel(x, y) != both.Pixel(x, y);
    EXPECT_EQ(differences, 0);
    // Eleven is the number of primitives in DrawSample, the same as the expected list in the test
    // above.
    EXPECT_EQ(recorder.calls.size(), 11u);
}

TEST(VectorSide, ABitmapWithoutPixelsTakesAnySizeAndHandsOverTheSameDrawing) {
    TBitmap pixels;
    MakeBlank(pixels, 80, 60);
    TRecorder painted;
    pixels.Canvas().SetVectorSide(&painted, false);
    DrawSample(pixels.Canvas());

    // Far beyond what a bitmap's pixels may take.
    TBitmap none(TRaster::Absent);
    none.SetPixelFormat(TPixelFormat::pf4bit);
    none.SetPalette({kWhite, kBlack, RGB(200, 0, 0)});
    none.SetSize(65535, 65535);
    TRecorder recorder;
    // With the default second argument and no pixels, the canvas only paints to the vector side,
    // as PaintsRaster confirms.
    none.Canvas().SetVectorSide(&recorder);
    EXPECT_FALSE(none.Canvas().PaintsRaster());
    DrawSample(none.Canvas());
    // Setting a pixel on the bitmap itself rather than through its canvas adds no call, since the
    // two recordings must still match.
    none.SetPixel(79, 59, kRed);
    EXPECT_EQ(recorder.calls, painted.calls) << "the same primitives, text measured alike";
    // Colours still snap to the palette when there are no pixels: RGB(210, 10, 5) becomes the
    // palette's RGB(200, 0, 0).
    EXPECT_EQ(none.Canvas().DrawnColour(RGB(210, 10, 5)), RGB(200, 0, 0));
    EXPECT_EQ(none.Canvas().TextExtent(u"Hg"), pixels.Canvas().TextExtent(u"Hg"));

    // A copy of a pixel-less bitmap must keep the size and still have no pixels; the loop checks
    // both objects.
    const TBitmap copy(none);
    for (const TBitmap* b : std::initializer_list<const TBitmap*>{&none, &copy}) {
        EXPECT_FALSE(b->HasPixels());
        EXPECT_EQ(b->Width(), 65535);
        EXPECT_EQ(b->Height(), 65535);
        EXPECT_EQ(b->ScanLine(0), nullptr);
        // Reading a pixel from a bitmap without pixels gives 0xFFFFFFFF rather than any palette
        // colour.
        EXPECT_EQ(b->Pixel(79, 59), 0xFFFFFFFFu) << "no colour";
    }
}

TEST(VectorSide, ColoursAreTheRastersPaletteColours) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf4bit);
    bitmap.SetPalette({kWhite, kBlack, RGB(200, 0, 0)});
    // In a 4-bit picture the drawn colour is a palette entry; both an off-palette red and the
    // exact entry give RGB(200, 0, 0).
    EXPECT_EQ(bitmap.Canvas().DrawnColour(RGB(210, 10, 5)), RGB(200, 0, 0));
    EXPECT_EQ(bitmap.Canvas().DrawnColour(RGB(200, 0, 0)), RGB(200, 0, 0));
    TBitmap full;
    // A full-colour bitmap keeps the colour but drops the top 0xFF000000 byte.
    EXPECT_EQ(full.Canvas().DrawnColour(RGB(210, 10, 5) | 0xFF000000u), RGB(210, 10, 5));
}

// ---- Markup

TEST(SvgMarkup, EscapesMarkupAndReplacesWhatXmlForbids) {
    // Each case holds an input and the expected result once as element text and once as an
    // attribute value.
    struct Case {
        std::u16string in;
        std::u16string text, attribute;
    };
    // One character outside the Basic Multilingual Plane, stored as a valid surrogate pair, which
    // must pass through unchanged.
    const std::u16string pair = u"\U0001F600";
    // Text escapes only <, >, & and CR, while attributes also escape double quotes, tab and LF.
    // Control characters other than tab, LF and CR become U+FFFD, but 0x7F stays. Lone surrogates,
    // U+FFFE, U+FFFF and NUL also become U+FFFD.
    const Case cases[] = {
        {u"a<b>&\"c\"'", u"a&lt;b&gt;&amp;\"c\"'", u"a&lt;b&gt;&amp;&quot;c&quot;'"},
        {u"t\tn\nr\r", u"t\tn\nr&#13;", u"t&#9;n&#10;r&#13;"},
        {u"\u0001\u001F\u007F", u"\uFFFD\uFFFD\u007F", u"\uFFFD\uFFFD\u007F"},
        {std::u16string(u"x") + char16_t(0xD800) + u"y" + char16_t(0xDC00), u"x\uFFFDy\uFFFD", u"x\uFFFDy\uFFFD"},
        {pair + char16_t(0xFFFE) + char16_t(0xFFFF), pair + u"\uFFFD\uFFFD", pair + u"\uFFFD\uFFFD"},
        {std::u16string(1, u'\0'), u"\uFFFD", u"\uFFFD"},
    };
    for (const Case& c : cases) {
        std::u16string text, attribute;
        // Both appenders start from empty strings here, so the results are exactly what they
        // appended.
        AppendXmlText(text, c.in);
        AppendXmlAttribute(attribute, c.in);
        EXPECT_EQ(text, c.text) << ToUtf8(c.in);
        EXPECT_EQ(attribute, c.attribute) << ToUtf8(c.in);
    }
}

TEST(SvgMarkup, NumbersAndColours) {
    struct Case {
        double value;
        const char16_t* text;
    };
    // Below 10^5 the digits are written directly, beyond by to_chars: the same shortest text.
    for (const Case& c : {Case{10.5, u"10.5"}, Case{-3, u"-3"}, Case{1.0 / 3, u"0.333"}, Case{-0.0001, u"0"},
                          Case{0.0005, u"0.001"}, Case{-0.0005, u"-0.001"}, Case{12.3401, u"12.34"},
                          Case{-40.07, u"-40.07"}, Case{99999.999, u"99999.999"}, Case{99999.9996, u"1e+05"},
                          Case{1000000, u"1e+06"}, Case{1073741824.5, u"1073741824.5"}}) {
        std::u16string out;
        AppendSvgNumber(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
    }
    std::u16string colour;
    // The alpha byte is dropped and each channel becomes two lowercase hex digits.
    AppendSvgColour(colour, RGB(0x12, 0xAB, 0xF0) | 0xFF000000u);
    EXPECT_EQ(colour, u"#12abf0");
}

// A tag longer than the element's buffer, in every kind of attribute, comes out
// whole and in order. (Names are literals of at most 32 characters: a longer one
// does not compile.)
TEST(SvgMarkup, LongTagsComeOutWhole) {
    const std::string word(300, 'w');
    std::vector<double> values;
    std::string numbers;
    // The expected numbers text is "0.25 1.25 … 199.25", joined by single spaces.
    for (int i = 0; i < 200; ++i) {
        values.push_back(i + 0.25);
        numbers += (i ? " " : "") + std::to_string(i) + ".25";
    }
    const std::u16string text(300, u'<');
    std::string escaped;
    for (int i = 0; i < 300; ++i) escaped += "&lt;";
    std::u16string out = u"before";
    // A name of exactly 32 characters, the longest allowed, used both as the tag and as several
    // attribute names.
    const char longest[] = "name-of-thirty-two-characters-xy";
    // Ascii writes the value as given, Numbers joins values with spaces, Number puts its suffix
    // straight after the digits, Text escapes, Colour writes hex, and Close ends with "/>" and a
    // newline. Everything is appended after the existing "before".
    TSvgElement(out, longest)
        .Ascii(longest, word)
        .Numbers("n", values)
        .Number(longest, -12345.5, longest)
        .Text("t", text)
        .Colour(longest, kRed)
        .Close();
    const std::string name = longest;
    EXPECT_EQ(ToUtf8(out), "before<" + name + " " + name + "=\"" + word + "\" n=\"" + numbers + "\" " + name +
                               "=\"-12345.5" + name + "\" t=\"" + escaped + "\" " + name + "=\"#ff0000\"/>\n");
}

// ---- The painter's elements

struct TElement {
    // A parsed element; the attribute values and content stay escaped, so "&" appears as "&amp;".
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string content;
    // at() throws when the attribute is absent, so a missing attribute fails the test loudly
    // rather than reading as zero.
    double Number(const std::string& a) const { return std::stod(attributes.at(a)); }
    bool Has(const std::string& a) const { return attributes.count(a) > 0; }
};

std::vector<TElement> Parse(const std::u16string& body) {
    const std::string text = ToUtf8(body);
    std::vector<TElement> elements;
    // This only matches elements whose attributes each follow a single space and use double
    // quotes, and which are either self-closing or hold plain text with no nested tags. Anything
    // else is skipped. Group 4, the content, is empty for self-closing elements.
    const std::regex element(R"re(<(\w+)((?: [\w:-]+="[^"]*")*)(/>|>([^<]*)</\w+>))re");
    const std::regex attribute(R"re(([\w:-]+)="([^"]*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator(); ++it) {
        TElement e{(*it)[1], {}, (*it)[4]};
        const std::string list = (*it)[2];
        for (auto a = std::sregex_iterator(list.begin(), list.end(), attribute); a != std::sregex_iterator(); ++a)
            e.attributes[(*a)[1]] = (*a)[2];
        elements.push_back(e);
    }
    return elements;
}

std::vector<double> NumberList(const std::string& s) {
    std::vector<double> values;
    std::istringstream in(s);
    // Reading stops at the first token that is not a number.
    for (double v; in >> v;) values.push_back(v);
    return values;
}

TColor ColourOf(const std::string& hex) {
    // Expects "#rrggbb": the leading # is skipped and the remaining six hex digits are split into
    // red, green and blue.
    const unsigned v = std::stoul(hex.substr(1), nullptr, 16);
    return RGB(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF));
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by, double* along) {
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    // t is the projection of the point onto the line through a and b: 0 at a, 1 at b, and outside
    // that range beyond the ends. For example, the point (5, 1) against (0, 0) to (10, 0) gives t
    // = 0.5.
    const double t = ((px - ax) * dx + (py - ay) * dy) / length2;
    *along = t;
    const double ct = std::clamp(t, 0.0, 1.0);
    // The distance is to the nearest point of the segment itself, since t is clamped; for the
    // example above it is 1.
    return std::hypot(px - ax - ct * dx, py - ay - ct * dy);
}

// Which colour, if any, an element gives the point (x, y): rectangles, ellipses
// and polylines, filled and stroked as SVG fills and strokes them.
std::optional<TColor> Sample(const TElement& e, double x, double y) {
    // Without a stroke attribute the width is zero, so only the fill can paint.
    const double w = e.Has("stroke") ? e.Number("stroke-width") : 0;
    const auto paint = [&](bool inFill, bool inOuter, bool inInner) -> std::optional<TColor> {
        // The stroke covers the ring between the shape grown and shrunk by half the stroke width,
        // and it wins over the fill there.
        if (w > 0 && inOuter && !inInner) return ColourOf(e.attributes.at("stroke"));
        if (inFill && e.attributes.at("fill") != "none") return ColourOf(e.attributes.at("fill"));
        return std::nullopt;
    };
    if (e.name == "rect") {
        const double l = e.Number("x"), t = e.Number("y"), r = l + e.Number("width"), b = t + e.Number("height");
        // The inequalities are strict, so a point on an edge is outside. For a rect with x = 10,
        // width 10 and stroke width 1, the pixel centre 10.5 is inside the outer box (9.5 to 20.5)
        // but not inside the inner box (10.5 to 19.5), so it gets the stroke.
        const auto inside = [&](double grow) { return x > l - grow && x < r + grow && y > t - grow && y < b + grow; };
        return paint(inside(0), inside(w / 2), inside(-w / 2));
    }
    if (e.name == "ellipse") {
        const double cx = e.Number("cx"), cy = e.Number("cy"), rx = e.Number("rx"), ry = e.Number("ry");
        const auto inside = [&](double grow) {
            // The radius checks make the inner ellipse empty once shrinking by half the stroke
            // width reaches zero, so a thin ellipse becomes stroke all the way through.
            return std::hypot((x - cx) / (rx + grow), (y - cy) / (ry + grow)) < 1 && rx + grow > 0 && ry + grow > 0;
        };
        return paint(inside(0), inside(w / 2), inside(-w / 2));
    }
    if (e.name == "polyline") {
        const std::vector<double> p = NumberList(e.attributes.at("points"));
        // A polyline has stroke only and no fill. With any stroke-linecap the clamped distance
        // gives round ends; without one, a point must also project inside the segment, which gives
        // butt ends.
        const bool round = e.Has("stroke-linecap");
        // Each pass takes the segment from the point at index i to the next point, stepping one
        // point at a time.
        for (std::size_t i = 0; i + 3 < p.size(); i += 2) {
            double along = 0;
            const double d = SegmentDistance(x, y, p[i], p[i + 1], p[i + 2], p[i + 3], &along);
            if (d < w / 2 && (round || (along >= 0 && along <= 1))) return ColourOf(e.attributes.at("stroke"));
        }
    }
    return std::nullopt;
}

// The painter's elements sampled at every pixel centre, against the raster.
int Mismatches(const std::function<void(TCanvas&)>& draw, int width = 40, int height = 30) {
    TBitmap raster, vector;
    MakeBlank(raster, width, height);
    MakeBlank(vector, width, height);
    draw(raster.Canvas());
    TSvgPainter painter;
    vector.Canvas().SetVectorSide(&painter, false);
    draw(vector.Canvas());
    const std::vector<TElement> elements = Parse(painter.Body());
    int mismatches = 0;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            TColor colour = kWhite;
            for (const TElement& e : elements)
                if (const auto c = Sample(e, px + 0.5, py + 0.5)) colour = *c;
            mismatches += colour != raster.Pixel(px, py);
        }
    return mismatches;
}

TEST(SvgPainter, RectanglesCoverTheRastersPixels) {
    struct Case {
        TPen pen;
        TBrushStyle brush;
        int x1, y1, x2, y2;
    };
    // The cases cover reversed corners, a clear brush, an inside-frame pen with an odd width, a
    // clear pen, a pen wider than the box, and a one-pixel box.
    const Case cases[] = {
        {{kRed, 1, TPenStyle::psSolid}, TBrushStyle::bsSolid, 10, 10, 20, 20},
        {{kRed, 2, TPenStyle::psSolid}, TBrushStyle::bsSolid, 20, 20, 10, 10},
        {{kRed, 3, TPenStyle::psSolid}, TBrushStyle::bsClear, 10, 10, 20, 20},
        {{kRed, 4, TPenStyle::psInsideFrame}, TBrushStyle::bsSolid, 10, 10, 21, 19},
        {{kRed, 1, TPenStyle::psClear}, TBrushStyle::bsSolid, 3, 4, 30, 6},
        {{kRed, 5, TPenStyle::psSolid}, TBrushStyle::bsSolid, 10, 10, 14, 13},  // all outline
        {{kRed, 1, TPenStyle::psSolid}, TBrushStyle::bsSolid, 5, 5, 6, 6},
    };
    for (const Case& c : cases) {
        const int wrong = Mismatches([&](TCanvas& canvas) {
            canvas.Pen = c.pen;
            canvas.Brush.SetColor(kBlue);
            canvas.Brush.SetStyle(c.brush);
            canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
        });
        EXPECT_EQ(wrong, 0) << "pen " << c.pen.Width << " style " << int(c.pen.Style) << " box " << c.x1 << ","
                            << c.y1 << "-" << c.x2 << "," << c.y2;
    }
}

TEST(SvgPainter, StraightLinesCoverTheRastersPixelsAsOnePolyline) {
    for (int width : {1, 2, 3, 4}) {
        const auto draw = [&](TCanvas& canvas) {
            canvas.Pen = {kRed, width, TPenStyle::psSolid};
            canvas.MoveTo(5, 5);
            canvas.LineTo(30, 5);
            canvas.LineTo(30, 20);
            canvas.LineTo(8, 20);
            // A zero-length segment must not start a new element; the assertion below expects
            // exactly one polyline.
            canvas.LineTo(8, 20);  // nothing to draw: the polyline goes on
            canvas.LineTo(8, 12);
        };
        EXPECT_EQ(Mismatches(draw), 0) << "width " << width;
        TBitmap bitmap;
        TSvgPainter painter;
        bitmap.Canvas().SetVectorSide(&painter, false);
        draw(bitmap.Canvas());
        const std::vector<TElement> elements = Parse(painter.Body());
        ASSERT_EQ(elements.size(), 1u) << "width " << width;
        EXPECT_EQ(elements[0].name, "polyline");
    }
}

TEST(SvgPainter, PolylineBreaksWhereThePenOrThePathChanges) {
    TBitmap bitmap;
    TSvgPainter painter;
    TCanvas& canvas = bitmap.Canvas();
    canvas.SetVectorSide(&painter, false);
    canvas.MoveTo(0, 0);
    canvas.LineTo(10, 0);
    canvas.Pen.Color = kRed;
    canvas.LineTo(10, 10);  // another colour
    canvas.MoveTo(20, 20);
    canvas.LineTo(30, 20);  // another start
    canvas.Pen.Width = 2;
    canvas.LineTo(30, 30);  // another width
    const std::vector<TElement> elements = Parse(painter.Body());
    // Each change of colour, starting point or width starts a new polyline, giving four.
    ASSERT_EQ(elements.size(), 4u);
    // A thin line from pixel (0, 0) to pixel (10, 0) leaves out its end pixel.
    EXPECT_EQ(elements[0].attributes.at("points"), "0 0.5 10 0.5");
    // The two-pixel line gets a round cap.
    EXPECT_EQ(elements[3].attributes.at("stroke-linecap"), "round");
}

TEST(SvgPainter, EllipsesCoverNearlyTheRastersPixels) {
    struct Case {
        int width;
        TPenStyle style;
        int x1, y1, x2, y2;
    };
    for (const Case& c : {Case{1, TPenStyle::psSolid, 4, 4, 36, 26}, Case{3, TPenStyle::psDash, 4, 4, 35, 25},
                          Case{2, TPenStyle::psInsideFrame, 10, 2, 20, 28}, Case{1, TPenStyle::psClear, 4, 4, 37, 27}}) {
        const int wrong = Mismatches([&](TCanvas& canvas) {
            canvas.Pen = {kRed, c.width, c.style};
            canvas.Brush.SetColor(kBlue);
            canvas.Ellipse(c.x1, c.y1, c.x2, c.y2);
        });
        // Only where the curve passes near a pixel centre may the two differ.
        EXPECT_LE(wrong, 2 * (c.x2 - c.x1 + c.y2 - c.y1) / 5) << "pen " << c.width;
    }
}

TEST(SvgPainter, PiesAreWedgesCounterClockwise) {
    struct Case {
        const char* what;
        std::vector<TPoint> rays;
        std::regex shape;
    };
    // Box 0..21: centre (10.5, 10.5), the middle of pixel (10, 10); with a 1-pixel
    // pen the outline's middle has radius 10.
    const Case cases[] = {
        {"quarter, right to top", {{21, 10}, {10, 0}}, std::regex("M10.5 10.5L20.5 10.5A10 10 0 0 0 10.5 0.5Z")},
        {"three quarters, top to right", {{10, 0}, {21, 10}},
         std::regex("M10.5 10.5L10.5 0.5A10 10 0 1 0 20.5 10.5Z")},
        {"through a middle point", {{21, 10}, {10, 21}, {21, 9}},
         std::regex("M10.5 10.5L20.5 10.5A10 10 0 1 0 10.5 20.5A10 10 0 0 0 [^A]*Z")},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        TSvgPainter painter;
        bitmap.Canvas().SetVectorSide(&painter, false);
        if (c.rays.size() == 2)
            bitmap.Canvas().Pie(0, 0, 21, 21, c.rays[0].x, c.rays[0].y, c.rays[1].x, c.rays[1].y);
        else
            bitmap.Canvas().WidePie(0, 0, 21, 21, c.rays[0], c.rays[1], c.rays[2]);
        const std::vector<TElement> elements = Parse(painter.Body());
        ASSERT_EQ(elements.size(), 1u) << c.what;
        EXPECT_TRUE(std::regex_match(elements[0].attributes.at("d"), c.shape))
            << c.what << ": " << elements[0].attributes.at("d");
    }
    TBitmap bitmap;
    TSvgPainter painter;
    bitmap.Canvas().SetVectorSide(&painter, false);
    // The body must stay empty: no element at all, not even an empty path.
    bitmap.Canvas().Pie(0, 0, 21, 21, 21, 10, 31, 10);  // two points on one ray: nothing
    EXPECT_TRUE(painter.Body().empty()) << ToUtf8(painter.Body());
}

TEST(SvgPainter, PatternsAsDashArraysWithTheBrushInTheGaps) {
    struct Case {
        TPenStyle style;
        TBrushStyle brush;
        const char* dashes;
        std::size_t elements;
    };
    // With a solid brush the gaps come first as a separate brush-coloured element and the dashes
    // after it, giving two elements; with a clear brush only the dashes are written.
    for (const Case& c : {Case{TPenStyle::psDot, TBrushStyle::bsSolid, "1 1", 2},
                          Case{TPenStyle::psDash, TBrushStyle::bsClear, "18 6", 1},
                          Case{TPenStyle::psDashDot, TBrushStyle::bsSolid, "9 6 3 6", 2},
                          Case{TPenStyle::psDashDotDot, TBrushStyle::bsClear, "9 3 3 3 3 3", 1}}) {
        TBitmap bitmap;
        TSvgPainter painter;
        TCanvas& canvas = bitmap.Canvas();
        canvas.SetVectorSide(&painter, false);
        canvas.Pen = {kRed, 1, c.style};
        canvas.Brush.SetColor(kBlue);
        canvas.Brush.SetStyle(c.brush);
        canvas.MoveTo(2, 3);
        // The slant from (2, 3) to (22, 13) is about 22.4 long, but pathLength is 20, the larger
        // of its x and y steps, so the dash lengths count pixels stepped.
        canvas.LineTo(22, 13);  // 20 steps along a longer slant
        const std::vector<TElement> elements = Parse(painter.Body());
        ASSERT_EQ(elements.size(), c.elements) << c.dashes;
        const TElement& dashes = elements.back();
        EXPECT_EQ(dashes.attributes.at("stroke-dasharray"), c.dashes);
        EXPECT_EQ(dashes.attributes.at("stroke"), "#ff0000");
        EXPECT_EQ(dashes.attributes.at("pathLength"), "20") << "the pattern counts pixel steps";
        if (c.elements == 2) {
            EXPECT_EQ(elements[0].attributes.at("stroke"), "#0000ff") << "gaps";
        }
    }
}

TEST(SvgPainter, TextSitsOnTheRastersBaselineAndLeftEdge) {
    TBitmap bitmap;
    TSvgPainter painter;
    TCanvas& canvas = bitmap.Canvas();
    canvas.SetVectorSide(&painter, false);
    canvas.Font.Name = u"Arial";
    canvas.Font.Size = 12;
    canvas.Font.Bold = true;
    canvas.Font.Underline = true;
    canvas.Font.Color = kRed;
    canvas.Brush.SetColor(kYellow);
    // Centre and top alignment: the cell's left is 100 - cx / 2 with integer division, and the
    // text is anchored at the cell's exact middle.
    canvas.SetTextAlign({THAlign::Centre, TVAlign::Top});
    canvas.TextOut(100, 50, u"A & B");
    const TSize size = canvas.TextExtent(u"A & B");
    const int ascent = canvas.TextMetrics().Ascent;
    const std::vector<TElement> elements = Parse(painter.Body());
    ASSERT_EQ(elements.size(), 2u);
    const TElement& cell = elements[0];
    const TElement& text = elements[1];
    EXPECT_EQ(cell.name, "rect");
    // For example, with cx 41 the cell starts at 80 and the text x is 80 + 20.5 = 100.5.
    EXPECT_EQ(cell.Number("x"), 100 - size.cx / 2);
    EXPECT_EQ(cell.Number("width"), size.cx);
    EXPECT_EQ(cell.Number("height"), size.cy);
    EXPECT_EQ(cell.attributes.at("fill"), "#ffff00");
    EXPECT_EQ(text.name, "text");
    EXPECT_EQ(text.content, "A &amp; B");
    EXPECT_EQ(text.Number("x"), 100 - size.cx / 2 + size.cx / 2.0);
    EXPECT_EQ(text.attributes.at("text-anchor"), "middle");
    // The SVG y is the baseline, one ascent below the cell's top.
    EXPECT_EQ(text.Number("y"), 50 + ascent);
    EXPECT_EQ(text.Number("textLength"), size.cx);
    // A 12-point font is written as 16px, which is 12 × 96 / 72.
    EXPECT_EQ(text.attributes.at("font-size"), "16px");
    EXPECT_EQ(text.attributes.at("font-family"), "'Arial', 'Liberation Sans', sans-serif");
    EXPECT_EQ(text.attributes.at("font-weight"), "bold");
    EXPECT_EQ(text.attributes.at("text-decoration"), "underline");
    EXPECT_EQ(text.attributes.at("fill"), "#ff0000");
    EXPECT_EQ(text.attributes.at("xml:space"), "preserve");
    EXPECT_FALSE(text.Has("transform"));
}

}  // namespace
}  // namespace pv

namespace pv {
namespace {

TEST(SvgPainter, EachTextNamesItsOwnFonts) {
    TBitmap bitmap;
    TSvgPainter painter;
    TCanvas& canvas = bitmap.Canvas();
    canvas.SetVectorSide(&painter, false);
    struct Case {
        const char16_t* font;
        const char* families;
    };
    // Repeated and returning font names must still give each text its own family list.
    const Case cases[] = {
        {u"Arial", "'Arial', 'Liberation Sans', sans-serif"},
        {u"Courier New", "'Courier New', 'Liberation Mono', monospace"},
        {u"Courier New", "'Courier New', 'Liberation Mono', monospace"},
        {u"Times New Roman", "'Times New Roman', 'Liberation Serif', serif"},
        {u"Arial", "'Arial', 'Liberation Sans', sans-serif"},
    };
    for (const Case& c : cases) {
        canvas.Font.Name = c.font;
        canvas.TextOut(5, 5, u"x");
    }
    std::vector<std::string> families;
    for (const TElement& e : Parse(painter.Body()))
        if (e.name == "text") families.push_back(e.attributes.at("font-family"));
    ASSERT_EQ(families.size(), std::size(cases));
    for (std::size_t i = 0; i < families.size(); ++i) EXPECT_EQ(families[i], cases[i].families) << i;
}

TEST(SvgPainter, TextTurnsByAnyEscapement) {
    struct Case {
        int escapement;
        const char* transform;
    };
    // Escapement is in tenths of a degree and SVG turns the other way, so 900 becomes rotate(-90)
    // about the reference point and a full turn of 3600 gives no transform. INT_MIN comes out as
    // 214748364.8 degrees with no overflow and no reduction modulo 360.
    for (const Case& c : {Case{900, "rotate(-90 7 9)"}, Case{-450, "rotate(45 7 9)"}, Case{3600, "<none>"},
                          Case{INT_MIN, "rotate(214748364.8 7 9)"}}) {
        TBitmap bitmap;
        TSvgPainter painter;
        bitmap.Canvas().SetVectorSide(&painter, false);
        bitmap.Canvas().Font.Escapement = c.escapement;
        // A clear brush leaves out the cell's rect, so the text is the only element.
        bitmap.Canvas().Brush.SetStyle(TBrushStyle::bsClear);
        bitmap.Canvas().TextOut(7, 9, u"x");
        const std::vector<TElement> elements = Parse(painter.Body());
        ASSERT_EQ(elements.size(), 1u) << c.escapement;
        const auto found = elements[0].attributes.find("transform");
        EXPECT_EQ(found == elements[0].attributes.end() ? "<none>" : found->second, c.transform) << c.escapement;
    }
}

TEST(SvgPainter, TheTransparentColourIsNotPainted) {
    TBitmap bitmap;
    // The painter is given a transparent colour; anything drawn in exactly that colour is left
    // unpainted.
    TSvgPainter painter(RGB(240, 240, 240));
    TCanvas& canvas = bitmap.Canvas();
    canvas.SetVectorSide(&painter, false);
    canvas.Pen = {kRed, 1, TPenStyle::psSolid};
    canvas.Brush.SetColor(RGB(240, 240, 240));
    canvas.Rectangle(0, 0, 10, 10);  // outlined, not filled
    canvas.Pen.Color = RGB(240, 240, 240);
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 5);  // not drawn at all
    canvas.Font.Color = RGB(240, 240, 240);
    canvas.Brush.SetColor(kBlue);
    canvas.TextOut(0, 0, u"x");  // a blue cell with a see-through text
    const std::vector<TElement> elements = Parse(painter.Body());
    // Three elements are expected: the outlined rect, the text's blue cell and the text; the line
    // drawn with the transparent pen adds nothing.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].attributes.at("fill"), "none");
    EXPECT_EQ(elements[0].attributes.at("stroke"), "#ff0000");
    EXPECT_EQ(elements[1].attributes.at("fill"), "#0000ff");
    EXPECT_EQ(elements[2].name, "text");
    EXPECT_EQ(elements[2].attributes.at("fill"), "none");
}

}  // namespace
}  // namespace pv
