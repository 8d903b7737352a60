// Vertical and horizontal stacked bar charts: one stack per group, its items piled
// in the order they were added, with value texts, stack totals and group names.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/barlayout.h"

namespace pv {

namespace {

// One segment: the sum of the items below it and its own value.
struct TSegment {
    // Index of the item in the stacked lists; it selects the value and colour and is passed to the
    // image map as both link index and stacked-item reference.
    Integer k;
    // Sum of the values of the items drawn before this one in the same stack, in value units.
    double base;
    double last;
};

// Holds what every segment of one chart needs: the plotvane, its canvas, the bar layout, pixels
// per value unit and the number pattern read once. Both stacked chart directions share it.
struct TStackPainter {
    TStackPainter(TPlotvane& pv, const TBarLayout& layout, double perUnit)
        : pv_(pv), canvas_(pv.FBitmap->Canvas()), layout_(layout), u_(perUnit), pattern_(pv.ValueFormat()) {}

    // Walks one stack's items bottom up, each with its colour in the brush, for
    // `segment` to draw; returns the stack's total.
    template <class Segment>
    double DrawStack(const std::vector<Integer>& items, Segment segment) {
        // `base` trails by one item: each step first adds the previous item's value, then reads
        // the current one. For values 3 and 5 the segments are (0, 3) and (3, 5) and the total is
        // 8; an empty stack returns 0.
        double base = 0, last = 0;
        for (Integer k : items) {
            base += last;
            last = pv_.StoredValue(pv_.StackedValueList[std::size_t(k)]);
            // The brush colour is set again for each item because BeginValue may change the brush
            // for the value text.
            canvas_.Brush.SetColor(SetColour(pv_.StackedColourList[std::size_t(k)], 0));
            segment(TSegment{k, base, last});
        }
        return base + last;
    }

    // Draws the segment and, when image-map data areas are on, records the same rectangle for item
    // k.
    void Rectangle(const TSegment& s, int x1, int y1, int x2, int y2) {
        canvas_.Rectangle(x1, y1, x2, y2);
        if (pv_.FUseImageMap && pv_.FIMDataArea)
            pv_.AddRectArea(x1, y1, x2, y2, s.k, {TAreaItem::TKind::Stacked, std::size_t(s.k)});
    }

    // The value text of a segment in the stacked-text font and background, or an
    // empty text when none is shown.
    std::u16string BeginValue(const TSegment& s) {
        // A segment whose value is exactly 0 gets no text, even when stacked values are shown.
        if (!pv_.FShowStackedValues || s.last == 0) return {};
        canvas_.Font = pv_.FStackedTextFont;
        if (pv_.FStackedTextTransparent) canvas_.Brush.SetStyle(TBrushStyle::bsClear);
        else canvas_.Brush.SetColor(pv_.FStackedTextBGColor);
        return pv_.AddPrefixSuffix(pv_.NumberText(s.last, pattern_));
    }

    // Value distance to pixels: with 2 pixels per unit, 3.4 units rounds from 6.8.
    int Px(double distance) const { return TPlotvane::RoundPixel(distance * u_); }

    // A zero total is shown only under FShowTotalIfZero.
    bool HasTotal(double total) const { return pv_.FShowBarTotal && (pv_.FShowTotalIfZero || total != 0); }
    std::u16string TotalText(double total) const { return pv_.AddPrefixSuffix(pv_.NumberText(total, pattern_)); }

    TPlotvane& pv_;
    TCanvas& canvas_;
    const TBarLayout& layout_;
    const double u_;
    const std::u16string pattern_;
};

// Value text beside or inside a vertical segment; the V variants read upward.
void DrawVerticalValue(TStackPainter& p, const TSegment& s, int left, int lo, int hi) {
    const std::u16string text = p.BeginValue(s);
    if (text.empty()) return;
    TPlotvane& pv = p.pv_;
    // Sums of a 32-bit width and positions up to 2^30 need more than 32 bits.
    const long long w = static_cast<long long>(p.layout_.width);
    const TStackedTextAlign align = pv.FStackedTextAlign;
    // The V alignments draw the text turned upward, so its height, not its width, lies across the
    // bar.
    const bool turned = align == dgstCentreV || align == dgstLeftV || align == dgstRightV;
    if (turned) p.canvas_.Font.Escapement = Upward;
    const long long width = pv.MeasureTextWidth(text);
    const long long height = pv.MeasureTextHeight(text);
    const long long across = turned ? height : width;  // the text's extent along the category axis
    long long x = left;
    switch (align) {
        case dgstCentreH:
        // Centres the text on the bar: left 10, w 20, across 6 gives (20 + 20 - 6) / 2 = 17.
        case dgstCentreV: x = (2LL * left + w - across) / 2; break;
        case dgstLeftH:
        // Outside the bar on the near side, with a 2-pixel gap.
        case dgstLeftV: x = left - across - 2; break;
        case dgstRightH:
        // Outside the bar, 3 pixels past its far edge.
        case dgstRightV: x = left + w + 3; break;
    }
    // Upward text starts at its lower end, so adding its width centres it between lo and hi.
    // Upright text subtracts its height: lo 100, hi 60, height 10 gives 75.
    const long long y = turned ? (0LL + lo + hi + width) / 2 : (0LL + lo + hi - height) / 2;
    // ClampPixel brings the wide sums back into the canvas's coordinate range.
    p.canvas_.TextOut(TPlotvane::ClampPixel(x), TPlotvane::ClampPixel(y), text);
}

// Value text of a horizontal segment, always upright, centred on its length.
void DrawHorizontalValue(TStackPainter& p, const TSegment& s, std::size_t i, int y1, int y2) {
    const std::u16string text = p.BeginValue(s);
    if (text.empty()) return;
    TPlotvane& pv = p.pv_;
    const long long width = pv.MeasureTextWidth(text);
    // The sum is the rectangle's x1 + x2 as drawn by DrawHStackedBarChart, so the text is centred
    // on the segment's drawn length.
    const long long x = (2LL * pv.FOriginX + 1 + p.Px(s.base) + p.Px(s.base + s.last) - width) / 2;
    long long y = 0;
    switch (pv.FStackedTextAlign) {
        case dgstCentreH:
        case dgstCentreV:
            y = pv.FOriginY - TPlotvane::RoundPixel(p.layout_.Centre(double(i), pv.MeasureTextHeight(u"X") / 2.0));
            break;
        case dgstLeftH:
        // y2 is the bar's upper edge, so the Left variants put the text above the bar.
        case dgstLeftV: y = y2 - pv.MeasureTextHeight(text) - 2; break;
        case dgstRightH:
        // y1 is the bar's lower edge, so the Right variants put the text just below the bar.
        case dgstRightV: y = y1 + 3; break;
    }
    p.canvas_.TextOut(TPlotvane::ClampPixel(x), TPlotvane::ClampPixel(y), text);
}

}  // namespace

// One pass, so thousands of groups cost no more than one.
std::vector<std::vector<Integer>> TPlotvane::StackedItemsByGroup() const {
    // emplace keeps the first position of a repeated group name, so later stacks with that name
    // stay empty.
    std::unordered_map<std::u16string_view, std::size_t> index;
    for (std::size_t g = 0; g < StackedGroupList.size(); ++g) index.emplace(StackedGroupList[g], g);
    std::vector<std::vector<Integer>> groups(StackedGroupList.size());
    // Items keep their order in StackedNameList, which is the order they pile in. Items whose
    // group is not listed are dropped.
    for (std::size_t k = 0; k < StackedNameList.size(); ++k)
        if (auto it = index.find(StackedItemGroup(StackedNameList[k])); it != index.end())
            groups[it->second].push_back(Integer(k));
    return groups;
}

// The group is the text before the last '='; an item without '=' yields an empty group.
std::u16string_view TPlotvane::StackedItemGroup(std::u16string_view item) {
    const std::size_t eq = item.rfind(u'=');
    return eq == std::u16string_view::npos ? std::u16string_view() : item.substr(0, eq);
}

// rfind gives npos without '='; npos + 1 wraps to 0, so the whole item is the name.
std::u16string_view TPlotvane::StackedItemName(std::u16string_view item) { return item.substr(item.rfind(u'=') + 1); }

void TPlotvane::DrawVStackedBarChart() {
    const TSavedBarSettings saved(*this);
    PrepareBitmap(dgtVStackedBar);
    FBitmap->Canvas().Pen.Width = 1;
    const TBrushStyle axisBrush = DrawVerticalBarFrame(*this, dgtVStackedBar);

    const std::size_t n = StackedGroupList.size();
    const TBarLayout layout = LayOutBars(FBarWidth, FBarGap, FMaxX, n, true);
    if (FYTop <= 0) return;  // a top at or below 0 given by the script: axes only
    // Pixels per unit on the positive side: FMaxY 400, no negative part and FYTop 200 give 2.
    const double u = Word(FMaxY - FYAxisNegative) / FYTop;
    SetBarReadBack(*this, layout, n, u, true);

    TStackPainter painter(*this, layout, u);
    TCanvas& canvas = FBitmap->Canvas();
    const auto groups = StackedItemsByGroup();
    for (std::size_t i = 0; i < n; ++i) {
        const int left = RoundPixel(layout.Near(double(i)) + FOriginX);
        const int right = RoundPixel(layout.Far(double(i)) + FOriginX);
        const double total = painter.DrawStack(groups[i], [&](const TSegment& s) {
            // lo lies one pixel below the stack's base line. With base 0, last 10 and 2 pixels per
            // unit, lo is FOriginY + 1 and hi is FOriginY - 20.
            const int lo = FOriginY + 1 - painter.Px(s.base);
            const int hi = FOriginY - painter.Px(s.base + s.last);
            painter.Rectangle(s, left, lo, right, hi);
            DrawVerticalValue(painter, s, left, lo, hi);
        });

        const std::u16string& group = StackedGroupList[i];
        canvas.Brush.SetColor(FLabelBGColour);
        canvas.Font = FLabelFont;
        if (FLabelTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
        if (FShowLabel) {
            if (FLabelVertical) {
                canvas.Font.Escapement = Upward;
                const int width = MeasureTextWidth(group);
                const int x = RoundPixel(FOriginX + layout.Centre(double(i), -MeasureTextHeight(group) / 2.0));
                // Upward text starts at its lower end, so starting at FOriginY + width + 3 ends it
                // 3 pixels below the axis. TextBottom keeps the lowest label extent.
                canvas.TextOut(x, FOriginY + width + 3, group);
                TextBottom = std::max(TextBottom, FOriginY + width + 3);
                // Reloading the label font drops the upward escapement before the next text.
                canvas.Font = FLabelFont;
            } else {
                const int x = RoundPixel(FOriginX + layout.Centre(double(i), -MeasureTextWidth(group) / 2.0));
                canvas.TextOut(x, FOriginY + 3, StackedItemName(group));
                TextBottom = std::max(TextBottom, FOriginY + FontHeight(FLabelFont) + 3);
            }
        }
        // The brush goes back to the frame's style and plot colour before the total and the next
        // stack.
        canvas.Brush.SetStyle(axisBrush);
        canvas.Brush.SetColor(FPlotAreaColor);

        if (!painter.HasTotal(total)) continue;
        const std::u16string text = painter.TotalText(total);
        const int x = RoundPixel(FOriginX + layout.Centre(double(i), -MeasureTextWidth(text) / 2.0));
        // The total sits above the top of the stack, one "X" height plus one pixel higher.
        canvas.TextOut(x, FOriginY - painter.Px(total) - MeasureTextHeight(u"X") - 1, text);
    }
}

void TPlotvane::DrawHStackedBarChart() {
    const TSavedBarSettings saved(*this);
    PrepareBitmap(dgtHStackedBar);
    FBitmap->Canvas().Pen.Width = 1;
    const TBrushStyle axisBrush = DrawHorizontalBarFrame(*this, dgtHStackedBar);

    const std::size_t n = StackedGroupList.size();
    const TBarLayout layout = LayOutBars(FBarWidth, FBarGap, FMaxX, n, false);
    if (FYTop <= 0) return;
    // TextLeft starts at the left end of the negative part and moves further left with each label
    // drawn.
    TextLeft = FOriginX - FYAxisNegative;
    const double u = Word(FMaxY - FYAxisNegative) / FYTop;
    SetBarReadBack(*this, layout, n, u, false);

    TStackPainter painter(*this, layout, u);
    TCanvas& canvas = FBitmap->Canvas();
    const auto groups = StackedItemsByGroup();
    for (std::size_t i = 0; i < n; ++i) {
        const int y1 = RoundPixel(FOriginY - layout.Near(double(i)));
        const int y2 = RoundPixel(FOriginY - layout.Far(double(i)));
        const double total = painter.DrawStack(groups[i], [&](const TSegment& s) {
            // Segments grow rightward from the origin; the extra pixel on x2 mirrors lo in the
            // vertical chart.
            painter.Rectangle(s, FOriginX + painter.Px(s.base), y1, FOriginX + 1 + painter.Px(s.base + s.last), y2);
            DrawHorizontalValue(painter, s, i, y1, y2);
        });

        canvas.Font = FLabelFont;
        canvas.Brush.SetColor(FPlotAreaColor);
        canvas.Brush.SetStyle(TBrushStyle::bsClear);
        if (painter.HasTotal(total)) {
            const int y = FOriginY - RoundPixel(layout.Centre(double(i), MeasureTextHeight(u"X") / 2.0));
            // The total is drawn 4 pixels right of the stack's end.
            canvas.TextOut(painter.Px(total) + FOriginX + 4, y, painter.TotalText(total));
        }

        if (FShowLabel) {
            const std::u16string& group = StackedGroupList[i];
            canvas.Brush.SetColor(FLabelBGColour);
            if (FLabelTransparent) canvas.Brush.SetStyle(TBrushStyle::bsClear);
            // Group labels end 3 pixels left of the axis.
            const int x = FOriginX - MeasureTextWidth(group) - 3;
            canvas.TextOut(x, FOriginY - RoundPixel(layout.Centre(double(i), MeasureTextHeight(group) / 2.0)), group);
            TextLeft = std::min(TextLeft, x);
        }
        canvas.Brush.SetStyle(axisBrush);
    }
}

}  // namespace pv
