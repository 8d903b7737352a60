// Text on the canvas: the text layer lays out and turns the glyphs; the canvas
// places the cell by the alignment, fills it with the brush and paints the ink.
#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/surface/raster.h"
#include "platform/surface/surface.h"
#include "platform/text/text.h"

namespace pv {

using raster::i64;

int TFont::PixelHeight() const {
    // MulDiv(Size, 96, 72): halves round away from zero.
    const i64 product = i64(Size) * 96;
    const i64 magnitude = ((product < 0 ? -product : product) + 36) / 72;
    const i64 result = product < 0 ? -magnitude : magnitude;
    return int(std::clamp<i64>(result, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

namespace {

text::FontSpec SpecOf(const TFont& font) {
    return {font.Name, font.PixelHeight(), font.Bold, font.Italic, font.Underline, font.StrikeOut};
}

int ClampToInt(i64 v) {
    return int(std::clamp<i64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The font as drawn on a magnified canvas: its em height (or, when negative, its
// cell height) magnified with it.
text::FontSpec DrawnSpec(const TFont& font, double scale) {
    text::FontSpec spec = SpecOf(font);
    const i64 height = spec.emPixels;
    const i64 magnified = raster::TScaling{scale}.Edge(height < 0 ? -height : height);
    spec.emPixels = ClampToInt(height < 0 ? -magnified : magnified);
    return spec;
}

// Lines of a text: CR, LF and CR LF each end a line; no wrapping.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Where a line's unturned cell lies relative to the reference point under the
// alignment: its left edge, and its top `lineTop` below the first line's.
struct TLinePlace {
    int left;
    int top;
};

TLinePlace PlaceLine(TTextAlignment align, const text::Metrics& metrics, int width, int lineTop) {
    const int left = align.h == THAlign::Left ? 0 : align.h == THAlign::Centre ? -(width / 2) : -width;
    const int rise = align.v == TVAlign::Top ? 0 : align.v == TVAlign::Baseline ? metrics.ascent : metrics.height;
    return {left, ClampToInt(i64(lineTop) - rise)};
}

// The lines of one text call as the vector side gets them, in canvas units.
void HandToVectorSide(TVectorSide& side, const TCanvas& canvas, int x, int y,
                      std::span<const std::u16string_view> lines) {
    const text::FontSpec spec = SpecOf(canvas.Font);
    const text::Metrics metrics = text::GetMetrics(spec);
    const std::string face = text::DescribeFace(spec).family;
    i64 lineTop = 0;
    for (std::u16string_view line : lines) {
        if (!line.empty()) {
            const int width = text::MeasureWidth(spec, line);
            const TLinePlace place = PlaceLine(canvas.TextAlign(), metrics, width, ClampToInt(lineTop));
            side.Text(canvas, {{x, y}, place.left, place.top, width, metrics.height, metrics.ascent,
                               metrics.height - metrics.internalLeading, face, line});
        }
        lineTop += metrics.height;
    }
}

// What one text call needs besides the canvas's own bitmap.
struct TTextJob {
    TBitmap& bitmap;
    const TFont& font;
    const TBrush& brush;
    TTextAlignment align;
    text::FontSpec spec;
    text::Metrics metrics;
};

// The text cell with its corners relative to (x, y). Corners are pixel edges,
// so a cell that is not turned, or turned by quarters, is whole rows of pixels;
// any other is sampled at pixel centres.
void FillCell(TPixelWriter& fill, int x, int y, const std::array<text::Point, 4>& corners) {
    const auto& [a, b, c, d] = corners;
    const bool upright = (a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x) ||
                         (a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y);
    if (upright) {
        const auto [left, right] = std::minmax(a.x, c.x);
        const auto [top, bottom] = std::minmax(a.y, c.y);
        const raster::TRows rows = raster::ClipRows(fill, i64(y) + top, i64(y) + bottom);
        for (i64 row = rows.first; row < rows.last; ++row) fill.Span(row, i64(x) + left, i64(x) + right);
        return;
    }
    std::array<raster::TPoint64, 4> cell;
    for (size_t i = 0; i < cell.size(); ++i)
        cell[i] = {2 * (i64(x) + corners[i].x) - 1, 2 * (i64(y) + corners[i].y) - 1};
    raster::FillPolygon(fill, cell, 2);
}

// One line at reference point (x, y), `lineTop` pixels below the first line's
// cell (before turning); all in raster pixels.
void DrawLine(const TTextJob& job, int x, int y, std::u16string_view line, int lineTop) {
    if (line.empty()) return;
    // A left-aligned line needs no measuring.
    const int width = job.align.h == THAlign::Left ? 0 : text::MeasureWidth(job.spec, line);
    const TLinePlace place = PlaceLine(job.align, job.metrics, width, lineTop);
    // Ink off the bitmap is not worth producing.
    const text::Rect clip{ClampToInt(-i64(x)), ClampToInt(-i64(y)), ClampToInt(i64(job.bitmap.Width()) - x),
                          ClampToInt(i64(job.bitmap.Height()) - y)};
    const text::Rendered r = text::Render(job.spec, line, place.left, place.top, job.font.Escapement, clip);

    if (job.brush.Style() == TBrushStyle::bsSolid) {
        TPixelWriter fill(job.bitmap, job.brush.Color());
        FillCell(fill, x, y, r.cell);
    }
    TPixelWriter ink(job.bitmap, job.font.Color);
    for (const text::Span& s : r.ink) ink.Span(i64(y) + s.y, i64(x) + s.x0, i64(x) + s.x1);
}

}  // namespace

void TCanvas::TextOut(int x, int y, std::u16string_view text) {
    if (text.empty()) return;
    if (vector_) HandToVectorSide(*vector_, *this, x, y, {&text, 1});
    if (!PaintsRaster()) return ChargeText(text.size());
    const text::FontSpec spec = DrawnSpec(Font, scale_);
    ChargeText(text.size(), spec.emPixels);
    DrawLine({bitmap_, Font, Brush, align_, spec, text::GetMetrics(spec)}, PixelEdge(x), PixelEdge(y), text, 0);
}

void TCanvas::TextOutLines(int x, int y, std::u16string_view text) {
    if (vector_) HandToVectorSide(*vector_, *this, x, y, SplitLines(text));
    if (!PaintsRaster()) return ChargeText(text.size());
    const text::FontSpec spec = DrawnSpec(Font, scale_);
    ChargeText(text.size(), spec.emPixels);
    const TTextJob job{bitmap_, Font, Brush, align_, spec, text::GetMetrics(spec)};
    i64 lineTop = 0;
    for (std::u16string_view line : SplitLines(text)) {
        DrawLine(job, PixelEdge(x), PixelEdge(y), line, ClampToInt(lineTop));
        lineTop += job.metrics.height;
    }
}

TSize TCanvas::TextExtent(std::u16string_view text) {
    ChargeText(text.size());
    const text::FontSpec spec = SpecOf(Font);
    return {text::MeasureWidth(spec, text), text::GetMetrics(spec).height};
}

TSize TCanvas::TextBlockExtent(std::u16string_view text) {
    ChargeText(text.size());
    const text::FontSpec spec = SpecOf(Font);
    const std::vector<std::u16string_view> lines = SplitLines(text);
    int widest = 0;
    for (std::u16string_view line : lines) widest = std::max(widest, text::MeasureWidth(spec, line));
    return {widest, ClampToInt(i64(lines.size()) * text::GetMetrics(spec).height)};
}

TTextMetric TCanvas::TextMetrics() {
    const text::Metrics m = text::GetMetrics(SpecOf(Font));
    return {m.height, m.ascent, m.descent, m.internalLeading, m.aveCharWidth};
}

}  // namespace pv
