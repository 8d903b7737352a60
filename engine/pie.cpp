// The pie chart: a flat disc of wedges, one per named value, each labelled with
// its name and its value or percentage on an ellipse around the pie.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/plotvane.h"

namespace pv {

namespace {

constexpr double Pi = std::numbers::pi;

// A wedge wider than this is drawn through a middle point: the surface's Pie cannot
// tell a nearly full wedge from a sliver when start and end points almost meet.
constexpr double LargeWedge = 5.5;

struct TBox {
    int left, top, right, bottom;
};

// A middle pixel of the block a chart pixel is drawn as.
TPoint BlockMiddle(const TCanvas& canvas, TPoint p) {
    const auto middle = [&canvas](int c) {
        const int first = canvas.PixelEdge(c);
        return first + (canvas.PixelEdge(c + 1) - first - 1) / 2;
    };
    return {middle(p.x), middle(p.y)};
}

// Halves of a large wedge meet in an outline-coloured radius; paint it over in the
// wedge's colour wherever it only touches the wedge and the outline. `m` and
// `centre` are in chart units; the pixels are the bitmap's, and on a magnified
// bitmap the radius is as many pixels across as a chart pixel, so "touching"
// reaches that far.
void RemoveSeam(TBitmap& bitmap, TPoint m, TPoint centre, TColor pen, TColor fill) {
    const TCanvas& canvas = bitmap.Canvas();
    const TPoint reference = BlockMiddle(canvas, {m.x <= centre.x ? centre.x + 2 : centre.x - 2, centre.y});
    // No neighbour can match a reference outside the picture.
    if (reference.x < 0 || reference.y < 0 || reference.x >= bitmap.Width() || reference.y >= bitmap.Height())
        return;
    const int reach = canvas.PixelEdge(1) - canvas.PixelEdge(0);
    // Pixels outside the picture never have the outline colour: visit only the inside.
    const int x0 = std::max(canvas.PixelEdge(std::min(m.x, centre.x)), 0);
    const int x1 = std::min(canvas.PixelEdge(std::max(m.x, centre.x) + 1) - 1, bitmap.Width() - 1);
    const int y0 = std::max(canvas.PixelEdge(std::min(m.y, centre.y)), 0);
    const int y1 = std::min(canvas.PixelEdge(std::max(m.y, centre.y) + 1) - 1, bitmap.Height() - 1);
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            if (bitmap.Pixel(x, y) != pen) continue;
            const TColor wedge = bitmap.Pixel(reference.x, reference.y);
            bool touchesWedge = false;
            bool touchesOther = false;
            for (int j = -reach; j <= reach; ++j) {
                for (int i = -reach; i <= reach; ++i) {
                    // Outside the picture Pixel gives no colour, which matches neither.
                    const TColor c = bitmap.Pixel(x + i, y + j);
                    if (c == wedge) touchesWedge = true;
                    else if (c != pen) touchesOther = true;
                }
            }
            if (touchesWedge && !touchesOther) bitmap.SetPixel(x, y, fill);
        }
    }
}

// Brings a mid angle into 0 to 2 pi. Huge start angles are first folded with fmod,
// so that no setting makes the subtraction loop run for ever.
double ReduceAngle(double m) {
    constexpr double turn = 2 * Pi;
    if (std::abs(m) > 64 * turn) m = std::fmod(m, turn);
    while (m > turn) m -= turn;
    while (m < 0) m += turn;
    return m;
}

class TPieLabeller {
public:
    TPieLabeller(TPlotvane& pv, double total)
        : pv_(pv), canvas_(pv.FBitmap->Canvas()), total_(total),
          pattern_(pv.ValueFormat()), h_(TPlotvane::FontHeight(pv.FLabelFont)),
          d_(double(h_) - pv.FLabelFont.Size - 2) {}

    // Name and number of item i, whose wedge runs from angle a to angle b.
    void Draw(std::size_t i, double a, double b, double value) {
        canvas_.Brush.SetColor(pv_.FLabelBGColour);
        const TBrushStyle style = canvas_.Brush.Style();
        if (pv_.FLabelTransparent) canvas_.Brush.SetStyle(TBrushStyle::bsClear);

        const double m = (a + b) / 2;
        const int lx = TPlotvane::RoundPixel(pv_.FCentreX + std::sin(m) * (pv_.FPieDia + 2.0 * pv_.FOffset) / 2);
        // Rounded before the lift by D, which halves to even would otherwise move.
        const int ly = TPlotvane::RoundPixel(
            TPlotvane::RoundPixel(pv_.FCentreY + std::cos(m) * (pv_.FPieDia + 4.0 * pv_.FOffset) / 2) - d_);
        // Right half: texts start at lx; left half: they end there.
        const bool right = ReduceAngle(m) < Pi;

        if (pv_.FShowLabel) {
            const std::u16string& name = pv_.NameList[i];
            const bool area = pv_.FUseImageMap && pv_.FIMLabel;
            const int width = right && !area ? 0 : pv_.MeasureTextWidth(name);
            const int x = right ? lx : lx - width;
            const int top = ly - h_ - 1;
            canvas_.TextOut(x, top, name);
            if (area) pv_.AddRectArea(x, top, x + width, ly, Integer(i), {TAreaItem::TKind::Named, i});
            if (pv_.FShowNumbers) WriteNumber(value, right, lx, ly + 1);
        } else if (pv_.FShowNumbers) {
            WriteNumber(value, right, lx, ly - h_ / 2);
        }
        canvas_.Brush.SetStyle(style);
    }

private:
    void WriteNumber(double value, bool right, int lx, int top) {
        const std::u16string text =
            pv_.FShowPercent ? pv_.PercentText(std::abs(value) * (100 / total_), pattern_)
                             : pv_.AddPrefixSuffix(pv_.NumberText(value, pattern_));
        canvas_.TextOut(right ? lx : lx - pv_.MeasureTextWidth(text), top, text);
    }

    TPlotvane& pv_;
    TCanvas& canvas_;
    const double total_;
    const std::u16string pattern_;
    const int h_;  // label font height in pixels
    const double d_;  // lifts the labels a little: 1 for an 8-point font
};

}  // namespace

TPoint TPlotvane::PiePoint(double angle) const {
    const double radius = FPieDia / 2.0;
    return {RoundPixel(FCentreX + std::sin(angle) * radius), RoundPixel(FCentreY + std::cos(angle) * radius)};
}

void TPlotvane::DrawPieChart() {
    PrepareBitmap(dgtPie);
    const std::size_t count = NameList.size();
    std::vector<double> values(count);
    double total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = StoredValue(ValueList[i]);
        total += std::abs(values[i]);
    }
    Total = total;  // the areas' alt texts show percentages of it
    if (total == 0) return;

    PaintBackground();
    TCanvas& canvas = FBitmap->Canvas();
    canvas.Pen.Color = FGraphPen;
    if (FPieDia % 2 == 0) ++FPieDia;  // an odd diameter centres the disc on a pixel
    const int r = FPieDia / 2;
    const TBox box{FCentreX - r + 1, FCentreY - r + 1, FCentreX + r, FCentreY + r};
    const auto pie = [&](TPoint from, TPoint to) {
        canvas.Pie(box.left, box.top, box.right, box.bottom, from.x, from.y, to.x, to.y);
    };
    // A disc in the outline colour under all wedges.
    canvas.Brush.SetColor(FGraphPen);
    canvas.Ellipse(box.left, box.top, box.right, box.bottom);

    double a = FStartAngle * Pi / 180;
    TPoint s = PiePoint(a);
    canvas.Font = FLabelFont;
    canvas.Pen.Width = 1;
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
    TPieLabeller labeller(*this, total);
    const bool wedgeAreas = FUseImageMap && FIMDataArea;

    for (std::size_t i = 0; i < count; ++i) {
        const TColor colour = SetColour(ColourList[i], 0);
        canvas.Brush.SetColor(colour);
        const double b = a + std::abs(values[i]) / total * 2 * Pi;
        const TAreaItem item{TAreaItem::TKind::Named, i};
        TPoint e;
        if (b - a > LargeWedge) {
            const TPoint m = PiePoint(a + 5);
            e = PiePoint(b);
            canvas.WidePie(box.left, box.top, box.right, box.bottom, s, m, e);
            if (wedgeAreas) {
                AddPolyArea(m.x, m.y, s.x, s.y, Integer(i), a, b, item);
                AddPolyArea(e.x, e.y, m.x, m.y, Integer(i), a, b, item);
            }
            if (canvas.PaintsRaster()) RemoveSeam(*FBitmap, m, {FCentreX, FCentreY}, FGraphPen, colour);
            if (count == 1) canvas.Ellipse(box.left, box.top, box.right, box.bottom);
        } else {
            e = PiePoint(b);
            if (e == s) {  // too thin to show: no wedge, label or area
                a = b;
                continue;
            }
            pie(s, e);
            if (wedgeAreas) AddPolyArea(e.x, e.y, s.x, s.y, Integer(i), a, b, item);
        }
        labeller.Draw(i, a, b, values[i]);
        s = e;
        a = b;
    }
}

}  // namespace pv
