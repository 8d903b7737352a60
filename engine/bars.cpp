// Vertical and horizontal bar charts: one bar per named value, laid out along the
// category axis, with value totals and name texts, and the frame, layout and
// read-back figures that the stacked charts share.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/barlayout.h"

namespace pv {

namespace {

// Floors rather than truncates: FloorDiv(-7, 2) is -4, which matters when the fixed widths or gaps
// alone exceed the length.
double FloorDiv(double a, double b) { return std::floor(a / b); }

// Held to the 32-bit range of the settings and read-back fields.
double ToInteger(double v) {
    // Only clamps; the callers pass whole values from FloorDiv, so the result converts to Integer
    // exactly.
    return std::clamp(v, double(std::numeric_limits<Integer>::min()), double(std::numeric_limits<Integer>::max()));
}

// Pixels per value unit: values all below 0 use the negative part.
double PixelsPerUnit(const TPlotvane& pv) {
    const double range = std::fabs(pv.FYTop - pv.FYOffset);
    if (range == 0) return 0;
    // With FYTop 100, FYOffset 0, FMaxY 220 and FYAxisNegative 20 this is 200 / 100 = 2 pixels per
    // unit; a zero range yields 0 instead of dividing by zero.
    return (pv.FYTop < 0 ? double(pv.FYAxisNegative) : double(Word(pv.FMaxY - pv.FYAxisNegative))) / range;
}

// Share of Total; the horizontal chart divides last, as it always has.
double Percent(const TPlotvane& pv, double value, bool horizontal = false) {
    // A zero Total, from no values or all zero values, gives 0%. The two orders can differ in the
    // last bit; -25 of a Total of 200 is 12.5 either way.
    if (pv.Total == 0) return 0;
    return horizontal ? std::fabs(value) * 100 / pv.Total : std::fabs(value) * (100 / pv.Total);
}

// One bar as the steps below need it.
struct TBar {
    Integer k;           // index of the named value (and its link entry)
    double value;
    double percent;      // share of Total
    double height;       // what the bar shows: the percentage in percent mode
    bool below;          // value below YOffset
};

// Draws the bars of one plain bar chart with their totals and names, for either orientation.
// DrawVBarChart and DrawHBarChart build one after the frame and layout are settled and, for each
// index, call Bar, then DrawBar, then the total and the name. It keeps references to the chart,
// its canvas and the layout, so the layout must outlive it and the bitmap must stay the same while
// it paints.
class TBarPainter {
public:
    TBarPainter(TPlotvane& pv, const TBarLayout& layout, double perUnit, bool horizontal)
        : pv_(pv), horizontal_(horizontal), canvas_(pv.FBitmap->Canvas()), layout_(layout), u_(perUnit), pattern_(pv.ValueFormat()),
          turned_(pv.FLabelFont) {
        // The turned copy of the label font serves vertical totals and names; the canvas font is
        // set back to the label font after each use.
        turned_.Escapement = Upward;
    }

    TBar Bar(std::size_t i) const {
        // Percent divides by Total, so SumBarValues must have run first.
        const double value = pv_.StoredValue(pv_.ValueList[i]);
        const double percent = Percent(pv_, value, horizontal_);
        // below compares the raw value even in percent mode, where height holds the percentage.
        return {Integer(i), value, percent, pv_.FShowPercent ? percent : value, value < pv_.FYOffset};
    }

    // Filled in the bar's colour and outlined; an area when data areas are on.
    void DrawBar(const TBar& bar, int x1, int y1, int x2, int y2) {
        // The image-map area is added only when both the image map and data areas are switched on.
        canvas_.Brush.SetColor(SetColour(pv_.ColourList[std::size_t(bar.k)], 0));
        canvas_.Rectangle(x1, y1, x2, y2);
        if (pv_.FUseImageMap && pv_.FIMDataArea) pv_.AddRectArea(x1, y1, x2, y2, bar.k, Item(bar));
    }

    bool HasTotal(const TBar& bar) const {
        // A bar whose value equals YOffset has no length, so its total is left out unless
        // FShowTotalIfZero is set; in percent mode the test still uses the value.
        return pv_.FShowBarTotal && (pv_.FShowTotalIfZero || bar.value - pv_.FYOffset != 0);
    }

    std::u16string TotalText(const TBar& bar) const {
        return pv_.FShowPercent ? pv_.PercentText(bar.percent, pattern_)
                                : pv_.AddPrefixSuffix(pv_.NumberText(bar.value, pattern_));
    }

    // Distance from the origin of a value's end of the bar. It and a text's extent
    // each reach 2^30 pixels, so their sums are made in 64 bits and held again.
    int Reach(double value) const { return TPlotvane::RoundPixel((value - pv_.FYOffset) * u_); }

    void VerticalTotal(const TBar& bar) {
        // The brush colour is set before the check, so it changes whether or not a total is drawn.
        canvas_.Brush.SetColor(pv_.FPlotAreaColor);
        if (!HasTotal(bar)) return;
        const std::u16string text = TotalText(bar);
        const int end = pv_.FOriginY - Reach(bar.height);
        // For bars below YOffset the total goes past the bar's free end downwards, otherwise above
        // it, so it never overlaps the bar.
        const bool under = !pv_.FShowPercent && bar.below;
        if (pv_.FBarTotalVertical) {
            canvas_.Font = turned_;
            const int width = pv_.MeasureTextWidth(text);
            // Turned text runs upwards from y: under the bar it spans end + 3 to end + width + 3,
            // above the bar it rises from end - 3.
            const int y = under ? TPlotvane::ClampPixel(std::int64_t(end) + width + 3) : end - 3;
            // Across the bar a turned text takes up its height, hence MeasureTextHeight for
            // centring.
            canvas_.TextOut(Across(bar, pv_.MeasureTextHeight(text)), y, text);
            if (under) pv_.TextBottom = std::max(pv_.TextBottom, y);
            canvas_.Font = pv_.FLabelFont;
            return;
        }
        const int x = Across(bar, pv_.MeasureTextWidth(text));
        if (under) {
            canvas_.TextOut(x, end + 1, text);
            // The upright total under the bar starts 1 pixel below its end; TextBottom is
            // estimated from the font Size, not a measured height.
            pv_.TextBottom = std::max(pv_.TextBottom,
                                       TPlotvane::ClampPixel(std::int64_t(end) + 1 + std::abs(std::int64_t(pv_.FLabelFont.Size))));
        } else {
            // An upright total above the bar ends 1 pixel above its end, with the height of "X" as
            // the line height.
            canvas_.TextOut(x, end - pv_.MeasureTextHeight(u"X") - 1, text);
        }
    }

    // Upright names of bars below YOffset stand above the baseline; turned ones
    // stand above it for values below 0.
    void VerticalName(const TBar& bar) {
        const TBrushStyle style = BeginName();
        if (pv_.FShowLabel) {
            const std::u16string& name = pv_.NameList[std::size_t(bar.k)];
            const int y0 = pv_.FOriginY;
            if (pv_.FLabelVertical) {
                canvas_.Font = turned_;
                const int width = pv_.MeasureTextWidth(name);
                const int height = pv_.MeasureTextHeight(name);
                // Across the bar a turned name takes up its height, so x1 and x2 are the left and
                // right edges of that span.
                const int x1 = Across(bar, height), x2 = Across(bar, -height);
                if (bar.value < 0) {
                    // For a negative value the turned name spans y0 - width - 3 to y0 - 3, above
                    // the baseline, and TextBottom is left alone.
                    canvas_.TextOut(x1, y0 - 3, name);
                    NameArea(bar, x1, y0 - 3, x2, y0 - width - 3);
                } else {
                    canvas_.TextOut(x1, y0 + width + 3, name);
                    NameArea(bar, x1, y0 + width + 3, x2, y0 + 3);
                    pv_.TextBottom = std::max(pv_.TextBottom, y0 + width + 3);
                }
                canvas_.Font = pv_.FLabelFont;
            } else {
                const int width = pv_.MeasureTextWidth(name);
                const int fh = TPlotvane::FontHeight(pv_.FLabelFont);
                const int x1 = Across(bar, width), x2 = Across(bar, -width);
                if (bar.below) {
                    // Above the baseline the name starts fh + 4 above it; below it, 3 pixels under
                    // it, and only names below push TextBottom down.
                    canvas_.TextOut(x1, y0 - fh - 4, name);
                    NameArea(bar, x1, y0 - fh - 4, x2, y0 - 3);
                } else {
                    canvas_.TextOut(x1, y0 + 3, name);
                    NameArea(bar, x1, y0 + 3, x2, y0 + fh + 3);
                    pv_.TextBottom = std::max(pv_.TextBottom, y0 + fh + 3);
                }
            }
        }
        // Restores the brush style that BeginName found; the brush colour stays the label
        // background.
        canvas_.Brush.SetStyle(style);
    }

    void HorizontalTotal(const TBar& bar, int nameHeight) {
        canvas_.Brush.SetColor(pv_.FPlotAreaColor);
        if (!HasTotal(bar)) return;
        const std::u16string text = TotalText(bar);
        // The total is centred on the bar using the name's height, which the caller measures once
        // for both texts.
        const int y = Along(bar, nameHeight);
        const int end = pv_.FOriginX + Reach(bar.height);
        if (!pv_.FShowPercent && bar.below) {
            // A left-pointing bar gets its total right-aligned 2 pixels before the bar's end, and
            // TextLeft follows it; otherwise the total starts 4 pixels past the end.
            const int x = TPlotvane::ClampPixel(std::int64_t(end) - pv_.MeasureTextWidth(text) - 2);
            canvas_.TextOut(x, y, text);
            pv_.TextLeft = std::min(pv_.TextLeft, x);
        } else {
            canvas_.TextOut(end + 4, y, text);
        }
    }

    // A name stands left of the category axis, right of it when its bar points left.
    void HorizontalName(const TBar& bar, int nameHeight) {
        const TBrushStyle style = BeginName();
        if (pv_.FShowLabel) {
            const std::u16string& name = pv_.NameList[std::size_t(bar.k)];
            const int width = pv_.MeasureTextWidth(name);
            const int y1 = Along(bar, nameHeight), y2 = Along(bar, -nameHeight);
            // A name standing left ends 3 pixels before the axis and moves TextLeft; a name
            // standing right starts 3 pixels after it.
            const int x = bar.below ? pv_.FOriginX + 3 : pv_.FOriginX - width - 3;
            canvas_.TextOut(x, y1, name);
            NameArea(bar, x, y1, x + width, y2);
            if (!bar.below) pv_.TextLeft = std::min(pv_.TextLeft, x);
        }
        canvas_.Brush.SetStyle(style);
    }

private:
    // Column that centres a span of w pixels on a vertical bar (its left edge; its
    // right edge for -w).
    int Across(const TBar& bar, int w) const {
        return TPlotvane::RoundPixel(pv_.FOriginX + layout_.Centre(bar.k, -w / 2.0));
    }
    // Row that centres a text h pixels high on a horizontal bar (its top; its
    // bottom for -h).
    int Along(const TBar& bar, int h) const { return pv_.FOriginY - TPlotvane::RoundPixel(layout_.Centre(bar.k, h / 2.0)); }

    // Tags the area with the named value's index.
    static TAreaItem Item(const TBar& bar) { return {TAreaItem::TKind::Named, std::size_t(bar.k)}; }

    TBrushStyle BeginName() {
        // Returns the style in force before the change, for the caller to put back.
        const TBrushStyle style = canvas_.Brush.Style();
        canvas_.Brush.SetColor(pv_.FLabelBGColour);
        if (pv_.FLabelTransparent) canvas_.Brush.SetStyle(TBrushStyle::bsClear);
        return style;
    }

    void NameArea(const TBar& bar, int x1, int y1, int x2, int y2) {
        // Name areas are added only when both the image map and label areas are on.
        if (pv_.FUseImageMap && pv_.FIMLabel) pv_.AddRectArea(x1, y1, x2, y2, bar.k, Item(bar));
    }

    TPlotvane& pv_;
    const bool horizontal_;
    TCanvas& canvas_;
    const TBarLayout& layout_;
    const double u_;
    const std::u16string pattern_;
    TFont turned_;
};

}  // namespace

TBarLayout LayOutBars(Integer barWidth, Integer barGap, Word length, std::size_t count, bool widen) {
    const double n = double(count);
    double w = barWidth, g = barGap;
    // The handle rendering makes no data check: no bars, nothing to divide.
    if (count == 0) return {w, g, double(length), double(TPlotvane::RoundPixel(length / 2.0))};
    if (w == 0 && g == 0) {
        // When both are automatic, width and gap share the length equally. With length 400 and 5
        // bars both become floor(400 / 10) = 40; widen then checks 4 × 40 + 5 × 41 = 365 ≤ 400 and
        // raises the width to 41.
        w = g = FloorDiv(length, 2 * n);
        if (widen && (n - 1) * g + n * (w + 1) <= length) ++w;
    } else if (w == 0) {
        // When only the width is automatic, it is what the gaps leave, shared out: gap 10 on 400
        // pixels for 5 bars gives floor(350 / 5) = 70. The width is negative when the gaps alone
        // exceed the length.
        w = ToInteger(FloorDiv(length - n * g, n));
    } else if (g == 0) {
        // When only the gap is automatic, it is found the same way with the widths fixed.
        g = ToInteger(FloorDiv(length - n * w, n));
    }
    // The spare is what remains after n bars and n - 1 gaps; the 41-wide example leaves 400 - 205
    // - 160 = 35, so half is 17.5 rounded. Set sizes that overrun the length make it negative.
    TBarLayout layout{w, g, length - n * w - (n - 1) * g};
    layout.half = TPlotvane::RoundPixel(layout.spare / 2);
    return layout;
}

// The drawing order matters: the filled plot area comes first, the value axis and its grid over
// it, then the border and the baseline over the grid. The area's pen matches its fill, so the area
// shows no outline of its own.
TBrushStyle DrawVerticalBarFrame(TPlotvane& pv, TGraphType graphType) {
    pv.PaintBackground();
    TCanvas& canvas = pv.FBitmap->Canvas();
    // The plot spans FMaxY - FYAxisNegative pixels above the origin row and FYAxisNegative below
    // it.
    const int top = pv.FOriginY - Word(pv.FMaxY - pv.FYAxisNegative);
    const int right = pv.FOriginX + pv.FMaxX;
    const int bottom = pv.FOriginY + pv.FYAxisNegative + 1;
    canvas.Brush.SetColor(pv.FPlotAreaColor);
    canvas.Pen.Color = pv.FPlotAreaColor;
    canvas.Rectangle(pv.FOriginX, top, right, bottom);
    canvas.Pen.Width = 1;

    pv.DrawVerticalValueAxis(graphType);
    // Taken after the value axis, which leaves its own brush style, and before the border switches
    // to a clear brush.
    const TBrushStyle style = canvas.Brush.Style();
    if (pv.FShowPlotBorder) {
        canvas.Pen.Color = pv.FGraphPen;
        canvas.Brush.SetStyle(TBrushStyle::bsClear);
        canvas.Rectangle(pv.FOriginX, top, right, bottom);
    }
    canvas.MoveTo(pv.FOriginX, pv.FOriginY);
    canvas.LineTo(right, pv.FOriginY);
    pv.TextBottom = pv.FOriginY + pv.FYAxisNegative;
    // The lowest tick text of a negative part hangs half a font height below the axis end, so
    // TextBottom starts there.
    if (pv.FYAxisNegative > 0 && pv.FShowNumbers) pv.TextBottom += TPlotvane::FontHeight(pv.FLabelFont) / 2;
    return style;
}

// Here the value axis runs along the columns with FMaxY's length and the category axis up the rows
// with FMaxX's, the reverse of the vertical frame.
TBrushStyle DrawHorizontalBarFrame(TPlotvane& pv, TGraphType graphType) {
    pv.PaintBackground();
    TCanvas& canvas = pv.FBitmap->Canvas();
    const int left = pv.FOriginX - pv.FYAxisNegative;
    const int top = pv.FOriginY - (pv.FMaxX - pv.FXAxisNegative) + 1;
    const int right = pv.FOriginX + pv.FMaxY - pv.FYAxisNegative + 1;
    const int bottom = pv.FOriginY + pv.FXAxisNegative + 1;
    canvas.Brush.SetColor(pv.FPlotAreaColor);
    canvas.Pen.Color = pv.FPlotAreaColor;
    canvas.Rectangle(left, top, right, bottom);
    canvas.Pen.Width = 1;

    pv.DrawHorizontalValueAxis(graphType);
    const TBrushStyle style = canvas.Brush.Style();
    if (pv.FShowPlotBorder) {
        canvas.Pen.Color = pv.FGraphPen;
        canvas.Brush.SetStyle(TBrushStyle::bsClear);
        canvas.Rectangle(left, top, right, bottom);
    }
    canvas.MoveTo(pv.FOriginX, pv.FOriginY);
    // The category axis rises from the origin over the full FMaxX, the length that LayOutBars
    // spreads the bars over.
    canvas.LineTo(pv.FOriginX, pv.FOriginY - pv.FMaxX);
    return style;
}

void SetBarReadBack(TPlotvane& pv, const TBarLayout& layout, std::size_t count, double perUnit, bool vertical) {
    // With no bars steps is -1, so last lies one pitch before first.
    const double steps = double(count) - 1;
    // The centre offset rounds the half-spare and the half-width separately. With half 10, width
    // 40, gap 40 and FOriginX 50, first is 80 and, for 5 bars, last is 80 + 4 × 80 = 400;
    // horizontal charts count rows upwards, so there the offsets are subtracted.
    const double toCentre = layout.half + TPlotvane::RoundPixel(layout.width / 2);
    const double first = vertical ? pv.FOriginX + toCentre : pv.FOriginY - toCentre;
    const double last = first + (vertical ? 1 : -1) * (steps * layout.gap + steps * layout.width);
    (vertical ? pv.FYPixelsPerUnit : pv.FXPixelsPerUnit) = perUnit;
    (vertical ? pv.FXPixelsPerUnit : pv.FYPixelsPerUnit) = layout.width + layout.gap;
    pv.FFirstBarPos = Integer(ToInteger(first));
    pv.FLastBarPos = Integer(ToInteger(last));
    pv.FReadYTop = pv.FYTop;
    pv.FReadYGrad = pv.FYGrad;
    // LayOutBars leaves width and gap whole and within Integer range, so these casts are exact.
    pv.FReadBarGap = Integer(layout.gap);
    pv.FReadBarWidth = Integer(layout.width);
}

double TPlotvane::ShownBarValue(double value) const {
    // Uses the vertical order of operations of Percent.
    return FShowPercent ? Percent(*this, value) : value;
}

void TPlotvane::SumBarValues() {
    // The sum takes absolute values, so the shares of bars of mixed sign add up to 100%.
    Total = 0;
    for (const auto& text : ValueList) Total += std::fabs(StoredValue(text));
}

void TPlotvane::DrawVBarChart() {
    // The guard is a local, so the settings are put back when the chart returns.
    const TSavedBarSettings saved(*this);
    PrepareBitmap(dgtVBar);
    // Unlike the horizontal value axis, the vertical one does not sum Total, so it is summed here
    // before any percentage is taken.
    SumBarValues();
    DrawVerticalBarFrame(*this, dgtVBar);

    const std::size_t n = NameList.size();
    const TBarLayout layout = LayOutBars(FBarWidth, FBarGap, FMaxX, n, true);
    // Read after the frame, so it uses the FYTop and FYOffset that the value axis leaves.
    const double u = PixelsPerUnit(*this);
    SetBarReadBack(*this, layout, n, u, true);

    TBarPainter painter(*this, layout, u, false);
    for (std::size_t i = 0; i < n; ++i) {
        const TBar bar = painter.Bar(i);
        const double left = layout.Near(double(i)) + FOriginX;
        const double right = layout.Far(double(i)) + FOriginX;
        // A bar covers the baseline row and reaches up, or down from it.
        const int a = bar.below ? 0 : 1;
        const int b = 1 - a;
        painter.DrawBar(bar, RoundPixel(left), FOriginY + a, RoundPixel(right),
                        FOriginY + b - painter.Reach(bar.height));
        painter.VerticalTotal(bar);
        painter.VerticalName(bar);
    }
}

void TPlotvane::DrawHBarChart() {
    const TSavedBarSettings saved(*this);
    PrepareBitmap(dgtHBar);
    DrawHorizontalBarFrame(*this, dgtHBar);  // its value axis sums Total

    const std::size_t n = NameList.size();
    const TBarLayout layout = LayOutBars(FBarWidth, FBarGap, FMaxX, n, false);
    TCanvas& canvas = FBitmap->Canvas();
    canvas.Font = FLabelFont;
    canvas.Pen.Width = 1;
    // TextLeft starts at the plot's left edge; the totals and names can only move it further left.
    TextLeft = FOriginX - FYAxisNegative;
    const double u = PixelsPerUnit(*this);
    SetBarReadBack(*this, layout, n, u, false);

    TBarPainter painter(*this, layout, u, true);
    for (std::size_t i = 0; i < n; ++i) {
        const TBar bar = painter.Bar(i);
        // Bar k's near edge is its lower row, because the category axis counts rows upwards from
        // the origin.
        const double lower = FOriginY - layout.Near(double(i));
        const double upper = FOriginY - layout.Far(double(i));
        const int reach = painter.Reach(bar.height);
        // Bars pointing right include the axis column, bars pointing left start after it.
        const bool left = !FShowPercent && bar.below;
        // A right-pointing bar of reach 30 runs from column FOriginX to FOriginX + 31; a
        // left-pointing one of reach -30 from FOriginX + 1 to FOriginX - 30.
        painter.DrawBar(bar, FOriginX + (left ? 1 : 0), RoundPixel(lower), FOriginX + reach + (left ? 0 : 1),
                        RoundPixel(upper));
        // Measured per name, since names on the same chart can differ in height.
        const int nameHeight = MeasureTextHeight(NameList[i]);
        painter.HorizontalTotal(bar, nameHeight);
        painter.HorizontalName(bar, nameHeight);
    }
}

}  // namespace pv
