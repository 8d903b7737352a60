// The vector side written as SVG elements, in the raster's geometry: pixel i spans
// [i, i + 1], so a box's edges are its pixel edges, thin lines run through pixel
// centres and every shape covers the pixels the raster paints for it.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface/surface.h"

namespace pv {

// Text from anywhere (script data included) as XML character data: markup
// characters escaped, characters XML 1.0 does not allow (controls, lone
// surrogates, U+FFFE and U+FFFF) replaced by U+FFFD.
void AppendXmlText(std::u16string& out, std::u16string_view text);
// The same for an attribute value in double quotes: quotes escaped too, and tabs
// and line breaks written as references so that they survive normalisation.
void AppendXmlAttribute(std::u16string& out, std::u16string_view text);
void AppendAscii(std::u16string& out, std::string_view ascii);
// Shortest text of the value rounded to thousandths ("10.5", "-3", "0.333").
void AppendSvgNumber(std::u16string& out, double value);
// "#rrggbb".
void AppendSvgColour(std::u16string& out, TColor colour);

// The name of an element, an attribute or a unit: a literal of at most 32
// characters, so that a name and a number always fit an element's buffer.
class TSvgName {
public:
    static constexpr std::size_t kLongest = 32;
    template <std::size_t N>
        requires(N <= kLongest + 1)
    constexpr TSvgName(const char (&text)[N]) : text_(text, N - 1) {}
    constexpr std::string_view Text() const { return text_; }

private:
    std::string_view text_;
};

// Opening tag of one element: attributes are added in order and Close() ends it
// empty ("/>") or Open() leaves it open. The tag is put together in a small
// buffer and goes into the document in a few pieces (at Close() or Open(), or
// when a long value fills the buffer), since a document of thousands of
// elements spends more on appending a few characters at a time than on the
// characters; a tag neither closed nor opened is not written.
class TSvgElement {
public:
    TSvgElement(std::u16string& out, TSvgName name);
    TSvgElement(const TSvgElement&) = delete;
    TSvgElement& operator=(const TSvgElement&) = delete;
    // The number, and its unit when given ("px").
    TSvgElement& Number(TSvgName name, double value, TSvgName unit = "");
    TSvgElement& Numbers(TSvgName name, std::span<const double> values);
    TSvgElement& Text(TSvgName name, std::u16string_view value);
    TSvgElement& Ascii(TSvgName name, std::string_view value);
    TSvgElement& Colour(TSvgName name, TColor colour);
    void Close();
    void Open();

private:
    // ' name="', written into the buffer in one piece.
    void PutName(TSvgName name);
    void Put(std::string_view ascii) {
        if (ascii.size() > held_.size()) {
            PutLong(ascii);
            return;
        }
        char16_t* at = Room(ascii.size());
        for (const char c : ascii) *at++ = char16_t(c);
        count_ += ascii.size();
    }
    // What does not fit in the buffer at all goes straight into the document.
    void PutLong(std::string_view ascii);
    void PutNumber(double value);
    // Where `count` more characters can be written into the buffer.
    char16_t* Room(std::size_t count) {
        if (held_.size() - count_ < count) Flush();
        return held_.data() + count_;
    }
    void Flush();

    std::u16string& out_;
    std::array<char16_t, 256> held_;
    std::size_t count_ = 0;
};

// The colours a canvas paints with as the picture shows them: the raster's
// colours, and none for the colour the picture leaves transparent.
struct TInks {
    const TCanvas& canvas;
    std::optional<TColor> clear;
    std::optional<TColor> operator()(TColor colour) const;
    std::optional<TColor> Pen() const { return (*this)(canvas.Pen.Color); }
    // Nothing for a clear brush.
    std::optional<TColor> Brush() const;
};

// Collects the elements of everything drawn through a canvas. Consecutive lines
// of one pen that join end to start become one polyline.
class TSvgPainter final : public TVectorSide {
public:
    // `clear`: the colour the raster files make transparent, if any.
    explicit TSvgPainter(std::optional<TColor> clear = std::nullopt) : clear_(clear) {}
    void Rectangle(const TCanvas& canvas, int x1, int y1, int x2, int y2) override;
    void Pie(const TCanvas& canvas, int x1, int y1, int x2, int y2, std::span<const TPoint> rays) override;
    void Polygon(const TCanvas& canvas, std::span<const TPoint> points) override;
    void Line(const TCanvas& canvas, TPoint from, TPoint to) override;
    void Text(const TCanvas& canvas, const TPlacedText& line) override;
    void Pixel(const TCanvas& canvas, int x, int y, TColor color) override;

    // Room for a body of about `chars` characters, so that a large drawing is
    // written into one piece of memory rather than copied into ever larger ones.
    void Reserve(std::size_t chars) { out_.reserve(chars); }
    // The elements in drawing order (the last polyline included).
    const std::u16string& Body();
    // The same handed over, leaving the painter empty.
    std::u16string TakeBody();

private:
    struct TPolyline {
        TColor colour;
        int width;
        std::vector<TPoint> points;
    };
    void Flush();
    TInks InksOf(const TCanvas& canvas) const { return {canvas, clear_}; }

    std::optional<TColor> clear_;
    std::u16string out_;
    std::optional<TPolyline> polyline_;
    // The font-family list of the last text, for its requested and drawn face.
    struct TFamily {
        std::u16string requested;
        std::string face;
        std::u16string list;
    } family_;
};

}  // namespace pv
