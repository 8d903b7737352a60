// The SVG side's shapes. Each covers what the raster paints: boxes by their pixel
// edges, outlines centred on the outermost pixels as the raster paints them, thin
// lines through pixel centres without their end pixel, wide lines with round ends.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/surface/raster.h"
#include "platform/surface/svg.h"

namespace pv {

using raster::i64;
using raster::TBox;

namespace {

struct TXY {
    double x = 0;
    double y = 0;
};

TXY CentreOf(TPoint p) { return {p.x + 0.5, p.y + 0.5}; }

// One step of a thin line from a to b: a pixel along its major axis.
TXY StepOf(TPoint a, TPoint b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double steps = std::max(std::abs(dx), std::abs(dy));
    return {dx / steps, dy / steps};
}

// Path data ("d") of straight and elliptical pieces.
class TPath {
public:
    TPath& Move(TXY p) { return Point(u'M', p); }
    TPath& Line(TXY p) { return Point(u'L', p); }
    // Counter-clockwise on the screen, the short or the long way round.
    TPath& Arc(double rx, double ry, bool large, TXY p) {
        d_ += u'A';
        AppendSvgNumber(d_, rx);
        d_ += u' ';
        AppendSvgNumber(d_, ry);
        d_ += large ? u" 0 1 0 " : u" 0 0 0 ";
        return Coordinates(p);
    }
    TPath& Close() {
        d_ += u'Z';
        return *this;
    }
    const std::u16string& Data() const { return d_; }

private:
    TPath& Point(char16_t command, TXY p) {
        d_ += command;
        return Coordinates(p);
    }
    TPath& Coordinates(TXY p) {
        AppendSvgNumber(d_, p.x);
        d_ += u' ';
        AppendSvgNumber(d_, p.y);
        return *this;
    }
    std::u16string d_;
};

void AppendBox(std::u16string& out, double left, double top, double width, double height,
               std::optional<TColor> fill) {
    if (!fill) return;
    TSvgElement(out, "rect")
        .Number("x", left)
        .Number("y", top)
        .Number("width", width)
        .Number("height", height)
        .Colour("fill", *fill)
        .Close();
}

void AppendBox(std::u16string& out, const TBox& box, std::optional<TColor> fill) {
    AppendBox(out, double(box.left), double(box.top), double(box.right - box.left), double(box.bottom - box.top),
              fill);
}

// Fill and stroke of a shape; no fill colour means none.
void Paint(TSvgElement& e, std::optional<TColor> fill, std::optional<TColor> stroke, int width) {
    if (fill) e.Colour("fill", *fill); else e.Ascii("fill", "none");
    if (!stroke) return;
    e.Colour("stroke", *stroke).Number("stroke-width", width);
    if (width > 1) e.Ascii("stroke-linecap", "round").Ascii("stroke-linejoin", "round");
}

// The on and off runs of a one-pixel pattern, from its first "on" step.
std::string DashArray(const raster::TDash& dash) {
    std::string runs;
    int run = 0;
    for (int step = 0; step < dash.period; ++step) {
        ++run;
        if (step + 1 == dash.period || dash.On(step) != dash.On(step + 1)) {
            runs += (runs.empty() ? "" : " ") + std::to_string(run);
            run = 0;
        }
    }
    return runs;
}

// A one-pixel patterned stroke along `path`: the brush colour under the gaps when
// the brush is solid, then the pattern. `length` counts the pattern in pixel steps
// where the path is longer than its steps (a slanted line).
void AppendPatterned(std::u16string& out, const TInks& inks, const TPath& path, double offset,
                     std::optional<double> length) {
    const auto stroke = [&](TSvgElement& e, TColor colour) {
        e.Text("d", path.Data());
        Paint(e, std::nullopt, colour, 1);
        if (length) e.Number("pathLength", *length);
    };
    if (const std::optional<TColor> gaps = inks.Brush()) {
        TSvgElement under(out, "path");
        stroke(under, *gaps);
        under.Close();
    }
    const std::optional<TColor> pen = inks.Pen();
    if (!pen) return;
    TSvgElement dashes(out, "path");
    stroke(dashes, *pen);
    dashes.Ascii("stroke-dasharray", DashArray(raster::StrokeOf(inks.canvas.Pen).dash));
    if (offset != 0) dashes.Number("stroke-dashoffset", offset);
    dashes.Close();
}

// Path through the points moved by `shift` (pixel centres: 0.5), closed.
TPath ClosedPath(std::span<const TPoint> points, double shift) {
    TPath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TXY p{points[i].x + shift, points[i].y + shift};
        if (i == 0) path.Move(p); else path.Line(p);
    }
    return path.Close();
}

// Where the ray from the centre along d meets the ellipse of radii (a, b).
TXY OnEllipse(TXY centre, TXY d, double a, double b) {
    const double t = 1 / std::hypot(d.x / a, d.y / b);
    return {centre.x + t * d.x, centre.y + t * d.y};
}

// > 0 when `to` lies less than half a turn counter-clockwise (on the screen) of `from`.
double Turn(TXY from, TXY to) { return from.y * to.x - from.x * to.y; }

}  // namespace

std::optional<TColor> TInks::operator()(TColor colour) const {
    const TColor drawn = canvas.DrawnColour(colour);
    if (clear && drawn == canvas.DrawnColour(*clear)) return std::nullopt;
    return drawn;
}

std::optional<TColor> TInks::Brush() const {
    if (canvas.Brush.Style() != TBrushStyle::bsSolid) return std::nullopt;
    return (*this)(canvas.Brush.Color());
}

void TSvgPainter::Rectangle(const TCanvas& canvas, int x1, int y1, int x2, int y2) {
    Flush();
    const TBox box = raster::BoxOf(x1, y1, x2, y2);
    if (box.Empty()) return;
    const raster::TStroke stroke = raster::StrokeOf(canvas.Pen);
    const TInks inks = InksOf(canvas);
    const std::optional<TColor> fill = inks.Brush();
    if (!stroke.visible) {
        AppendBox(out_, box, fill);
        return;
    }
    const std::optional<TColor> pen = inks.Pen();
    const TBox outer = raster::OutlineBox(box, stroke);
    const TBox inner = outer.Grown(-stroke.width, -stroke.width);
    if (stroke.Patterned()) {
        if (!inner.Empty()) AppendBox(out_, inner, fill);
        if (box.right - box.left == 1 && box.bottom - box.top == 1) {
            AppendBox(out_, box, pen);
            return;
        }
        // Clockwise from the top-left through the outermost pixels' centres; the
        // pattern's first step covers the whole first pixel.
        const TPoint corners[] = {{int(box.left), int(box.top)},
                                  {int(box.right - 1), int(box.top)},
                                  {int(box.right - 1), int(box.bottom - 1)},
                                  {int(box.left), int(box.bottom - 1)}};
        AppendPatterned(out_, inks, ClosedPath(corners, 0.5), 0.5, std::nullopt);
        return;
    }
    if (inner.Empty()) {
        AppendBox(out_, outer, pen);
        return;
    }
    const double half = stroke.width / 2.0;
    TSvgElement e(out_, "rect");
    e.Number("x", double(outer.left) + half)
        .Number("y", double(outer.top) + half)
        .Number("width", double(outer.right - outer.left - stroke.width))
        .Number("height", double(outer.bottom - outer.top - stroke.width));
    Paint(e, fill, pen, stroke.width);
    e.Ascii("stroke-linejoin", "miter").Close();
}

void TSvgPainter::Pie(const TCanvas& canvas, int x1, int y1, int x2, int y2, std::span<const TPoint> rays) {
    Flush();
    const TBox box = raster::BoxOf(x1, y1, x2, y2);
    if (box.Empty() || rays.size() < 2) return;
    // The outline is solid in any visible style.
    TPen solidPen = canvas.Pen;
    if (solidPen.Style != TPenStyle::psClear && solidPen.Style != TPenStyle::psInsideFrame)
        solidPen.Style = TPenStyle::psSolid;
    const raster::TStroke stroke = raster::StrokeOf(solidPen);
    const TInks inks = InksOf(canvas);
    std::optional<TColor> fill = inks.Brush();
    // A pen of a solid brush's colour (a symbol's dot) shows as the brush does.
    const bool penAsBrush = canvas.Brush.Style() == TBrushStyle::bsSolid && canvas.Pen.Color == canvas.Brush.Color();
    std::optional<TColor> pen = !stroke.visible ? std::nullopt : penAsBrush ? fill : inks.Pen();
    if (!pen && !fill) return;

    // Radii of the outline's middle, or of the filled ellipse without a pen; an
    // outline too thick for any inside is the pen's colour throughout.
    const TBox outer = stroke.visible ? raster::OutlineBox(box, stroke) : box;
    const int width = stroke.visible ? stroke.width : 0;
    double a = double(outer.right - outer.left - width) / 2, b = double(outer.bottom - outer.top - width) / 2;
    if (a <= 0 || b <= 0) {
        fill = pen;
        pen.reset();
        a = double(outer.right - outer.left) / 2;
        b = double(outer.bottom - outer.top) / 2;
    }
    const TXY centre{(double(box.left) + double(box.right)) / 2, (double(box.top) + double(box.bottom)) / 2};

    if (rays.size() == 2 && rays[0] == rays[1]) {
        TSvgElement e(out_, "ellipse");
        e.Number("cx", (double(outer.left) + double(outer.right)) / 2)
            .Number("cy", (double(outer.top) + double(outer.bottom)) / 2)
            .Number("rx", a)
            .Number("ry", b);
        Paint(e, fill, pen, width);
        e.Close();
        return;
    }
    std::vector<TXY> directions;
    for (TPoint p : rays) {
        const TXY d{p.x + 0.5 - centre.x, p.y + 0.5 - centre.y};
        directions.push_back(d.x == 0 && d.y == 0 ? TXY{1, 0} : d);
    }
    TPath path;
    path.Move(centre).Line(OnEllipse(centre, directions[0], a, b));
    for (std::size_t i = 1; i < directions.size(); ++i) {
        const TXY from = directions[i - 1], to = directions[i];
        const double turn = Turn(from, to);
        // Two points on one ray (a wedge too thin to show) sweep nothing.
        if (turn == 0 && from.x * to.x + from.y * to.y > 0 && rays.size() == 2) return;
        path.Arc(a, b, turn < 0, OnEllipse(centre, to, a, b));
    }
    TSvgElement e(out_, "path");
    e.Text("d", path.Close().Data());
    Paint(e, fill, pen, width);
    if (width == 1) e.Ascii("stroke-linejoin", "round");
    e.Close();
}

void TSvgPainter::Polygon(const TCanvas& canvas, std::span<const TPoint> points) {
    Flush();
    const TInks inks = InksOf(canvas);
    const std::optional<TColor> fill = points.size() >= 3 ? inks.Brush() : std::nullopt;
    const std::optional<TColor> pen = inks.Pen();
    const raster::TStroke stroke = raster::StrokeOf(canvas.Pen);
    const bool outline = stroke.visible && points.size() >= 2;
    // Filled where pixel centres fall inside (even-odd); an even-width outline's
    // middle runs on the pixel edges, with the odd pixel before it.
    const TPath centres = ClosedPath(points, 0.5);
    const bool shared = outline && !stroke.Patterned() && stroke.width % 2 == 1;
    if (fill) {
        TSvgElement e(out_, "path");
        e.Text("d", centres.Data()).Ascii("fill-rule", "evenodd");
        Paint(e, fill, shared ? pen : std::nullopt, stroke.width);
        e.Close();
        if (shared) return;
    }
    if (!outline) return;
    if (stroke.Patterned()) {
        AppendPatterned(out_, inks, centres, 0.5, std::nullopt);
        return;
    }
    if (!pen) return;
    TSvgElement e(out_, "path");
    e.Text("d", (stroke.width % 2 == 1 ? centres : ClosedPath(points, 0)).Data());
    Paint(e, std::nullopt, pen, stroke.width);
    e.Close();
}

void TSvgPainter::Line(const TCanvas& canvas, TPoint from, TPoint to) {
    const raster::TStroke stroke = raster::StrokeOf(canvas.Pen);
    if (!stroke.visible || from == to) return;
    if (stroke.Patterned()) {
        Flush();
        // The pattern restarts with each line and counts pixel steps.
        const TXY step = StepOf(from, to);
        const TXY a = CentreOf(from), b = CentreOf(to);
        const double steps = std::max(std::abs(double(to.x) - from.x), std::abs(double(to.y) - from.y));
        TPath path;
        path.Move({a.x - step.x / 2, a.y - step.y / 2}).Line({b.x - step.x / 2, b.y - step.y / 2});
        const bool slanted = from.x != to.x && from.y != to.y;
        AppendPatterned(out_, InksOf(canvas), path, 0, slanted ? std::optional(steps) : std::nullopt);
        return;
    }
    const std::optional<TColor> colour = InksOf(canvas).Pen();
    if (!colour) {
        Flush();
        return;
    }
    if (polyline_ && polyline_->colour == *colour && polyline_->width == stroke.width &&
        polyline_->points.back() == from) {
        polyline_->points.push_back(to);
        return;
    }
    Flush();
    polyline_ = TPolyline{*colour, stroke.width, {from, to}};
}

void TSvgPainter::Pixel(const TCanvas& canvas, int x, int y, TColor color) {
    Flush();
    AppendBox(out_, x, y, 1, 1, InksOf(canvas)(color));
}

const std::u16string& TSvgPainter::Body() {
    Flush();
    return out_;
}

std::u16string TSvgPainter::TakeBody() {
    Flush();
    return std::exchange(out_, {});
}

// A thin polyline covers its first pixel whole and leaves out its end pixel: its
// ends move back half a step. A wide one is centred as the raster centres it.
void TSvgPainter::Flush() {
    if (!polyline_) return;
    const std::vector<TPoint>& points = polyline_->points;
    const int width = polyline_->width;
    const double shift = width % 2 == 1 ? 0.5 : 0.0;
    std::vector<double> coordinates;
    coordinates.reserve(2 * points.size());
    for (TPoint p : points) {
        coordinates.push_back(p.x + shift);
        coordinates.push_back(p.y + shift);
    }
    if (width == 1) {
        const std::size_t n = points.size();
        const TXY first = StepOf(points[0], points[1]), last = StepOf(points[n - 2], points[n - 1]);
        coordinates[0] -= first.x / 2;
        coordinates[1] -= first.y / 2;
        coordinates[2 * n - 2] -= last.x / 2;
        coordinates[2 * n - 1] -= last.y / 2;
    }
    TSvgElement e(out_, "polyline");
    e.Numbers("points", coordinates);
    Paint(e, std::nullopt, polyline_->colour, width);
    e.Close();
    polyline_.reset();
}

}  // namespace pv
