// Legends: a framed block of entries, each a coloured square and a text. The
// three graph families differ only in where the entries come from.
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "engine/plotvane.h"

namespace pv {

namespace {

struct TLegendEntry {
    std::u16string_view text;  // views into the model's lists, valid for the step
    TColor colour = 0;
    TAreaItem item;  // what the entry's areas name in their alt texts
    long long width = 0;
};

enum class TLegendKind { Named, Lines, Stacked };

// Layout sums can outgrow 32 bits with thousands of entries and large squares.
int Px(long long v) { return TPlotvane::ClampPixel(v); }

// One entry per line: each line's points are contiguous, so a change of colour
// starts the next line.
void AddLineEntries(const TPlotvane& pv, std::vector<TLegendEntry>& entries) {
    std::optional<std::size_t> remembered;  // the run of the last entry
    for (std::size_t i = 0; i < pv.Points.size(); ++i) {
        const std::size_t run = pv.Points.Run(i);
        if (run == remembered) continue;
        if (pv.FLegendHideEmptyNames && pv.Points.Name(i).empty()) continue;
        entries.push_back({pv.Points.Name(i), pv.Points.ColourValue(i), {TAreaItem::TKind::Line, i}});
        remembered = run;
    }
}

void AddCustomEntries(const TPlotvane& pv, std::vector<TLegendEntry>& entries) {
    const std::size_t n = std::min(pv.CustomLegendNameList.size(), pv.CustomLegendColourList.size());
    for (std::size_t i = 0; i < n; ++i)
        entries.push_back({pv.CustomLegendNameList[i], SetColour(pv.CustomLegendColourList[i], 0),
                           {TAreaItem::TKind::Custom, i}});
}

// Item index of legend position k in a list of n items.
std::size_t ItemIndex(const TPlotvane& pv, std::size_t k, std::size_t n) {
    return pv.FLegendInvert ? n - 1 - k : k;
}

void DrawEntries(TPlotvane& pv, std::vector<TLegendEntry>& entries, TLegendKind kind) {
    TCanvas& canvas = pv.FBitmap->Canvas();
    canvas.Font = pv.FLegendFont;
    canvas.Brush.SetColor(pv.FLegendBGColour);

    const long long n = static_cast<long long>(entries.size());
    const long long s = pv.FSquare;
    const long long p = pv.FPadding;
    const long long h = TPlotvane::FontHeight(pv.FLegendFont);
    long long widest = 0;
    long long widths = 0;
    for (auto& entry : entries) {
        entry.width = pv.MeasureTextWidth(entry.text);
        widest = std::max(widest, entry.width);
        widths += entry.width;
    }
    const long long rs = n > 0 && s < h ? h + p : s + p;  // row step
    const bool vertical = pv.FLegendVertical;
    const long long w = vertical ? widest + 3 * p + s : widths + (2 * n + 1) * p + n * s;
    const long long ht = vertical ? n * rs + p : rs + p;

    const TTextAlignment anchor = TPlotvane::TextAlignment(pv.FLegendAlign);
    const long long dx = anchor.h == THAlign::Left ? 0 : anchor.h == THAlign::Centre ? w / 2 : w;
    const long long dy = anchor.v == TVAlign::Top ? 0 : anchor.v == TVAlign::Baseline ? ht / 2 : ht;
    const long long left = pv.FLegendX - dx;
    const long long top = pv.FLegendY - dy;

    canvas.Pen.Color = pv.FShowLegendBox ? pv.FLegendFont.Color : pv.FLegendBGColour;
    canvas.Rectangle(Px(left), Px(top), Px(left + w), Px(top + ht));

    const bool areas = kind != TLegendKind::Stacked && pv.FUseImageMap && pv.FIMLegend;
    const long long halfS = TPlotvane::RoundPixel(s / 2.0);
    const long long halfH = TPlotvane::RoundPixel(h / 2.0);
    long long y = pv.FLegendY + TPlotvane::RoundPixel((rs + p) / 2.0);
    long long before = 0;  // widths of the entries before k, in a row
    for (long long k = 0; k < n; ++k) {
        const TLegendEntry& entry = entries[std::size_t(k)];
        long long sqLeft, sqTop, textX;
        if (vertical) {
            sqLeft = left + p;
            sqTop = y - halfS - dy;
            textX = left + 2 * p + s;
        } else {
            sqLeft = left + (2 * k + 1) * p + k * s + before;
            sqTop = kind == TLegendKind::Stacked ? y - halfS - dy : top + (ht - s) / 2;
            textX = left + (2 * k + 2) * p + (k + 1) * s + before;
        }
        const long long textY = y - halfH - dy;

        canvas.Pen.Color = pv.FLegendFont.Color;
        canvas.Brush.SetColor(entry.colour);
        canvas.Rectangle(Px(sqLeft), Px(sqTop), Px(sqLeft + s), Px(sqTop + s));
        canvas.Brush.SetColor(pv.FLegendBGColour);
        canvas.TextOut(Px(textX), Px(textY), entry.text);

        if (areas) {
            const long long textBottom = !vertical && kind == TLegendKind::Named ? textY + h : y + halfH - dy;
            pv.AddRectArea(Px(sqLeft), Px(sqTop), Px(sqLeft + s), Px(sqTop + s), Integer(k), entry.item);
            pv.AddRectArea(Px(textX), Px(textY), Px(textX + entry.width), Px(textBottom), Integer(k), entry.item);
        }
        if (vertical) y += rs;
        else before += entry.width;
    }
}

// Orders texts as the stacked legend compares them: without regard to case.
struct TTextLessIgnoringCase {
    bool operator()(std::u16string_view a, std::u16string_view b) const {
        return CompareTextIgnoringCase(a, b) < 0;
    }
};

}  // namespace

void TPlotvane::DrawLegend(TGraphType graphType) {
    if (!FShowLegend) return;
    std::vector<TLegendEntry> entries;
    if (FCustomLegend) {
        AddCustomEntries(*this, entries);
    } else {
        const std::size_t n = NameList.size();
        entries.reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = ItemIndex(*this, k, n);
            if (FLegendHideEmptyNames && NameList[i].empty()) continue;
            entries.push_back({NameList[i], SetColour(ColourList[i], 0), {TAreaItem::TKind::Named, i}});
        }
        if (graphType == dgtVBar || graphType == dgtHBar) {
            // The colour as its text would give it back: the high byte dropped.
            if (FShowTrendLine && !FTrendLineName.empty())
                entries.push_back({FTrendLineName, FTrendLineColour & 0xFFFFFF, {TAreaItem::TKind::Trend}});
            if (FShowLinesWithBars) AddLineEntries(*this, entries);
        }
    }
    DrawEntries(*this, entries, TLegendKind::Named);
}

void TPlotvane::DrawLineLegend() {
    if (!FShowLegend) return;
    std::vector<TLegendEntry> entries;
    if (FCustomLegend) AddCustomEntries(*this, entries);
    else AddLineEntries(*this, entries);
    DrawEntries(*this, entries, TLegendKind::Lines);
}

void TPlotvane::DrawStackedLegend() {
    if (!FShowLegend) return;
    std::vector<TLegendEntry> entries;
    std::set<std::u16string_view, TTextLessIgnoringCase> seen;
    const std::size_t n = StackedNameList.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = ItemIndex(*this, k, n);
        // The item is "group=name": the name is the text after the last "=".
        const std::u16string_view name = StackedItemName(StackedNameList[i]);
        if (FLegendHideEmptyNames && name.empty()) continue;
        if (!seen.insert(name).second) continue;
        entries.push_back({name, SetColour(StackedColourList[i], 0), {}});
    }
    if (FShowLinesWithBars) AddLineEntries(*this, entries);

    TBrush& brush = FBitmap->Canvas().Brush;
    const TBrushStyle style = brush.Style();
    brush.SetStyle(TBrushStyle::bsSolid);
    DrawEntries(*this, entries, TLegendKind::Stacked);
    brush.SetStyle(style);
}

}  // namespace pv
