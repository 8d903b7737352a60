// Text alternatives of the last rendered graph: a description in plain sentences,
// its data as an HTML table, and the names that image-map areas carry as alt.
// Values are written as the chart writes them: its decimals, grouping, prefix
// and suffix, percentages and dates.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/markup.h"
#include "engine/plotvane.h"
#include "platform/errors.h"

namespace pv {

namespace {

// Up to this many items are all named; beyond it the largest and the smallest.
constexpr std::size_t ListedItems = 12;
// Names and titles longer than this are cut in the sentences (not in the table),
// so that a description stays short enough to be read out.
constexpr std::size_t LongestName = 120;

std::u16string_view KindName(TGraphType graphType) {
    switch (graphType) {
        case dgtPie: return u"Pie chart";
        case dgtVBar: return u"Vertical bar chart";
        case dgtHBar: return u"Horizontal bar chart";
        case dgtLine: return u"Line graph";
        case dgtVStackedBar: return u"Vertical stacked bar chart";
        case dgtHStackedBar: return u"Horizontal stacked bar chart";
    }
    return u"Chart";
}

std::u16string Count(std::size_t n, std::u16string_view noun) {
    std::u16string text;
    for (char c : std::to_string(n)) text += char16_t(c);
    text.append(u" ").append(noun);
    if (n != 1) text += u's';
    return text;
}

// A name fit for a sentence: control characters become blanks, a long name is
// cut (never inside a surrogate pair) and ends in an ellipsis, an empty one reads
// "unnamed".
std::u16string Sentence(std::u16string_view name) {
    if (name.empty()) return u"unnamed";
    std::size_t length = name.size();
    if (length > LongestName) {
        length = LongestName - 1;
        if (name[length - 1] >= 0xD800 && name[length - 1] < 0xDC00) --length;
    }
    std::u16string text(name.substr(0, length));
    std::ranges::replace_if(text, [](char16_t c) { return c < u' ' || c == 0x7F; }, u' ');
    if (length < name.size()) text += u'\u2026';
    return text;
}

// One item as the sentences and areas name it.
struct TItem {
    std::u16string name;
    std::u16string value;  // as the chart shows it
    double size;           // what ranks it: the drawn size
};

// "name (value)", or the value alone for an item without a name.
std::u16string Labelled(std::u16string_view name, std::u16string_view value) {
    std::u16string text(name);
    if (!text.empty()) text += u' ';
    return text.append(u"(").append(value).append(u")");
}

std::u16string Named(const TItem& item) { return Labelled(Sentence(item.name), item.value); }

// ": a, b, c" for a few items, else ". Largest: a; smallest: b".
std::u16string ItemsOrExtremes(const std::vector<TItem>& items, std::u16string_view largest,
                               std::u16string_view smallest) {
    if (items.empty()) return {};
    if (items.size() <= ListedItems) {
        std::u16string text = u": ";
        for (std::size_t i = 0; i < items.size(); ++i) text.append(i ? u", " : u"").append(Named(items[i]));
        return text;
    }
    const auto [low, high] = std::ranges::minmax_element(items, {}, &TItem::size);
    return u". " + std::u16string(largest) + u": " + Named(*high) + u"; " + std::u16string(smallest) + u": " +
           Named(*low);
}

// The value text of an axis: a date, a user label or the decorated number.
struct TAxis {
    bool dates;
    bool labels;
    std::u16string pattern;
    std::u16string (TPlotvane::*label)(std::u16string_view) const;
    std::u16string (TPlotvane::*decorate)(std::u16string_view) const;
};

TAxis XAxis(const TPlotvane& pv) {
    return {pv.FUseXAxisDates, pv.FUseXAxisLabels, pv.XValueFormat(), &TPlotvane::GetXAxisLabel,
            &TPlotvane::AddPrefixSuffixX};
}

TAxis YAxis(const TPlotvane& pv) {
    return {pv.FUseYAxisDates, pv.FUseYAxisLabels, pv.YValueFormat(), &TPlotvane::GetYAxisLabel,
            &TPlotvane::AddPrefixSuffixY};
}

// A value the axis cannot write as a date, or that has no label, is written as
// a number: a description never fails where the picture did not.
std::u16string AxisText(TPlotvane& pv, const TAxis& axis, double value) {
    if (axis.dates) {
        try {
            return pv.DateTimeText(value);
        } catch (const EConvertError&) {
        }
    }
    const std::u16string raw = pv.NumberText(value, axis.pattern);
    if (axis.labels) {
        const std::u16string label = (pv.*axis.label)(raw);
        if (!label.empty()) return label;
    }
    return (pv.*axis.decorate)(raw);
}

// The number of a pie wedge or bar: its share of `total` in percent mode.
std::u16string NamedValueText(const TPlotvane& pv, std::size_t i, double total) {
    const double value = pv.StoredValue(pv.ValueList[i]);
    const std::u16string pattern = pv.ValueFormat();
    if (!pv.FShowPercent) return pv.AddPrefixSuffix(pv.NumberText(value, pattern));
    if (total == 0) return pv.PercentText(0, pattern);
    // The horizontal bars divide last, as they do when drawn.
    const double percent = pv.FLastGraphType == dgtHBar ? std::fabs(value) * 100 / total
                                                        : std::fabs(value) * (100 / total);
    return pv.PercentText(percent, pattern);
}

TItem NamedItem(const TPlotvane& pv, std::size_t i, double total) {
    const double value = pv.StoredValue(pv.ValueList[i]);
    const bool bySize = pv.FLastGraphType == dgtPie || pv.FShowPercent;
    return {pv.NameList[i], NamedValueText(pv, i, total), bySize ? std::fabs(value) : value};
}

std::u16string PointText(TPlotvane& pv, std::size_t i, const TAxis& x, const TAxis& y) {
    return u"(" + AxisText(pv, x, pv.Points.XValue(i)) + u", " + AxisText(pv, y, pv.Points.YValue(i)) + u")";
}

std::u16string StackedValueText(const TPlotvane& pv, double value) {
    return pv.AddPrefixSuffix(pv.NumberText(value, pv.ValueFormat()));
}

std::u16string StackedName(const TPlotvane& pv, std::size_t k) {
    return std::u16string(TPlotvane::StackedItemName(pv.StackedNameList[k]));
}

double StackedValue(const TPlotvane& pv, Integer k) { return pv.StoredValue(pv.StackedValueList[std::size_t(k)]); }

// ---- The sentences of each family

std::u16string Heading(const TPlotvane& pv) {
    std::u16string text(KindName(pv.FLastGraphType));
    if (!pv.FTitle.empty()) text.append(u" \u201C").append(Sentence(pv.FTitle)).append(u"\u201D");
    return text;
}

double SumOfSizes(const TPlotvane& pv) {
    double total = 0;
    for (const auto& text : pv.ValueList) total += std::fabs(pv.StoredValue(text));
    return total;
}

std::u16string DescribeNamed(const TPlotvane& pv) {
    const double total = SumOfSizes(pv);
    std::vector<TItem> items;
    items.reserve(pv.NameList.size());
    for (std::size_t i = 0; i < pv.NameList.size(); ++i) items.push_back(NamedItem(pv, i, total));
    const std::u16string_view noun = pv.FLastGraphType == dgtPie ? u"slice" : u"bar";
    return Heading(pv) + u" with " + Count(items.size(), noun) + ItemsOrExtremes(items, u"Largest", u"smallest") + u".";
}

std::u16string DescribeLine(TPlotvane& pv) {
    const std::size_t n = pv.Points.size();
    std::u16string text = Heading(pv) + u" with " + Count(pv.Points.RunCount(), u"line") + u" and " + Count(n, u"point");
    if (n == 0) return text + u".";
    const TAxis x = XAxis(pv), y = YAxis(pv);
    const auto at = [&](std::size_t i) { return Sentence(pv.Points.Name(i)) + u" at " + PointText(pv, i, x, y); };
    if (n > ListedItems) {
        std::size_t high = 0, low = 0;
        for (std::size_t i = 1; i < n; ++i) {
            const double v = pv.Points.YValue(i);
            if (v > pv.Points.YValue(high)) high = i;
            if (v < pv.Points.YValue(low)) low = i;
        }
        return text + u". Highest point: " + at(high) + u"; lowest: " + at(low) + u".";
    }
    // Each line's points form one run in list order.
    text += u": ";
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0) text += at(i);
        else if (pv.Points.Run(i) != pv.Points.Run(i - 1)) text += u"; " + at(i);
        else text += u", " + PointText(pv, i, x, y);
    }
    return text + u".";
}

std::u16string DescribeStacked(const TPlotvane& pv) {
    const auto groups = pv.StackedItemsByGroup();
    std::size_t count = 0;
    for (const auto& items : groups) count += items.size();
    std::u16string text = Heading(pv) + u" with " + Count(groups.size(), u"group") + u" and " + Count(count, u"item");
    if (count > ListedItems) {
        std::vector<TItem> all;
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (Integer k : groups[g]) {
                const double value = StackedValue(pv, k);
                all.push_back({StackedName(pv, std::size_t(k)) + u" in " + pv.StackedGroupList[g],
                               StackedValueText(pv, value), value});
            }
        return text + ItemsOrExtremes(all, u"Largest", u"smallest") + u".";
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        text += g ? u"; " : u": ";
        text += Sentence(pv.StackedGroupList[g]) + u" has ";
        double total = 0;
        for (Integer k : groups[g]) {
            const double value = StackedValue(pv, k);
            total += value;
            text += Named({StackedName(pv, std::size_t(k)), StackedValueText(pv, value), value}) + u", ";
        }
        text += u"total " + StackedValueText(pv, total);
    }
    return text + u".";
}

// ---- The table

struct THtmlTable {
    std::u16string html;

    void Cell(std::u16string_view tag, std::u16string_view text, std::u16string_view attributes = {}) {
        html.append(u"<").append(tag).append(attributes).append(u">");
        AppendEscaped(html, text, TQuotes::Both);
        html.append(u"</").append(tag).append(u">");
    }
    void Head(std::initializer_list<std::u16string_view> names) {
        html += u"<thead><tr>";
        for (auto name : names) Cell(u"th", name, u" scope=\"col\"");
        html += u"</tr></thead>\n<tbody>\n";
    }
    // A row headed by its first text.
    void Row(std::u16string_view head, std::initializer_list<std::u16string_view> cells) {
        html += u"<tr>";
        Cell(u"th", head, u" scope=\"row\"");
        for (auto cell : cells) Cell(u"td", cell);
        html += u"</tr>\n";
    }
};

std::u16string_view Either(const std::u16string& text, std::u16string_view otherwise) {
    return text.empty() ? otherwise : std::u16string_view(text);
}

void TabulateNamed(const TPlotvane& pv, THtmlTable& table) {
    const double total = SumOfSizes(pv);
    table.Head({u"Name", u"Value"});
    for (std::size_t i = 0; i < pv.NameList.size(); ++i) table.Row(pv.NameList[i], {NamedValueText(pv, i, total)});
}

void TabulateLine(TPlotvane& pv, THtmlTable& table) {
    const TAxis x = XAxis(pv), y = YAxis(pv);
    table.Head({u"Line", Either(pv.FXAxisText, u"X"), Either(pv.FYAxisText, u"Y")});
    for (std::size_t i = 0; i < pv.Points.size(); ++i)
        table.Row(pv.Points.Name(i), {AxisText(pv, x, pv.Points.XValue(i)), AxisText(pv, y, pv.Points.YValue(i))});
}

void TabulateStacked(const TPlotvane& pv, THtmlTable& table) {
    const auto groups = pv.StackedItemsByGroup();
    table.Head({u"Group", u"Name", u"Value"});
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (Integer k : groups[g])
            table.Row(pv.StackedGroupList[g], {StackedName(pv, std::size_t(k)), StackedValueText(pv, StackedValue(pv, k))});
}

}  // namespace

std::u16string TPlotvane::AltText() {
    if (FLastRendering == TRendering::None) return {};
    switch (FLastGraphType) {
        case dgtLine: return DescribeLine(*this);
        case dgtVStackedBar:
        case dgtHStackedBar: return DescribeStacked(*this);
        default: return DescribeNamed(*this);
    }
}

std::u16string TPlotvane::DataTableHTML() {
    if (FLastRendering == TRendering::None) return {};
    THtmlTable table;
    table.html = u"<table>\n";
    table.Cell(u"caption", Either(FTitle, KindName(FLastGraphType)));
    table.html += u"\n";
    switch (FLastGraphType) {
        case dgtLine: TabulateLine(*this, table); break;
        case dgtVStackedBar:
        case dgtHStackedBar: TabulateStacked(*this, table); break;
        default: TabulateNamed(*this, table);
    }
    table.html += u"</tbody>\n</table>\n";
    return std::move(table.html);
}

std::u16string TPlotvane::AreaAlt(const TAreaItem& item) {
    using enum TAreaItem::TKind;
    switch (item.kind) {
        case Named: return Labelled(NameList[item.index], NamedValueText(*this, item.index, Total));
        case Point: {
            const std::u16string& name = Points.Name(item.index);
            const std::u16string point = PointText(*this, item.index, XAxis(*this), YAxis(*this));
            return name.empty() ? point : name + u" at " + point;
        }
        case Stacked: {
            const std::u16string_view group = StackedItemGroup(StackedNameList[item.index]);
            return Labelled(StackedName(*this, item.index) + u" in " + std::u16string(group),
                            StackedValueText(*this, StackedValue(*this, Integer(item.index))));
        }
        case Line: return Points.Name(item.index);
        case Custom: return CustomLegendNameList[item.index];
        case Trend: return FTrendLineName;
        case None: break;
    }
    return {};
}

}  // namespace pv
