// The SVG side's texts: a text element on the raster's baseline, from the raster's
// left edge and as wide as the raster's line, over its cell when that is opaque.
#include <algorithm>

#include "platform/surface/svg.h"
#include "platform/text/utf.h"

namespace pv {

namespace {

// Font names compare without regard to the case of ASCII letters.
bool SameName(std::u16string_view a, std::u16string_view b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return std::ranges::equal(a, b, {}, lower, lower);
}

// A font name as a CSS string: quotes and backslashes escaped, line breaks and
// other controls (which no family name has) left out.
void AppendCssString(std::u16string& out, std::u16string_view name) {
    out += u'\'';
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F) continue;
        if (c == u'\'' || c == u'\\') out += u'\\';
        out += c;
    }
    out += u'\'';
}

// The requested face, the face the raster draws with, then the generic family
// of that face.
std::u16string FamilyList(std::u16string_view requested, std::string_view face) {
    const std::u16string drawn = FromUtf8(face);
    std::u16string list;
    for (std::u16string_view name : {requested, std::u16string_view(drawn)}) {
        if (name.empty() || (name.data() == drawn.data() && SameName(requested, drawn))) continue;
        AppendCssString(list, name);
        list += u", ";
    }
    const bool mono = face.find("Mono") != std::string_view::npos;
    const bool serif = face.find("Serif") != std::string_view::npos && face.find("Sans") == std::string_view::npos;
    AppendAscii(list, mono ? "monospace" : serif ? "serif" : "sans-serif");
    return list;
}

// Turned counter-clockwise by the escapement about the reference point.
std::u16string Rotation(int escapement, TPoint reference) {
    std::u16string transform = u"rotate(";
    AppendSvgNumber(transform, -double(escapement) / 10);
    transform += u' ';
    AppendSvgNumber(transform, reference.x);
    transform += u' ';
    AppendSvgNumber(transform, reference.y);
    transform += u')';
    return transform;
}

std::string_view Decoration(const TFont& font) {
    if (font.Underline && font.StrikeOut) return "underline line-through";
    if (font.Underline) return "underline";
    return font.StrikeOut ? "line-through" : "";
}

}  // namespace

void TSvgPainter::Text(const TCanvas& canvas, const TPlacedText& line) {
    Flush();
    const TFont& font = canvas.Font;
    const std::u16string transform = font.Escapement % 3600 != 0 ? Rotation(font.Escapement, line.reference) : u"";
    const double left = double(line.reference.x) + line.left, top = double(line.reference.y) + line.top;
    const TInks inks = InksOf(canvas);
    if (const std::optional<TColor> background = inks.Brush(); background && line.width > 0) {
        TSvgElement cell(out_, "rect");
        cell.Number("x", left).Number("y", top).Number("width", line.width).Number("height", line.height);
        cell.Colour("fill", *background);
        if (!transform.empty()) cell.Text("transform", transform);
        cell.Close();
    }
    // Anchored at the canvas's reference point, so a renderer whose glyphs are a
    // little wider or narrower keeps the alignment; textLength evens that out.
    const THAlign align = canvas.TextAlign().h;
    const double x = align == THAlign::Left ? left : align == THAlign::Centre ? left + line.width / 2.0 : left + line.width;
    TSvgElement e(out_, "text");
    e.Number("x", x).Number("y", top + line.ascent);
    if (align != THAlign::Left) e.Ascii("text-anchor", align == THAlign::Centre ? "middle" : "end");
    if (line.width > 0) e.Number("textLength", line.width).Ascii("lengthAdjust", "spacing");
    // Texts of one font follow each other: their family list is made once.
    if (family_.requested != font.Name || family_.face != line.face)
        family_ = {font.Name, std::string(line.face), FamilyList(font.Name, line.face)};
    e.Text("font-family", family_.list);
    e.Number("font-size", line.emPixels, "px");
    if (font.Bold) e.Ascii("font-weight", "bold");
    if (font.Italic) e.Ascii("font-style", "italic");
    if (const std::string_view decoration = Decoration(font); !decoration.empty())
        e.Ascii("text-decoration", decoration);
    if (const std::optional<TColor> ink = inks(font.Color)) e.Colour("fill", *ink); else e.Ascii("fill", "none");
    if (!transform.empty()) e.Text("transform", transform);
    e.Ascii("xml:space", "preserve");
    e.Open();
    AppendXmlText(out_, line.text);
    out_ += u"</text>\n";
}

}  // namespace pv
