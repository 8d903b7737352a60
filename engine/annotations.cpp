// Annotations: extra lines on every graph type; markers and line-graph texts on
// the line graph.
#include <array>

#include "engine/plotvane.h"
#include "platform/errors.h"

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

}  // namespace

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

void TPlotvane::DrawMarkers() { throw ENotImplemented(); }

void TPlotvane::DrawLineGraphTexts() { throw ENotImplemented(); }

}  // namespace pv
