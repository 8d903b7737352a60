// The vector side written as SVG elements, in the raster's geometry: pixel i spans
// [i, i + 1], so a box's edges are its pixel edges, thin lines run through pixel
// centres and every shape covers the pixels the raster paints for it.
#pragma once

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

// Opening tag of one element, written straight into the document: attributes
// are added in order and Close() ends it empty ("/>") or Open() leaves it open.
class TSvgElement {
public:
    TSvgElement(std::u16string& out, std::string_view name);
    TSvgElement& Number(std::string_view name, double value);
    TSvgElement& Numbers(std::string_view name, std::span<const double> values);
    TSvgElement& Text(std::string_view name, std::u16string_view value);
    TSvgElement& Ascii(std::string_view name, std::string_view value);
    TSvgElement& Colour(std::string_view name, TColor colour);
    void Close();
    void Open();

private:
    TSvgElement& Name(std::string_view name);
    std::u16string& out_;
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

    // The elements in drawing order (the last polyline included).
    const std::u16string& Body();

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
};

}  // namespace pv
