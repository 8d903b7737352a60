// Annotations: extra lines on every graph type; markers and line-graph texts on
// the line graph.
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/plotvane.h"

namespace pv {

namespace {

// Fields of an extra-line entry "x1,y1,x2,y2,thickness,penstyle,colour".
enum { X1, Y1, X2, Y2, Thickness, Style, Colour, FieldCount };

std::array<std::u16string_view, FieldCount> SplitExtraLine(std::u16string_view entry) {
    std::array<std::u16string_view, FieldCount> fields{};
    for (std::size_t f = 0; f < FieldCount; ++f) {
        const auto comma = entry.find(u',');
        fields[f] = entry.substr(0, comma);
        entry = comma == std::u16string_view::npos ? std::u16string_view() : entry.substr(comma + 1);
    }
    return fields;
}

// Any pen style other than the seven known ones draws solid.
TPenStyle PenStyleOf(std::u16string_view field) {
    if (field.size() == 1 && field[0] >= u'0' && field[0] <= u'6') return TPenStyle(field[0] - u'0');
    return TPenStyle::psSolid;
}

// The box behind a line-graph text, relative to its reference point P: from
// (P.x + left, P.y - top) to (P.x + right, P.y + bottom), right and bottom excluded.
struct TTextBox {
    std::int64_t left, top, right, bottom;
};

// An upright text block `size` (widest line, all lines) with the font's cell
// height and ascent: two pixels of margin before the text, one after it.
TTextBox UprightBox(TTextAlignment align, TSize size, const TTextMetric& m) {
    const std::int64_t w = size.cx, h = size.cy, c = TPlotvane::RoundPixel(w / 2.0);
    const std::int64_t rise = align.v == TVAlign::Top ? 0 : align.v == TVAlign::Baseline ? m.Ascent : m.Height;
    switch (align.h) {
        case THAlign::Left: return {-2, rise, w + 1, h - rise + 1};
        case THAlign::Centre: return {-2 - c, rise, c + 1, h - rise + 1};
        case THAlign::Right: break;
    }
    return {-2 - w, rise, 1, h - rise + 1};
}

// A text of width w reading upwards from P: the text runs up from P, its cell
// lies right of the reference line. Here `bottom` counts upwards like `top`.
TTextBox TurnedBox(TTextAlignment align, std::int64_t w, const TTextMetric& m) {
    const std::int64_t c = TPlotvane::RoundPixel(w / 2.0);
    const std::int64_t before = align.v == TVAlign::Top ? 0 : align.v == TVAlign::Baseline ? -m.Ascent : -m.Height;
    const std::int64_t after = align.v == TVAlign::Top ? m.Height + 1 : align.v == TVAlign::Baseline ? m.Descent + 1 : 1;
    switch (align.h) {
        case THAlign::Left: return {before, w + 1, after, -2};
        case THAlign::Centre: return {before, c + 1, after, -2 - c};
        case THAlign::Right: break;
    }
    return {before, 1, after, -2 - w};
}

}  // namespace

void TPlotvane::DrawMarkers() {
    for (const TMarkerItem& marker : MarkerList) {
        if (marker.PointStyle == dgpsNone) continue;
        const TPoint p = LinePixel(marker.x, marker.y);
        DrawPoint(p.x, p.y, marker.PointStyle, marker.PointSize, marker.Colour);
    }
}

void TPlotvane::DrawLineGraphTexts() {
    TCanvas& canvas = FBitmap->Canvas();
    const TBrushStyle style = canvas.Brush.Style();
    const TTextAlignment alignment = TextAlignment(FLineGraphTextAlign);
    for (const TTextItem& item : LineGraphTextList) {
        canvas.Font = FLineGraphFont;
        const Single tenths = item.Angle * Single(10);  // single precision, as the angle is stored
        canvas.Font.Escapement = RoundPixel(tenths);
        const TTextAlignment previous = canvas.TextAlign();
        canvas.SetTextAlign(alignment);

        const TPoint data = LinePixel(item.x, item.y);
        const std::int64_t px = std::int64_t(data.x) + FLineGraphTextXOffset;
        const std::int64_t py = std::int64_t(data.y) - FLineGraphTextYOffset;
        if (FLineGraphTextLeader) {
            canvas.Pen.Color = FLineGraphLeaderColor;
            canvas.Brush.SetStyle(TBrushStyle::bsClear);
            canvas.MoveTo(data.x, data.y);
            canvas.LineTo(ClampPixel(px), ClampPixel(py));
        }

        // Boxes only for texts lying flat or standing upright.
        const double whole = std::trunc(double(item.Angle));
        const bool boxed = FLineGraphTextBorder && (whole == 0 || whole == 90);
        if (boxed) {
            const TTextMetric metrics = canvas.TextMetrics();
            const bool turned = whole == 90;
            const TTextBox box = turned ? TurnedBox(alignment, MeasureTextWidth(item.Value), metrics)
                                        : UprightBox(alignment, canvas.TextBlockExtent(item.Value), metrics);
            canvas.Pen.Color = FLineGraphBorderColor;
            canvas.Brush.SetColor(FLineGraphTextBGColor);
            canvas.Rectangle(ClampPixel(px + box.left), ClampPixel(py - box.top), ClampPixel(px + box.right),
                             ClampPixel(turned ? py - box.bottom : py + box.bottom));
        }
        if (FLineGraphTextTransparent || boxed) {
            canvas.Brush.SetStyle(TBrushStyle::bsClear);
        } else {
            canvas.Brush.SetColor(FLineGraphTextBGColor);
        }

        if (item.Angle == 0) canvas.TextOutLines(ClampPixel(px), ClampPixel(py), item.Value);
        else canvas.TextOut(ClampPixel(px), ClampPixel(py), item.Value);
        canvas.SetTextAlign(previous);
    }
    canvas.Font.Escapement = 0;
    canvas.Brush.SetStyle(style);
}

void TPlotvane::DrawExtraLines() {
    TCanvas& canvas = FBitmap->Canvas();
    const TPen saved = canvas.Pen;
    for (const std::u16string& entry : ExtraLines) {
        const auto fields = SplitExtraLine(entry);
        const Integer x1 = StrToInt(fields[X1]);
        const Integer y1 = StrToInt(fields[Y1]);
        const Integer x2 = StrToInt(fields[X2]);
        const Integer y2 = StrToInt(fields[Y2]);
        canvas.Pen.Width = StrToInt(fields[Thickness]);
        canvas.Pen.Style = PenStyleOf(fields[Style]);
        // The census keeps the colour without its high byte; so does the pen.
        canvas.Pen.Color = TColor(StrToInt(fields[Colour])) & 0xFFFFFF;
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    }
    canvas.Pen = saved;
}

}  // namespace pv
