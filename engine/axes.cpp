// Value axes and grid: the axis line, ticks, tick texts (numbers, percentages, dates
// or user labels) and grid lines of the one value axis that every chart with axes
// has; vertical for vertical bars, vertical stacked bars and the line graph,
// horizontal for the horizontal bar kinds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/plotvane.h"
#include "engine/ticks.h"
#include "platform/rounding.h"

namespace pv {

namespace {

// Largest value that the value axis of a graph type is scaled for. Stacked charts
// have no percent mode: the axis switches it off for good.
std::int64_t AxisMaximum(TPlotvane& pv, TGraphType graphType) {
    switch (graphType) {
        case dgtVBar:
        case dgtHBar: {
            std::int64_t m = pv.MaxBarValue();
            if (pv.FShowLinesWithBars && !pv.Points.empty()) m = std::max(m, pv.MaxPointY());
            return m;
        }
        case dgtLine: return pv.MaxPointY();
        case dgtVStackedBar:
        case dgtHStackedBar: pv.FShowPercent = false; return pv.MaxStackTotal();
        default: return 0;
    }
}

struct TPixelScale {
    double perTick = 0;  // pixels per graduation
    double perUnit = 1;  // pixels per value unit
};

// Values all at or below 0 with a negative part spread the scale over that part.
// The horizontal axis keeps the sign of the range on the positive side.
TPixelScale ValueScale(const TPlotvane& pv, std::int64_t maximum, Word length, bool signedRange) {
    TPixelScale scale;
    const double range = pv.FYTop - pv.FYOffset;
    if (range == 0) return scale;
    const bool positive = maximum > 0 || pv.FYAxisNegative == 0;
    const double pixels = positive ? length : pv.FYAxisNegative;
    const double divisor = positive && signedRange ? range : std::fabs(range);
    scale.perTick = pixels * (pv.FYGrad / divisor);
    scale.perUnit = pixels / std::fabs(range);
    return scale;
}

// Text of a tick: a percent text, the user label or the prefixed number (vertical
// axis: or date) text. The origin of a percent axis is 0% whatever the offset.
std::u16string TickText(TPlotvane& pv, double value, std::u16string_view pattern, bool vertical, bool origin) {
    if (pv.FShowPercent && origin) return u"0%";
    const std::u16string raw =
        vertical && pv.FUseYAxisDates ? pv.DateTimeText(value) : pv.NumberText(value, pattern);
    if (pv.FShowPercent) return raw + u"%";
    if (pv.FUseYAxisLabels) return pv.GetYAxisLabel(raw);
    return vertical ? pv.AddPrefixSuffixY(raw) : pv.AddPrefixSuffix(raw);
}

}  // namespace

void TPlotvane::DrawGrid(TGraphType graphType) {
    const std::int64_t maximum = AxisMaximum(*this, graphType);
    ScalePrelude(maximum);
    const Word ly = Word(FMaxY - FYAxisNegative);
    const double sy = ValueScale(*this, maximum, ly, false).perTick;

    TCanvas& canvas = FBitmap->Canvas();
    canvas.Pen.Color = FGridColour;
    canvas.Pen.Style = FGridStyle;
    canvas.Brush.SetStyle(TBrushStyle::bsClear);

    if (!FHideHGrid) {
        const Word lx = Word(FMaxX - FXAxisNegative);
        const int from = FXAxisNegative == 0 ? FOriginX : FOriginX + lx;
        const int to = FXAxisNegative == 0 ? FOriginX + FMaxX : FOriginX - FXAxisNegative;
        const auto line = [&](int y) {
            canvas.MoveTo(from, y);
            canvas.LineTo(to, y);
        };
        // Truncated where the axis rounds: a last part-graduation gets no line.
        const double count = std::trunc(std::fabs(FYTop - FYOffset) / FYGrad);
        const TTickScale ticks{FYGrad, FYOffset, FYTop, sy};
        ForPositiveTicks(*this, ticks, count, ly, [&](double, Integer d) { line(FOriginY - d); });
        ForNegativeTicks(ticks, FYAxisNegative, [&](double, Integer d) { line(FOriginY + d); });
    }

    if (graphType != dgtLine) return;
    const double sx = LineXScale();
    if (FHideVGrid) return;
    const int top = FOriginY - Word(FMaxY - FYAxisNegative);
    const int bottom = FOriginY + FYAxisNegative;
    const auto line = [&](int x) {
        canvas.MoveTo(x, bottom);
        canvas.LineTo(x, top);
    };
    // As many lines as the range holds graduations, however far they reach.
    const double count = std::trunc(std::fabs(FXTop - FXOffset) / FXGrad);
    const double unbounded = std::numeric_limits<double>::infinity();
    ForEachTick(count, sx, unbounded, [](double) { return false; }, [&](double, Integer d) { line(FOriginX + d); });
    ForNegativeTicks({FXGrad, FXOffset, FXTop, sx}, FXAxisNegative, [&](double, Integer d) { line(FOriginX - d); });
}

void TPlotvane::DrawVerticalValueAxis(TGraphType graphType) {
    const std::int64_t maximum = AxisMaximum(*this, graphType);
    if (FShowGrid) DrawGrid(graphType);

    const Word length = Word(FMaxY - FYAxisNegative);
    TCanvas& canvas = FBitmap->Canvas();
    canvas.Font = FLabelFont;
    canvas.Pen = TPen{FGraphPen, 1, TPenStyle::psSolid};
    canvas.Brush.SetColor(FBGColour);

    ScalePrelude(maximum);
    const TPixelScale scale = ValueScale(*this, maximum, length, false);
    YLinePX = scale.perUnit;

    canvas.MoveTo(FOriginX, FOriginY - length);
    canvas.LineTo(FOriginX, FOriginY + FYAxisNegative + 1);

    const std::u16string pattern = YValueFormat();
    const Integer halfHeight = RoundPixel(FontHeight(FLabelFont) / 2.0);
    TextLeft = FOriginX - FXAxisNegative;
    if (FXAxisNegative > 0 && FShowNumbers) TextLeft -= FontHeight(FLabelFont) / 2;

    // Tick texts end 2 pixels left of the tick, centred on its row.
    const auto text = [&](int y, std::u16string_view t) {
        const int x = FOriginX - FYMarkSize - MeasureTextWidth(t) - 2;
        canvas.TextOut(x, y - halfHeight, t);
        return x;
    };
    const auto tick = [&](double value, int y) {
        canvas.MoveTo(FOriginX - FYMarkSize, y);
        canvas.LineTo(FOriginX, y);
        canvas.Brush.SetColor(FLabelBGColour);
        if (FLabelTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
        if (FShowNumbers) TextLeft = std::min(TextLeft, text(y, TickText(*this, value, pattern, true, false)));
    };
    const double count = NearestEven(std::fabs(FYTop - FYOffset) / FYGrad);
    const TTickScale ticks{FYGrad, FYOffset, FYTop, scale.perTick};
    ForPositiveTicks(*this, ticks, count, length, [&](double v, Integer d) { tick(v, FOriginY - d); });
    ForNegativeTicks(ticks, FYAxisNegative, [&](double v, Integer d) { tick(v, FOriginY + d); });

    if (FXAxisNegative == 0 && FShowNumbers) text(FOriginY, TickText(*this, FYOffset, pattern, true, true));
}

void TPlotvane::DrawHorizontalValueAxis(TGraphType graphType) {
    const Word length = Word(FMaxY - FYAxisNegative);
    TCanvas& canvas = FBitmap->Canvas();
    canvas.Font = FLabelFont;
    canvas.Pen.Color = FGraphPen;
    canvas.Pen.Width = 1;
    canvas.Brush.SetColor(FBGColour);
    canvas.Brush.SetStyle(TBrushStyle::bsClear);

    if (graphType != dgtHStackedBar) SumBarValues();
    const std::int64_t maximum = AxisMaximum(*this, graphType);
    ScalePrelude(maximum);
    const double perTick = ValueScale(*this, maximum, length, true).perTick;

    canvas.MoveTo(FOriginX + length, FOriginY);
    canvas.LineTo(FOriginX - FYAxisNegative - 1, FOriginY);

    const std::u16string pattern = ValueFormat();
    TextBottom = 0;
    TFont turned = FLabelFont;
    turned.Escapement = Upward;
    const Integer halfHeight = RoundPixel(FontHeight(FLabelFont) / 2.0);
    const int textTop = FOriginY + FYMarkSize + 2;

    // Texts hang below the tick: turned ones end there, upright ones start there.
    const auto text = [&](int x, std::u16string_view t) {
        const int width = MeasureTextWidth(t);
        if (FXValuesVertical) {
            canvas.Font = turned;
            canvas.TextOut(x - halfHeight, textTop + width, t);
            canvas.Font = FLabelFont;
            return width;
        }
        canvas.TextOut(x - RoundPixel(width / 2.0), textTop, t);
        return FontHeight(FLabelFont);
    };
    const auto tick = [&](double value, int x) {
        canvas.MoveTo(x, FOriginY + FYMarkSize);
        canvas.LineTo(x, FOriginY);
        if (FShowGrid) {
            canvas.Pen.Color = FGridColour;
            canvas.Pen.Style = FGridStyle;
            canvas.MoveTo(x, FOriginY);
            canvas.LineTo(x, FOriginY - FMaxX);
            canvas.Pen.Color = FGraphPen;
            canvas.Pen.Style = TPenStyle::psSolid;
        }
        if (!FShowNumbers) return;
        const int extent = text(x, TickText(*this, value, pattern, false, false));
        TextBottom = FXValuesVertical ? std::max(TextBottom, extent) : extent;
    };
    const double count = NearestEven(std::fabs(FYTop - FYOffset) / FYGrad);
    const TTickScale ticks{FYGrad, FYOffset, FYTop, perTick};
    ForPositiveTicks(*this, ticks, count, length, [&](double v, Integer d) { tick(v, FOriginX + d); });
    ForNegativeTicks(ticks, FYAxisNegative, [&](double v, Integer d) { tick(v, FOriginX - d); });

    if (FShowNumbers) text(FOriginX, TickText(*this, FYOffset, pattern, false, true));
}

}  // namespace pv
