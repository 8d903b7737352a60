// Axis scaling: largest values, the automatic scale, the value-axis prelude, the
// end-of-axis test, the line graph's X scale and the lookup of user tick labels.
//
// Whole-number arithmetic on values that come from scripts is done in doubles
// (exact up to 2^53) or saturated into the integer type, so that huge, infinite or
// NaN settings give some scale instead of an overflow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_map>

#include "engine/plotvane.h"
#include "platform/errors.h"
#include "platform/rounding.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

// ceil(v) as a 64-bit integer, saturated; NaN counts as 0.
std::int64_t CeilToInt64(double v) {
    if (std::isnan(v)) return 0;
    const double c = std::ceil(v);
    if (c >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
    if (c < -0x1p63) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(c);
}

// The largest of value(0) to value(n - 1) rounded up to a whole number; 0 when
// none is above 0. Rounding up keeps the order, so only the largest is rounded.
template <typename Value>
std::int64_t LargestCeil(std::size_t n, Value value) {
    double largest = 0;
    for (std::size_t i = 0; i < n; ++i) largest = std::max(largest, value(i));  // not a number: passed over
    return CeilToInt64(largest);
}

// Axis pixels per tick for a spacing of n label-font sizes; 0 when no tick fits.
std::int64_t TicksPerAxis(Word axisLength, int fontSize, int n) {
    const std::int64_t spacing = std::int64_t(fontSize) * n;
    return spacing == 0 ? 0 : axisLength / spacing;
}

// The offset rule, then the automatic scale where top or graduation is 0.
void ChooseScale(const TPlotvane& pv, double& grad, double& top, double& offset,
                 std::int64_t maxValue, Word axisLength) {
    if (top != 0 && offset >= top) offset = 0;
    if (top == 0 || grad == 0) pv.AutoScale(grad, top, offset, maxValue, axisLength);
}

std::u16string LookUpLabel(const TSortedStrings& labels, std::u16string_view valueText,
                           const FormatSettings& fs) {
    std::u16string plain;
    for (char16_t c : valueText)
        if (c != fs.ThousandSeparator) plain += c;
    double value = 0;
    if (!TryStrToFloat(plain, value, fs))
        throw EConvertError("'" + ToUtf8(valueText) + "' is not a valid floating point value.");
    const std::u16string key = FloatToStrG(value, 15, fs);
    for (const auto& item : labels) {
        const std::size_t eq = item.find(u'=');
        const std::u16string_view name = std::u16string_view(item).substr(0, eq);
        if (CompareTextIgnoringCase(name, key) == 0)
            return eq == std::u16string::npos ? std::u16string() : item.substr(eq + 1);
    }
    return {};
}

}  // namespace

std::int64_t TPlotvane::MaxBarValue() const {
    std::int64_t m = LargestCeil(ValueList.size(), [this](std::size_t i) { return StoredValue(ValueList[i]); });
    if (FShowPercent && Total != 0) m = CeilToInt64(double(m) * (100 / Total));
    if (m == 0)  // no value above 0: the smallest one leads the scale
        for (const auto& text : ValueList) m = std::min(m, CeilToInt64(StoredValue(text)));
    return m;
}

std::int64_t TPlotvane::MaxPointX() const {
    return LargestCeil(Points.size(), [this](std::size_t i) { return Points.XValue(i); });
}

std::int64_t TPlotvane::MaxPointY() const {
    return LargestCeil(Points.size(), [this](std::size_t i) { return Points.YValue(i); });
}

// Stacked values are stored as magnitudes, so no total is below 0 and the smallest
// value never stands in for a total of 0.
Integer TPlotvane::MaxStackTotal() const {
    std::unordered_map<std::u16string_view, double> totals;
    for (const auto& group : StackedGroupList) totals.emplace(group, 0.0);
    const std::size_t n = std::min(StackedNameList.size(), StackedValueList.size());
    for (std::size_t i = 0; i < n; ++i)
        if (auto it = totals.find(StackedItemGroup(StackedNameList[i])); it != totals.end())
            it->second += double(CeilToInt64(StoredValue(StackedValueList[i])));
    double largest = 0;
    for (const auto& [group, total] : totals) largest = std::max(largest, total);
    return Integer(std::min(largest, double(std::numeric_limits<Integer>::max())));
}

void TPlotvane::AutoScale(double& grad, double& top, double bottom, std::int64_t maxValue,
                          Word axisLength) const {
    // Decimal exponent of the largest value, in single precision as the scale always
    // took it; a float power of ten reaches infinity at e = 39, so the loop ends.
    int e = 0;
    const float mf = float(maxValue);
    while (std::trunc(mf / float(std::pow(10.0, e))) >= 10) ++e;
    const double power = std::pow(10.0, e);

    std::int64_t m = maxValue;
    if (m > 1 && m < 10 && m % 2 != 0) ++m;  // odd small values get an even top
    if (m == 0) m = 1;

    if (top == 0) {
        const auto p = std::int64_t(NearestEven(power));
        top = m % p == 0 ? double(m) : NearestEven((std::trunc(double(m) / power) + 1) * power);
        if (FShowPercent && top > 100) top = 100;
    }

    // Tick spacings of 2 to 10 label-font sizes: an even division of the range wins,
    // then an even step, then the spacing closest to 6 font sizes.
    const double range = top - bottom;
    int best = 3, bestN = 2;
    for (int n = 2; n <= 10; ++n) {
        const std::int64_t k = TicksPerAxis(axisLength, FLabelFont.Size, n);
        if (k == 0) break;
        int score = 3;
        if (std::fmod(NearestEven(range), double(k)) == 0)
            score = 1;
        else if (std::fmod(NearestEven(range / double(k)), 2.0) == 0)
            score = 2;
        if (score < best || (score == best && std::abs(6 - n) < std::abs(6 - bestN))) {
            best = score;
            bestN = n;
        }
    }

    if (grad == 0) {
        const std::int64_t k = TicksPerAxis(axisLength, FLabelFont.Size, bestN);
        if (k == 0) {
            grad = double(m);  // the axis is too short for two ticks
        } else {
            grad = NearestEven(range / double(k));
            if (grad == 0) grad = 1;
        }
    }
    grad = std::fabs(grad);
}

void TPlotvane::ScalePrelude(std::int64_t maxValue) {
    ChooseScale(*this, FYGrad, FYTop, FYOffset, maxValue, Word(FMaxY - FYAxisNegative));
}

bool TPlotvane::IsBeyondAxisEnd(double value, double top) const {
    // A float power of ten stays finite up to 10^38.
    const auto places = std::min<std::int64_t>(std::abs(std::int64_t(FDecimals)) + 1, 38);
    const double q = float(std::pow(10.0, double(places)));
    const double scaledValue = value * q, scaledTop = std::fabs(top) * q;
    if (std::isinf(scaledValue) || std::isinf(scaledTop))  // too many places for the size
        return value > std::fabs(top);
    return NearestEven(scaledValue) > NearestEven(scaledTop);
}

double TPlotvane::LineXScale() {
    const std::int64_t m = MaxPointX();
    const Word positiveLength = Word(FMaxX - FXAxisNegative);
    ChooseScale(*this, FXGrad, FXTop, FXOffset, m, positiveLength);
    // Without a positive X value the scale spreads over the negative part.
    const Word length = m < 1 && FXAxisNegative != 0 ? FXAxisNegative : positiveLength;
    const double range = std::fabs(FXTop - FXOffset);
    XLinePX = 1;
    if (range == 0) return 0;
    XLinePX = length / range;
    return length * (FXGrad / range);
}

std::u16string TPlotvane::GetXAxisLabel(std::u16string_view valueText) const {
    return LookUpLabel(XAxisValues, valueText, fs);
}

std::u16string TPlotvane::GetYAxisLabel(std::u16string_view valueText) const {
    return LookUpLabel(YAxisValues, valueText, fs);
}

}  // namespace pv
