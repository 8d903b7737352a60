// Overlays on a finished bar chart: the least-squares trend line through the bar
// values and the line points drawn over successive bars. Both place themselves
// with the read-back figures that the chart step has just written.
#include <cmath>
#include <string>

#include "engine/keep.h"
#include "engine/plotvane.h"

namespace pv {

namespace {

// Pen width and colour as an overlay found them, put back when it ends.
struct TSavedPen : TKeep<int, TColor> {
    explicit TSavedPen(TPen& pen) : TKeep(pen.Width, pen.Color) {}
};

bool IsVertical(TGraphType graphType) { return graphType == dgtVBar || graphType == dgtVStackedBar; }

// Pixel of a value along the value axis of the chart just drawn.
int ValuePixel(const TPlotvane& pv, double value, bool vertical) {
    const double distance = (value - pv.FYOffset) * (vertical ? pv.FYPixelsPerUnit : pv.FXPixelsPerUnit);
    return vertical ? pv.FOriginY - TPlotvane::RoundPixel(distance) : pv.FOriginX + TPlotvane::RoundPixel(distance);
}

}  // namespace

// In percent mode the line is fitted to the percentages, so that it follows the
// bars as they are drawn rather than values on a scale that is not shown.
void TPlotvane::DrawTrendLine(TGraphType graphType) {
    const std::size_t count = ValueList.size();
    if (count < 2) return;
    const double n = double(count);
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = double(i);
        const double y = ShownBarValue(StoredValue(ValueList[i]));
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += x * x;
    }
    const double d = n * sxx - sx * sx;
    const double slope = (n * sxy - sx * sy) / d;
    const double start = (sy * sxx - sx * sxy) / d;
    const double end = slope * (n - 1) + start;

    TCanvas& canvas = FBitmap->Canvas();
    const TSavedPen saved(canvas.Pen);
    canvas.Pen.Color = FTrendLineColour;
    canvas.Pen.Width = FTrendLineWidth;
    const bool vertical = IsVertical(graphType);
    if (vertical) {
        canvas.MoveTo(FFirstBarPos, ValuePixel(*this, start, true));
        canvas.LineTo(FLastBarPos, ValuePixel(*this, end, true));
    } else {
        canvas.MoveTo(ValuePixel(*this, start, false), FFirstBarPos);
        canvas.LineTo(ValuePixel(*this, end, false), FLastBarPos);
    }
}

// The k-th point of every line sits over the k-th bar or stack; a change of
// colour starts the next line over the first bar again, and points beyond the
// last bar are neither joined nor marked.
void TPlotvane::DrawLinesWithBars(TGraphType graphType) {
    TCanvas& canvas = FBitmap->Canvas();
    const TSavedPen saved(canvas.Pen);
    const bool vertical = IsVertical(graphType);
    const bool stacked = graphType == dgtVStackedBar || graphType == dgtHStackedBar;
    const double bars = double(stacked ? StackedGroupList.size() : NameList.size());
    const double pitch = (vertical ? 1.0 : -1.0) * (double(FReadBarGap) + double(FReadBarWidth));

    double j = 1;
    for (std::size_t i = 0; i < Points.size(); ++i) {
        const int w = ValuePixel(*this, Points.YValue(i), vertical);
        const auto point = [&](double pos) {
            const int p = RoundPixel(pos);
            return vertical ? TPoint{p, w} : TPoint{w, p};
        };
        TPoint at;
        if (i == 0 || Points.Run(i) != Points.Run(i - 1)) {
            j = 1;
            canvas.Pen.Color = Points.ColourValue(i);
            at = point(FFirstBarPos);
            canvas.MoveTo(at.x, at.y);
        } else {
            canvas.Pen.Width = FLineWidth;
            at = point(FFirstBarPos + (j - 1) * pitch);
            if (FShowLine && j <= bars) canvas.LineTo(at.x, at.y);
        }
        canvas.Pen.Width = 1;
        if (FPointStyle != dgpsNone && j <= bars) {
            DrawPoint(at.x, at.y, FPointStyle, FPointSize, canvas.Pen.Color);
            canvas.MoveTo(at.x, at.y);
        }
        ++j;
    }
}

}  // namespace pv
