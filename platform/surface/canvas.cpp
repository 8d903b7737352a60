// Shapes of the canvas: the pen and brush decide what gets drawn, the raster
// routines decide which pixels.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/surface/raster.h"
#include "platform/surface/surface.h"

namespace pv {

using raster::i64;
using raster::TBox;
using raster::TPoint64;
using raster::TRange;

namespace {

using raster::BoxOf;
using raster::OutlineBox;
using raster::StrokeOf;
using raster::TStroke;

// The pen as it writes: its colour and, for a patterned pen over a solid brush,
// the brush colour in the pattern's gaps (an opaque background, as text cells get).
// Points are in canvas units; the lines are drawn magnified by the scaling.
struct TPenWriter {
    TPenWriter(TBitmap& bitmap, const TPen& pen, const TBrush& brush, const raster::TScaling& scaling)
        : stroke(StrokeOf(pen)), scaling(scaling),
          dash(stroke.Patterned() ? raster::StretchDash(stroke.dash, scaling) : raster::TDash{}),
          ink(bitmap, pen.Color) {
        if (stroke.dash.period > 1 && brush.Style() == TBrushStyle::bsSolid) gaps.emplace(bitmap, brush.Color());
    }

    // Path through the points, closed when asked; the pattern runs on across corners.
    void Path(std::span<const TPoint64> points, bool closed) {
        const size_t segments = closed ? points.size() : points.size() - 1;
        i64 phase = 0;
        for (size_t i = 0; i < segments; ++i) {
            const TPoint64 a = points[i], b = points[i + 1 < points.size() ? i + 1 : 0];
            if (stroke.width == 1)
                phase = dash.StepOf(phase + raster::ScaledThinLine(ink, gaps ? &*gaps : nullptr, a, b, scaling, dash, phase));
            else
                raster::WideLine(ink, a, b, stroke.width, scaling);
        }
    }

    void Line(TPoint64 a, TPoint64 b) {
        const TPoint64 points[] = {a, b};
        Path(points, false);
    }

    // The block of one canvas pixel.
    void Dot(TPoint64 p) { raster::FillBox(ink, scaling.Box({p.x, p.y, p.x + 1, p.y + 1})); }

    TStroke stroke;
    raster::TScaling scaling;
    raster::TDash dash;  // the stroke's pattern, stretched (solid stays solid at any scale)
    TPixelWriter ink;
    std::optional<TPixelWriter> gaps;
};

}  // namespace

void TWorkMeter::Exceeded() const {
    throw EOutOfResources("The drawing needs more work than WorkBudget allows (" + std::to_string(budget_) +
                          " units).");
}

void TCanvas::ChargeShape(i64 left, i64 top, i64 right, i64 bottom, double share) {
    if (!meter_) return;
    // A shape written as markup costs about as much as a line of text.
    std::uint64_t units = vector_ ? 1 + TWorkMeter::kUnitsPerVectorShape : 1;
    if (PaintsRaster()) {
        const i64 pen = std::max(Pen.Width, 1);
        const TBox box = raster::TScaling{scale_}.Box(
            TBox{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)}.Grown(pen, pen));
        const i64 width = std::min<i64>(box.right, bitmap_.Width()) - std::max<i64>(box.left, 0);
        const i64 height = std::min<i64>(box.bottom, bitmap_.Height()) - std::max<i64>(box.top, 0);
        // A wedge paints its share of the box, but its sweep is tried on every row.
        if (width > 0 && height > 0)
            units += std::uint64_t(double(width * height) * share) / TWorkMeter::kPixelsPerUnit +
                     (share < 1 ? std::uint64_t(height) / 4 : 0);
    }
    meter_->Spend(units);
}

namespace {

// The share of the whole turn swept counter-clockwise (on the screen) about the
// centre of the box from the ray through `from` to the ray through `to`; the
// whole turn when they are one ray.
double SweptShare(int x1, int y1, int x2, int y2, TPoint from, TPoint to) {
    if (from == to) return 1;  // every ellipse, every symbol's dot: no trigonometry
    const double cx = (double(x1) + x2) / 2, cy = (double(y1) + y2) / 2;
    const double a = std::atan2(cy - from.y, from.x - cx), b = std::atan2(cy - to.y, to.x - cx);
    const double turn = 2 * std::acos(-1.0);
    const double sweep = std::fmod(b - a + 2 * turn, turn);
    return sweep == 0 ? 1 : sweep / turn;
}

}  // namespace

void TCanvas::ChargeText(std::size_t length, int paintedEm) {
    if (!meter_) return;
    // A glyph painted large costs its square; the text layer holds the em to 2048 pixels.
    const std::uint64_t em = std::uint64_t(std::min(paintedEm < 0 ? -i64(paintedEm) : i64(paintedEm), i64(2048)));
    const std::uint64_t perGlyph = 1 + em * em / (16 * TWorkMeter::kPixelsPerUnit);
    meter_->Spend(1 + length * perGlyph);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    ChargeShape(x1, y1, x2, y2);
    if (vector_) vector_->Rectangle(*this, x1, y1, x2, y2);
    if (!PaintsRaster()) return;
    const raster::TScaling scaling{scale_};
    const TBox box = BoxOf(x1, y1, x2, y2);
    if (box.Empty()) return;
    const bool fill = Brush.Style() == TBrushStyle::bsSolid;
    TPixelWriter brush(bitmap_, Brush.Color());
    TPenWriter pen(bitmap_, Pen, Brush, scaling);
    if (!pen.stroke.visible) {
        if (fill) raster::FillBox(brush, scaling.Box(box));
        return;
    }
    // The frame is found in canvas units, then magnified: a one-unit frame is a block wide.
    const TBox outline = OutlineBox(box, pen.stroke);
    const TBox outer = scaling.Box(outline);
    const TBox inner = scaling.Box(outline.Grown(-pen.stroke.width, -pen.stroke.width));
    // A patterned outline is walked below; solid ones are spans of the frame.
    const bool patterned = pen.stroke.dash.period > 1;
    const raster::TRows rows = raster::ClipRows(brush, outer.top, outer.bottom);
    for (i64 y = rows.first; y < rows.last; ++y) {
        if (inner.Empty() || y < inner.top || y >= inner.bottom) {
            if (!patterned) pen.ink.Span(y, outer.left, outer.right);
            continue;
        }
        if (fill) brush.Span(y, inner.left, inner.right);
        if (!patterned) {
            pen.ink.Span(y, outer.left, inner.left);
            pen.ink.Span(y, inner.right, outer.right);
        }
    }
    if (!patterned) return;
    // One pixel wide: clockwise from the top-left round the outermost pixels.
    const TPoint64 corners[] = {
        {box.left, box.top}, {box.right - 1, box.top}, {box.right - 1, box.bottom - 1}, {box.left, box.bottom - 1}};
    if (box.right - box.left == 1 && box.bottom - box.top == 1)
        pen.Dot({box.left, box.top});
    else
        pen.Path(corners, true);
}

TCanvas::TCanvas(TBitmap& owner) : bitmap_(owner) {}

TCanvas::~TCanvas() = default;

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    // A pie whose sweep is the whole turn.
    Pie(x1, y1, x2, y2, x2, y1, x2, y1);
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    ChargeShape(x1, y1, x2, y2, SweptShare(x1, y1, x2, y2, {x3, y3}, {x4, y4}));
    if (vector_) {
        const TPoint rays[] = {{x3, y3}, {x4, y4}};
        vector_->Pie(*this, x1, y1, x2, y2, rays);
    }
    if (PaintsRaster()) PaintPie(x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::WidePie(int x1, int y1, int x2, int y2, TPoint from, TPoint via, TPoint to) {
    ChargeShape(x1, y1, x2, y2, std::min(1.0, SweptShare(x1, y1, x2, y2, from, via) + SweptShare(x1, y1, x2, y2, via, to)));
    if (vector_) {
        const TPoint rays[] = {from, via, to};
        vector_->Pie(*this, x1, y1, x2, y2, rays);
    }
    if (!PaintsRaster()) return;
    PaintPie(x1, y1, x2, y2, from.x, from.y, via.x, via.y);
    PaintPie(x1, y1, x2, y2, via.x, via.y, to.x, to.y);
}

// Outlines of ellipses and pies are drawn solid in any visible pen style.
void TCanvas::PaintPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    const raster::TScaling scaling{scale_};
    const TBox box = BoxOf(x1, y1, x2, y2);
    if (box.Empty()) return;
    TPen solidPen = Pen;
    if (solidPen.Style != TPenStyle::psClear && solidPen.Style != TPenStyle::psInsideFrame)
        solidPen.Style = TPenStyle::psSolid;
    const TStroke stroke = StrokeOf(solidPen);
    const bool fill = Brush.Style() == TBrushStyle::bsSolid;
    if (!stroke.visible && !fill) return;
    TPixelWriter brush(bitmap_, Brush.Color());
    // A pen over a brush of its own colour (a symbol's dot) paints each row as one
    // span. The brush's writer serves a pen of its colour, and is not copied.
    std::optional<TPixelWriter> penWriter;
    if (Pen.Color != Brush.Color()) penWriter.emplace(bitmap_, Pen.Color);
    TPixelWriter& ink = penWriter ? *penWriter : brush;
    const bool oneInk = fill && stroke.visible && ink.WritesAs(brush);
    // Without a pen the brush fills the whole ellipse of the box. The outline box
    // and thickness are magnified; the rays keep their directions.
    const TBox outline = stroke.visible ? OutlineBox(box, stroke) : box;
    const TBox ringBox = scaling.Box(outline);
    const i64 thickness = stroke.visible ? scaling.Across(stroke.width) : i64(1);
    if (!ringStamp_) ringStamp_ = std::make_unique<raster::TRingStamp>();
    raster::TRingStamp& ring = *ringStamp_;
    ring.Use(ringBox, thickness);

    const raster::TRows rows = raster::ClipRows(brush, ringBox.top, ringBox.bottom);
    const bool wholeTurn = x3 == x4 && y3 == y4;
    if (wholeTurn && oneInk) {
        for (i64 y = rows.first; y < rows.last; ++y) {
            const TRange outer = ring.Outer(y);
            brush.Span(y, outer.x0, outer.x1);
        }
        return;
    }
    const TPoint64 unitCentre2{box.left + box.right - 1, box.top + box.bottom - 1};
    const TBox pixels = scaling.Box(box);
    const TPoint64 centre2{pixels.left + pixels.right - 1, pixels.top + pixels.bottom - 1};
    const raster::TSector sector(centre2, {x3, y3}, {x4, y4}, unitCentre2);
    TRange swept[2];
    for (i64 y = rows.first; y < rows.last; ++y) {
        // Rows the sweep misses (most of a narrow wedge's) cost no ellipse rows.
        const int pieces = sector.Row(y, swept);
        if (pieces == 0) continue;
        const raster::TRingRow row = ring.Row(y);
        const TRange outer = row.outer;
        const TRange inside = stroke.visible ? row.inside : outer;
        for (int i = 0; i < pieces; ++i) {
            auto paint = [&](TPixelWriter& out, i64 x0, i64 x1) {
                out.Span(y, std::max(x0, swept[i].x0), std::min(x1, swept[i].x1));
            };
            if (oneInk) {
                paint(brush, outer.x0, outer.x1);
                continue;
            }
            if (fill && !inside.Empty()) paint(brush, inside.x0, inside.x1);
            if (!stroke.visible) continue;
            if (inside.Empty()) {
                paint(ink, outer.x0, outer.x1);
            } else {
                paint(ink, outer.x0, inside.x0);
                paint(ink, inside.x1, outer.x1);
            }
        }
    }
    if (!stroke.visible || wholeTurn) return;
    // The two radii, from the centre to where each ray meets the middle of the
    // outline, found in canvas units.
    const double a = double(outline.right - outline.left - stroke.width) / 2;
    const double b = double(outline.bottom - outline.top - stroke.width) / 2;
    if (a <= 0 || b <= 0) return;
    const double cx = double(unitCentre2.x) / 2, cy = double(unitCentre2.y) / 2;
    const TPoint64 centre{raster::FloorDiv(unitCentre2.x, 2), raster::FloorDiv(unitCentre2.y, 2)};
    TPenWriter pen(bitmap_, solidPen, Brush, scaling);
    for (TPoint64 p : {TPoint64{x3, y3}, TPoint64{x4, y4}}) {
        double dx = double(p.x) - cx, dy = double(p.y) - cy;
        if (dx == 0 && dy == 0) dx = 1;
        const double t = 1 / std::hypot(dx / a, dy / b);
        const TPoint64 end{i64(std::llround(cx + t * dx)), i64(std::llround(cy + t * dy))};
        pen.Line(centre, end);
        pen.Dot(end);  // the corner, which the ray may just miss in the arc
    }
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    if (meter_ && !points.empty()) {
        const auto [left, right] = std::ranges::minmax(points, {}, &TPoint::x);
        const auto [top, bottom] = std::ranges::minmax(points, {}, &TPoint::y);
        meter_->Spend(points.size());
        ChargeShape(left.x, top.y, right.x, bottom.y);
    }
    if (vector_) vector_->Polygon(*this, points);
    if (!PaintsRaster()) return;
    const raster::TScaling scaling{scale_};
    std::vector<TPoint64> path(points.size());
    for (size_t i = 0; i < points.size(); ++i) path[i] = {points[i].x, points[i].y};
    if (Brush.Style() == TBrushStyle::bsSolid) {
        TPixelWriter brush(bitmap_, Brush.Color());
        std::vector<TPoint64> magnified(path.size());
        std::ranges::transform(path, magnified.begin(), [&](TPoint64 p) { return scaling.OnGrid(p); });
        raster::FillPolygon(brush, magnified, scaling.Grid());
    }
    TPenWriter pen(bitmap_, Pen, Brush, scaling);
    if (pen.stroke.visible && path.size() >= 2) pen.Path(path, true);
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
    const TPoint from = std::exchange(penPos_, TPoint{x, y});
    ChargeShape(from.x, from.y, x, y);
    if (vector_) vector_->Line(*this, from, penPos_);
    if (!PaintsRaster()) return;
    TPenWriter pen(bitmap_, Pen, Brush, raster::TScaling{scale_});
    if (pen.stroke.visible) pen.Line({from.x, from.y}, {x, y});
}

void TCanvas::SetScale(double scale) {
    if (scale == scale) scale_ = std::clamp(scale, 1.0, kMaxScale);
}

int TCanvas::PixelEdge(int c) const {
    const i64 edge = raster::TScaling{scale_}.Edge(c);
    return int(std::clamp<i64>(edge, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

TColor TCanvas::Pixel(int x, int y) const { return bitmap_.Pixel(PixelEdge(x), PixelEdge(y)); }

void TCanvas::SetPixel(int x, int y, TColor color) {
    ChargeShape(x, y, i64(x) + 1, i64(y) + 1);
    if (vector_) vector_->Pixel(*this, x, y, color);
    if (!PaintsRaster()) return;
    TPixelWriter block(bitmap_, color);
    raster::FillBox(block, raster::TScaling{scale_}.Box({x, y, i64(x) + 1, i64(y) + 1}));
}

void TCanvas::SetVectorSide(TVectorSide* side, bool paintRaster) {
    vector_ = side;
    paintRaster_ = paintRaster;
}

bool TCanvas::PaintsRaster() const { return paintRaster_ && bitmap_.HasPixels(); }

// A vector side asks this of every shape: the bitmap's remembered colours spare
// a walk through the palette each time.
TColor TCanvas::DrawnColour(TColor color) const {
    const std::vector<TColor>& palette = bitmap_.Palette();
    return palette.empty() ? color & 0xFFFFFF : palette[bitmap_.CachedIndex(color)];
}

}  // namespace pv
