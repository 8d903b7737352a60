// Value texts: number patterns, the pattern formatter, prefix and suffix, percent
// and date texts.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/datetime.h"
#include "engine/numberformat.h"
#include "engine/plotvane.h"

namespace pv {
namespace {

struct NumberPattern {
    bool grouping = false;
    int minIntegerDigits = 0;  // "0" before the point
    int places = 0;            // "#" and "0" after it
    int minPlaces = 0;         // places up to the last "0"
};

NumberPattern ParsePattern(std::u16string_view pattern) {
    NumberPattern p;
    bool afterPoint = false;
    for (char16_t c : pattern) {
        if (c == u'.') {
            afterPoint = true;
        } else if (afterPoint) {
            if ((c == u'0' || c == u'#') && p.places < MaxPatternPlaces) {
                ++p.places;
                if (c == u'0') p.minPlaces = p.places;
            }
        } else if (c == u',') {
            p.grouping = true;
        } else if (c == u'0' && p.minIntegerDigits < MaxPatternPlaces) {
            ++p.minIntegerDigits;
        }
    }
    return p;
}

// A magnitude rounded to some decimal places: significant digits without trailing
// zeros (empty for zero), of which `point` stand before the decimal point
// (value = 0.digits x 10^point).
struct RoundedDecimal {
    std::string digits;
    int point = 0;
};

RoundedDecimal RoundToPlaces(double magnitude, int places) {
    RoundedDecimal r;
    if (magnitude == 0) return r;
    // The first 18 significant digits, correctly rounded: "d.ddd...de[+-]x".
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
    const std::string_view text(buf, res.ptr - buf);
    const std::size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') r.digits += c;
    int exponent = 0;
    const std::size_t expStart = e + (text[e + 1] == '+' ? 2 : 1);
    std::from_chars(text.data() + expStart, text.data() + text.size(), exponent);
    r.point = exponent + 1;

    const int kept = r.point + places;  // digits that reach the last place written
    if (kept < 0) return {};
    if (kept < int(r.digits.size())) {
        const bool up = r.digits[kept] >= '5';  // a half goes away from zero
        r.digits.resize(kept);
        if (up) {
            while (!r.digits.empty() && r.digits.back() == '9') r.digits.pop_back();
            if (r.digits.empty()) {  // all nines (or no digit kept): a new leading 1
                r.digits.assign(1, '1');
                ++r.point;
            } else {
                ++r.digits.back();
            }
        }
    }
    while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
    if (r.digits.empty()) r.point = 0;
    return r;
}

char16_t DigitAt(const RoundedDecimal& r, int index) {
    return index >= 0 && index < int(r.digits.size()) ? char16_t(r.digits[index]) : u'0';
}

std::u16string IntegerDigits(const RoundedDecimal& r, const NumberPattern& p, char16_t thousands) {
    std::u16string digits;
    for (int i = 0; i < r.point; ++i) digits += DigitAt(r, i);
    if (int(digits.size()) < p.minIntegerDigits)
        digits.insert(0, std::size_t(p.minIntegerDigits) - digits.size(), u'0');
    if (!p.grouping || thousands == 0) return digits;
    std::u16string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) grouped += thousands;
        grouped += digits[i];
    }
    return grouped;
}

std::u16string DecimalDigits(const RoundedDecimal& r, const NumberPattern& p) {
    std::u16string digits;
    for (int i = 0; i < p.places; ++i) digits += DigitAt(r, r.point + i);
    while (int(digits.size()) > p.minPlaces && digits.back() == u'0') digits.pop_back();
    return digits;
}

std::u16string BuildPattern(Integer decimals, bool grouping) {
    std::u16string pattern = grouping ? u"#,##0." : u"0.";
    const auto places = std::min<std::int64_t>(std::abs(std::int64_t(decimals)), MaxPatternPlaces);
    pattern.append(std::size_t(places), decimals > 0 ? u'#' : u'0');
    return pattern;
}

// A leading minus stays in front of the prefix.
std::u16string Decorate(std::u16string_view text, std::u16string_view prefix,
                        std::u16string_view suffix) {
    std::u16string out;
    if (!text.empty() && text[0] == u'-') {
        out.push_back(u'-');
        text.remove_prefix(1);
    }
    out.append(prefix).append(text).append(suffix);
    return out;
}

const std::u16string& Either(const std::u16string& first, const std::u16string& second) {
    return first.empty() ? second : first;
}

}  // namespace

std::u16string FormatFloat(std::u16string_view pattern, double value, const FormatSettings& fs) {
    if (std::isnan(value)) return u"NAN";
    if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
    const NumberPattern p = ParsePattern(pattern);
    const RoundedDecimal r = RoundToPlaces(std::fabs(value), p.places);
    // A value that rounds to zero shows no sign.
    std::u16string text = value < 0 && !r.digits.empty() ? u"-" : u"";
    text += IntegerDigits(r, p, fs.ThousandSeparator);
    const std::u16string decimals = DecimalDigits(r, p);
    if (!decimals.empty()) text.append(1, fs.DecimalSeparator).append(decimals);
    return text;
}

std::u16string TPlotvane::ValueFormat() const { return BuildPattern(FDecimals, FShowSeparator); }

std::u16string TPlotvane::XValueFormat() const {
    return BuildPattern(FDecimals, FShowSeparator || FShowSeparatorX);
}

std::u16string TPlotvane::YValueFormat() const {
    return BuildPattern(FDecimals, FShowSeparator || FShowSeparatorY);
}

std::u16string TPlotvane::NumberText(double value, std::u16string_view pattern) const {
    return FormatFloat(pattern, value, fs);
}

std::u16string TPlotvane::PercentText(double percent, std::u16string_view pattern) const {
    return FormatFloat(pattern, percent, fs) + u'%';
}

std::u16string TPlotvane::AddPrefixSuffix(std::u16string_view text) const {
    return Decorate(text, FPrefix, FSuffix);
}

std::u16string TPlotvane::AddPrefixSuffixX(std::u16string_view text) const {
    return Decorate(text, Either(FPrefix, FPrefixX), Either(FSuffix, FSuffixX));
}

std::u16string TPlotvane::AddPrefixSuffixY(std::u16string_view text) const {
    return Decorate(text, Either(FPrefix, FPrefixY), Either(FSuffix, FSuffixY));
}

std::u16string TPlotvane::DateTimeText(double value) {
    DefaultShortDate = fs.ShortDateFormat;
    DefaultLongTime = fs.LongTimeFormat;
    // The chosen patterns live in this call's own copy of the settings, so the
    // elements c, t and tt see them and no other formatting does.
    FormatSettings call = fs;
    call.ShortDateFormat = Either(FDateFormat, DefaultShortDate);
    call.LongTimeFormat = Either(FTimeFormat, DefaultLongTime);
    std::u16string text;
    switch (FDateTimeFormat) {
    case dtDate:
        text = FormatDateTime(call.ShortDateFormat, value, call);
        break;
    case dtTime:
        text = FormatDateTime(call.LongTimeFormat, value, call);
        break;
    default:  // date, then a blank and the time unless it is midnight
        text = FormatDateTime(call.ShortDateFormat, value, call);
        if (!IsMidnight(value))
            text.append(u" ").append(FormatDateTime(call.LongTimeFormat, value, call));
        break;
    }
    return text.empty() ? u" " : text;
}

}  // namespace pv
