// The line graph: the frame with its plot area and X axis, the series of lines
// with their point symbols and image-map circles, and the point symbols that
// markers and lines over bars share.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/keep.h"
#include "engine/plotvane.h"
#include "engine/ticks.h"
#include "platform/rounding.h"

namespace pv {

namespace {

// The plot area: its frame grown by the label size where the negative parts
// carry tick texts. Right and bottom are included.
struct TPlotArea {
    std::int64_t left, top, right, bottom;
};

TPlotArea PlotAreaOf(const TPlotvane& pv) {
    const std::int64_t f = std::abs(std::int64_t(pv.FLabelFont.Size));
    const bool numbers = pv.FShowNumbers;
    TPlotArea a{pv.FOriginX - std::int64_t(pv.FXAxisNegative),
                std::int64_t(pv.FOriginY) + pv.FYAxisNegative - pv.FMaxY,
                std::int64_t(pv.FOriginX) + pv.FMaxX - pv.FXAxisNegative,
                std::int64_t(pv.FOriginY) + pv.FYAxisNegative};
    if (pv.FXAxisNegative > 0 && numbers) a.top -= f;
    if (pv.FYAxisNegative > 0 && numbers) a.right += f;
    if (pv.FXAxisNegative > 0 && pv.FYAxisNegative > 0 && numbers) {
        a.left -= f;
        a.bottom += f;
    }
    return a;
}

void DrawPlotRectangle(TPlotvane& pv, const TPlotArea& a) {
    pv.FBitmap->Canvas().Rectangle(TPlotvane::ClampPixel(a.left), TPlotvane::ClampPixel(a.top),
                                   TPlotvane::ClampPixel(a.right + 1), TPlotvane::ClampPixel(a.bottom + 1));
}

// Writes the X tick texts of one render: numbers or dates, prefix and suffix or
// the user's labels, upright or reading upwards below the tick.
class TXTickTexts {
public:
    explicit TXTickTexts(TPlotvane& pv) : pv_(pv), pattern_(pv.XValueFormat()), h_(TPlotvane::FontHeight(pv.FLabelFont)) {}

    // The text of a tick value: the label lookup takes the undecorated text.
    std::u16string TickText(double value) {
        const std::u16string raw = Undecorated(value);
        return pv_.FUseXAxisLabels ? pv_.GetXAxisLabel(raw) : pv_.AddPrefixSuffixX(raw);
    }

    // The origin's text: its label is looked up by the general form of the value.
    std::u16string OriginText(double value) {
        if (pv_.FUseXAxisLabels) return pv_.GetXAxisLabel(FloatToStrG(value, 15, pv_.fs));
        return pv_.AddPrefixSuffixX(Undecorated(value));
    }

    // Writes t for the tick at column x; `shift` moves a turned text left of the
    // tick. Returns the lowest row the text reaches.
    std::int64_t Write(std::int64_t x, std::u16string_view t, std::int64_t shift) {
        TCanvas& canvas = pv_.FBitmap->Canvas();
        canvas.Brush.SetColor(pv_.FLabelBGColour);
        if (pv_.FLabelTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
        const std::int64_t w = pv_.MeasureTextWidth(t);
        const std::int64_t below = std::int64_t(pv_.FOriginY) + pv_.FXMarkSize;
        if (pv_.FXValuesVertical) {
            canvas.TextOut(TPlotvane::ClampPixel(x - shift), TPlotvane::ClampPixel(below + w + 2), t);
            return below + w + 2;
        }
        canvas.TextOut(TPlotvane::ClampPixel(x - TPlotvane::RoundPixel(w / 2.0)), TPlotvane::ClampPixel(below + 2), t);
        return below + h_ + 2;
    }

    Integer HalfHeight() const { return TPlotvane::RoundPixel(h_ / 2.0); }

private:
    std::u16string Undecorated(double value) {
        return pv_.FUseXAxisDates ? pv_.DateTimeText(value) : pv_.NumberText(value, pattern_);
    }

    TPlotvane& pv_;
    std::u16string pattern_;
    Integer h_;
};

}  // namespace

TPoint TPlotvane::LinePixel(double x, double y) const {
    return {ClampPixel(std::int64_t(FOriginX) + RoundPixel(XLinePX * (x - FXOffset))),
            ClampPixel(std::int64_t(FOriginY) - RoundPixel(YLinePX * (y - FYOffset)))};
}

void TPlotvane::DrawLineGraph() {
    // An automatic choice lives for this render only, even one that fails.
    const TKeep scale(FXGrad, FXTop, FYGrad, FYTop);
    PrepareBitmap(dgtLine);
    PaintBackground();
    TCanvas& canvas = FBitmap->Canvas();

    const TPlotArea area = PlotAreaOf(*this);
    canvas.Pen.Color = FPlotAreaColor;
    canvas.Brush.SetColor(FPlotAreaColor);
    DrawPlotRectangle(*this, area);

    DrawVerticalValueAxis(dgtLine);
    DrawLineXAxis();
    if (FShowPlotBorder) {
        canvas.Pen.Color = FGraphPen;
        canvas.Brush.SetStyle(TBrushStyle::bsClear);
        DrawPlotRectangle(*this, area);
    }
    DrawLineSeries();
}

void TPlotvane::DrawLineXAxis() {
    const double spacing = LineXScale();
    const std::int64_t positive = Word(FMaxX - FXAxisNegative);

    TCanvas& canvas = FBitmap->Canvas();
    canvas.Pen.Color = FGraphPen;
    canvas.Pen.Width = 1;
    canvas.Pen.Style = TPenStyle::psSolid;
    const TFont savedFont = canvas.Font;
    const TBrushStyle savedStyle = canvas.Brush.Style();
    canvas.Font = FLabelFont;
    canvas.Font.Escapement = FXValuesVertical ? Upward : 0;

    canvas.MoveTo(ClampPixel(FOriginX + positive), FOriginY);
    canvas.LineTo(FOriginX - FXAxisNegative - 1, FOriginY);

    TXTickTexts texts(*this);
    std::int64_t bottom = std::int64_t(FOriginY) + FYAxisNegative;
    if (FYAxisNegative > 0 && FShowNumbers) bottom += FontHeight(FLabelFont) / 2;

    const auto tick = [&](double value, std::int64_t offset) {
        const std::int64_t x = std::int64_t(FOriginX) + offset;
        canvas.MoveTo(ClampPixel(x), ClampPixel(std::int64_t(FOriginY) + FXMarkSize));
        canvas.LineTo(ClampPixel(x), FOriginY);
        if (FShowNumbers) bottom = std::max(bottom, texts.Write(x, texts.TickText(value), texts.HalfHeight()));
    };

    // Ticks 1 to n right of the origin, up to the axis end; left of it as many as fit.
    const double n = NearestEven(std::fabs(FXTop - FXOffset) / FXGrad);
    const TTickScale ticks{FXGrad, FXOffset, FXTop, spacing};
    ForPositiveTicks(*this, ticks, n, double(positive), tick);
    ForNegativeTicks(ticks, FXAxisNegative, [&](double v, Integer d) { tick(v, -std::int64_t(d)); });
    if (FYAxisNegative == 0 && FShowNumbers)
        texts.Write(FOriginX, texts.OriginText(FXOffset), RoundPixel(std::abs(double(FLabelFont.Size)) / 2));

    TextBottom = ClampPixel(bottom);
    canvas.Brush.SetStyle(savedStyle);
    canvas.Font = savedFont;
}

void TPlotvane::DrawLineSeries() {
    FXPixelsPerUnit = XLinePX;
    FYPixelsPerUnit = YLinePX;
    FReadXGrad = FXGrad;
    FReadXTop = FXTop;
    FReadYGrad = FYGrad;
    FReadYTop = FYTop;

    const std::size_t n = Points.size();
    FWork.Spend(n);  // each point is visited whether or not it draws
    std::vector<TPoint> pixels(n);
    for (std::size_t i = 0; i < n; ++i) pixels[i] = LinePixel(Points.XValue(i), Points.YValue(i));

    // A change of colour text starts the next line.
    TCanvas& canvas = FBitmap->Canvas();
    canvas.Pen.Width = FLineWidth;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0 || Points.Run(i) != Points.Run(i - 1)) {
            canvas.Pen.Color = Points.ColourValue(i);
            canvas.MoveTo(pixels[i].x, pixels[i].y);
        } else if (FShowLine) {
            canvas.LineTo(pixels[i].x, pixels[i].y);
        }
    }
    canvas.Pen.Width = 1;

    // Symbols over all lines; circles for the points that have a link entry.
    const bool areas = FUseImageMap && FIMDataArea;
    for (std::size_t i = 0; i < n; ++i) {
        if (FPointStyle != dgpsNone) {
            const TColor colour = Points.ColourValue(i);
            canvas.Pen.Color = colour;
            DrawPoint(pixels[i].x, pixels[i].y, FPointStyle, FPointSize, colour);
        }
        if (areas) AddCircleArea(pixels[i].x, pixels[i].y, Integer(i), {TAreaItem::TKind::Point, i});
    }
}

void TPlotvane::DrawPoint(Integer x, Integer y, TPointStyle style, Word size, TColor colour) {
    TCanvas& canvas = FBitmap->Canvas();
    const TColor penColour = canvas.Pen.Color;
    canvas.Pen.Color = colour;
    canvas.Brush.SetStyle(TBrushStyle::bsClear);
    const Integer s = size;
    const auto line = [&canvas](Integer x1, Integer y1, Integer x2, Integer y2) {
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    const auto filled = [&](std::span<const TPoint> polygon) {
        canvas.Brush.SetColor(colour);
        canvas.Polygon(polygon);
        canvas.Brush.SetColor(FBGColour);
    };
    const auto triangle = [&](Integer base, Integer apex) {
        const Integer h = RoundPixel(0.866 * s);
        filled(std::array<TPoint, 3>{{{x - s, y + base * h}, {x + s, y + base * h}, {x, y + apex * h}}});
    };
    switch (style) {
        case dgpsNone: break;
        case dgpsDot:
            canvas.Brush.SetColor(colour);
            canvas.Ellipse(x - s, y - s, x + s, y + s);
            canvas.Brush.SetColor(FBGColour);
            break;
        case dgpsCircle: canvas.Ellipse(x - s, y - s, x + s, y + s); break;
        case dgpsDCross:
            line(x - s, y - s, x + s + 1, y + s + 1);
            line(x - s, y + s, x + s + 1, y - s - 1);
            break;
        case dgpsVCross:
            line(x, y - s, x, y + s + 1);
            line(x - s, y, x + s + 1, y);
            break;
        case dgpsSquare:
            canvas.Brush.SetColor(colour);
            canvas.Rectangle(x - s, y - s, x + s, y + s);
            canvas.Brush.SetColor(FBGColour);
            break;
        case dgpsDiamond: {
            const Integer left = RoundPixel(x - 0.577 * s), right = RoundPixel(x + 0.577 * s);
            filled(std::array<TPoint, 4>{{{left, y}, {x, y + s}, {right, y}, {x, y - s}}});
            break;
        }
        case dgpsTriangleU: triangle(1, -1); break;
        case dgpsTriangleD: triangle(-1, 1); break;
    }
    canvas.Brush.SetStyle(TBrushStyle::bsSolid);
    canvas.Pen.Color = penColour;
}

}  // namespace pv
