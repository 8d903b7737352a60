// The chart model: construction, data entry, clearing and reading back.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/plotvane.h"

namespace pv {
namespace {

// Upper case of ASCII and Latin-1 letters; other characters unchanged.
char16_t FoldCase(char16_t c) {
    if (c >= u'a' && c <= u'z') return char16_t(c - 0x20);
    // Folds the Latin-1 small letters 0xE0 to 0xFE, skipping 0xF7, which is no letter; 0xFF is
    // left unchanged because the range stops at 0xFE.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 0x20);
    return c;
}

// A colour string as stored: six upper-case digits, black when it is no colour.
std::u16string ColourText(std::u16string_view colour) {
    // Round trip through the value: a text that is no colour gets the old colour 0 and comes back
    // as "000000", and any colour comes back in GetColour's six upper-case digits, so "ff0000" is
    // stored as "FF0000".
    return GetColour(SetColour(colour, 0));
}

std::u16string IntegerText(std::int64_t value) {
    // std::to_string gives only ASCII digits and a minus sign, so widening each char to char16_t
    // gives the same text.
    std::string ascii = std::to_string(value);
    return std::u16string(ascii.begin(), ascii.end());
}

template <typename List>
auto Item(const List& list, Integer index) -> const typename List::value_type* {
    // The sign test comes before the cast, so an index of -1 gives null instead of wrapping to a
    // huge size_t that could pass the bound check.
    return index >= 0 && std::size_t(index) < list.size() ? &list[index] : nullptr;
}

}  // namespace

std::u16string UpperCaseAscii(std::u16string_view s) {
    // Only a to z are raised here; Latin-1 letters keep their case, unlike FoldCase, so colour
    // texts are keyed by ASCII case alone.
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 0x20);
    return out;
}

int CompareTextIgnoringCase(std::u16string_view a, std::u16string_view b) {
    // Characters are compared after folding, by code unit; when one text is a prefix of the other,
    // the shorter sorts first, so "ab" comes before "AB C".
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool TSortedStrings::Add(std::u16string item) {
    // Binary search with the case-insensitive order finds the first item not less than `item`;
    // that is the only place an equal item can be.
    auto at = std::lower_bound(items_.begin(), items_.end(), item,
                               [](const std::u16string& x, const std::u16string& y) {
                                   return CompareTextIgnoringCase(x, y) < 0;
                               });
    // A case-insensitive duplicate is dropped and the spelling already stored stays: with "Apple"
    // present, Add("APPLE") returns false and the list keeps "Apple".
    if (at != items_.end() && CompareTextIgnoringCase(*at, item) == 0) return false;
    // Inserting at the lower bound keeps the list sorted, which IndexOf's binary search relies on.
    items_.insert(at, std::move(item));
    return true;
}

int TSortedStrings::IndexOf(std::u16string_view item) const {
    auto at = std::lower_bound(items_.begin(), items_.end(), item,
                               [](const std::u16string& x, std::u16string_view y) {
                                   return CompareTextIgnoringCase(x, y) < 0;
                               });
    if (at == items_.end() || CompareTextIgnoringCase(*at, item) != 0) return -1;
    // The position in the sorted list, not the order of adding: after adding "b" then "A",
    // IndexOf("b") is 1.
    return int(at - items_.begin());
}

// Only a reference to the settings is kept, so every stored text is written and parsed with the
// same settings for the engine's lifetime.
TPlotvane::TPlotvane(const FormatSettings& settings) : fs(settings) {}

TPlotvane::~TPlotvane() = default;

// Non-finite values have no text that reads back as a number of a chart: "0".
std::u16string StoredText(double value, const FormatSettings& fs) {
    return std::isfinite(value) ? FloatToStrG(value, 15, fs) : u"0";
}

std::u16string TPlotvane::StoredText(double value) const { return pv::StoredText(value, fs); }

double TPlotvane::StoredValue(std::u16string_view text) const {
    double value = 0;
    // Text that does not parse reads as 0, the same as a non-finite value stored as "0".
    return TryStrToFloat(text, value, fs) ? value : 0;
}

// As StoredValue(StoredText(value)), without the text: a point costs no text until asked.
TStoredNumber TPlotvane::StoredNumber(double value) const {
    double readBack = 0;
    // Gives the same value StoredValue would parse from StoredText's 15-digit text: NaN and
    // infinities become 0, and a failed read-back also becomes 0.
    if (!std::isfinite(value) || !TryReadBackG(value, 15, fs, readBack)) readBack = 0;
    return {value, readBack};
}

void TPlotvane::AddData(std::u16string_view name, double value, std::u16string_view colour) {
    // The three lists grow together, so index i names, values and colours the same item.
    NameList.emplace_back(name);
    ValueList.push_back(StoredText(value));
    if (colour == u"R" || colour == u"r") {
        // "R" or "r" takes the palette entry at FRNDColour as it is, in lower case, and then
        // advances the position, so successive items get successive entries.
        ColourList.emplace_back(RandomPalette(FRNDColour));
        NextRandomColour();
    } else {
        ColourList.push_back(ColourText(colour));
    }
}

void TLinePoints::Add(std::u16string colour, TStoredNumber x, TStoredNumber y, std::u16string name) {
    // Points mostly come a line at a time: the last point's run is tried before the look-up.
    if (runs_.empty() || runs_[lastRun_].Colour != colour) {
        // A new colour gets the next run number, runs_.size(); a known colour keeps its number.
        // Colours A, B, A give runs 0, 1, 0.
        const auto [at, isNew] = runOf_.try_emplace(colour, std::uint32_t(runs_.size()));
        if (isNew) {
            const TColor value = SetColour(colour, 0);
            runs_.push_back({std::move(colour), value, 0});
        }
        lastRun_ = at->second;
    }
    // The counts let Order place each run's points without sorting; the new entry makes order_
    // shorter than entries_, so the next read rebuilds it.
    ++runs_[lastRun_].Count;
    entries_.push_back({x, y, std::move(name), lastRun_});
}

void TLinePoints::Clear() {
    entries_.clear();
    // Reset together with runs_, so the next Add takes the lookup path and never indexes the
    // cleared runs.
    lastRun_ = 0;
    runs_.clear();
    runOf_.clear();
    order_.clear();
}

// Each run's first list index, then the entries dealt out in order of entry.
void TLinePoints::Order() const {
    // Counting sort: the prefix sums of the run counts give each run's first slot. With entries A,
    // B, A, next is [0, 2], and order_ becomes [0, 2, 1].
    std::vector<std::uint32_t> next(runs_.size());
    std::uint32_t start = 0;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        next[r] = start;
        start += std::uint32_t(runs_[r].Count);
    }
    order_.resize(entries_.size());
    for (std::size_t e = 0; e < entries_.size(); ++e) order_[next[entries_[e].Run]++] = std::uint32_t(e);
}

// Colour texts are compared upper-cased: "ff0000" joins the line of "FF0000".
void TPlotvane::AddPoint(double x, double y, std::u16string_view color,
                         std::u16string_view lineName) {
    // Both coordinates are read back now, so drawing needs no parsing and the texts are made only
    // when asked for.
    Points.Add(UpperCaseAscii(color), StoredNumber(x), StoredNumber(y), std::u16string(lineName));
}

void TPlotvane::AddStackedData(std::u16string_view group, std::u16string_view name, double value,
                               std::u16string_view colour) {
    // A linear search keeps each group once, in first-seen order.
    if (std::find(StackedGroupList.begin(), StackedGroupList.end(), group) ==
        StackedGroupList.end())
        StackedGroupList.emplace_back(group);
    StackedNameList.push_back(std::u16string(group) + u"=" + std::u16string(name));
    // Stacked values are stored as magnitudes; the sign is lost here.
    StackedValueList.push_back(StoredText(std::fabs(value)));
    StackedColourList.push_back(ColourText(colour));
}

void TPlotvane::AddAxisValue(TSortedStrings& list, double name, std::u16string_view value) {
    // The key is written with 7 significant digits, so two numbers that share those digits make
    // the same key text and the later label is dropped.
    list.Add(FloatToStrG(name, 7, fs) + u"=" + std::u16string(value));
}

void TPlotvane::AddXValue(double name, std::u16string_view value) {
    AddAxisValue(XAxisValues, name, value);
}

void TPlotvane::AddYValue(double name, std::u16string_view value) {
    AddAxisValue(YAxisValues, name, value);
}

void TPlotvane::AddText(std::u16string_view value, Integer x, Integer y, Single angle) {
    TextList.push_back({std::u16string(value), double(x), double(y), angle});
}

void TPlotvane::AddLineGraphText(std::u16string_view value, Single x, Single y, Single angle) {
    LineGraphTextList.push_back({std::u16string(value), double(x), double(y), angle});
}

void TPlotvane::AddMarker(double x, double y, TPointStyle pointStyle, Word pointSize,
                          std::u16string_view colour) {
    // The colour text is converted now; a text that is no colour gives black (0).
    MarkerList.push_back({x, y, pointStyle, pointSize, SetColour(colour, 0)});
}

void TPlotvane::AddExtraLine(Integer x1, Integer y1, Integer x2, Integer y2, Integer thickness,
                             TPenStyle penStyle, TColor colour) {
    std::u16string line;
    for (std::int64_t n : {std::int64_t(x1), std::int64_t(y1), std::int64_t(x2),
                           std::int64_t(y2), std::int64_t(thickness),
                           std::int64_t(static_cast<int>(penStyle)),
                           std::int64_t(static_cast<std::int32_t>(colour))}) {
        if (!line.empty()) line += u',';
        line += IntegerText(n);
    }
    ExtraLines.push_back(std::move(line));
}

void TPlotvane::AddMapArea(std::u16string_view url, std::u16string_view title,
                           std::u16string_view extra) {
    // The image map switch is set on the first area and ClearData leaves it set.
    FUseImageMap = true;
    IMURLList.emplace_back(url);
    IMTitleList.emplace_back(title);
    IMAreaExtra.emplace_back(extra);
}

void TPlotvane::AddCustomLegend(std::u16string_view value, std::u16string_view colour) {
    CustomLegendNameList.emplace_back(value);
    CustomLegendColourList.push_back(ColourText(colour));
}

// Settings, the random-colour position, the image-map switch and text, the axis
// labels and the custom legend stay.
void TPlotvane::ClearData() {
    for (TStrings* list : {&NameList, &ValueList, &ColourList, &IMURLList, &IMTitleList, &IMAreaExtra,
                           &StackedNameList, &StackedValueList, &StackedColourList,
                           &StackedGroupList, &ExtraLines})
        list->clear();
    Points.Clear();
    TextList.clear();
    LineGraphTextList.clear();
    MarkerList.clear();
    // The read-back values return to 0, as the header promises for the time after ClearData, so
    // queries made before the next rendering read 0.
    FXPixelsPerUnit = FYPixelsPerUnit = 0;
    FFirstBarPos = FLastBarPos = 0;
    FReadXGrad = FReadXTop = FReadYGrad = FReadYTop = 0;
    FReadBarGap = FReadBarWidth = 0;
    FLastRendering = TRendering::None;
}

void TPlotvane::ClearCustomLegend() {
    CustomLegendNameList.clear();
    CustomLegendColourList.clear();
}

void TPlotvane::ClearAxisLabels() {
    XAxisValues.Clear();
    YAxisValues.Clear();
}

std::u16string TPlotvane::ReadName(Integer index) const {
    const std::u16string* item = Item(NameList, index);
    return item ? *item : std::u16string();
}

double TPlotvane::ReadValue(Integer index) const {
    const std::u16string* item = Item(ValueList, index);
    // Out of range or unparsable, the value reads as 0.
    return item ? StoredValue(*item) : 0;
}

std::u16string TPlotvane::ReadColor(Integer index) const {
    const std::u16string* item = Item(ColourList, index);
    return item ? *item : u"000000";
}

}  // namespace pv
