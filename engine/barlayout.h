// What plain and stacked bar charts share: the frame they draw before their data,
// the layout of bars along the category axis, the scale settings they put back
// and the read-back figures they leave.
#pragma once

#include <cstddef>

#include "engine/keep.h"
#include "engine/plotvane.h"

namespace pv {

// Bar width W, gap G and the spare S left free at the ends (half at each).
// Whole numbers held as doubles: the settings are 32-bit, the list can be long,
// and the products must not overflow on their way to a clamped pixel.
struct TBarLayout {
    double width = 0;
    double gap = 0;
    double spare = 0;
    double half = 0;  // nearest(S / 2)

    // Distances from the origin along the category axis: the near and far edge of
    // bar k (0-based), and its centre offset by `shift` (texts centre on it).
    double Near(double k) const { return half + k * (gap + width); }
    double Far(double k) const { return half + k * gap + (k + 1) * width; }
    double Centre(double k, double shift) const { return spare / 2 + k * gap + k * width + width / 2 + shift; }
};

// Automatic width and gap where BarWidth and BarGap are 0 for `count` bars on
// `length` pixels; `widen` gives the vertical kinds their extra pixel of width.
TBarLayout LayOutBars(Integer barWidth, Integer barGap, Word length, std::size_t count, bool widen);

// BarWidth, BarGap, YTop and YGrad as they were when the chart step began, put
// back when it ends, so the automatic choices show only in the read-back fields.
struct TSavedBarSettings : TKeep<Integer, Integer, double, double> {
    explicit TSavedBarSettings(TPlotvane& pv) : TKeep(pv.FBarWidth, pv.FBarGap, pv.FYGrad, pv.FYTop) {}
};

// Background, plot area, value axis, border and the category axis of a vertical
// (dgtVBar, dgtVStackedBar) or horizontal (dgtHBar, dgtHStackedBar) chart; the
// vertical frame also starts TextBottom below the baseline.
// Both return the brush style in force after the value axis.
TBrushStyle DrawVerticalBarFrame(TPlotvane& pv, TGraphType graphType);
TBrushStyle DrawHorizontalBarFrame(TPlotvane& pv, TGraphType graphType);

// The read-back figures of a bar chart: pixels per unit along the value axis, the
// pitch, the centres of the first and last bar, scale, width and gap.
void SetBarReadBack(TPlotvane& pv, const TBarLayout& layout, std::size_t count, double perUnit, bool vertical);

}  // namespace pv
