// Regional settings: one immutable value read from the process locale once.
// Formatting takes it by const reference; a call that needs other patterns
// works on its own copy, so nothing shared is ever written.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pv {

struct FormatSettings {
    char16_t DecimalSeparator = u'.';
    char16_t ThousandSeparator = u',';
    char16_t DateSeparator = u'/';
    char16_t TimeSeparator = u':';
    std::u16string ShortDateFormat = u"M/d/yyyy";
    std::u16string LongDateFormat = u"dddd, MMMM d, yyyy";
    std::u16string ShortTimeFormat = u"h:nn AMPM";
    std::u16string LongTimeFormat = u"h:nn:ss AMPM";
    std::u16string TimeAMString = u"AM";
    std::u16string TimePMString = u"PM";
    std::array<std::u16string, 12> ShortMonthNames;
    std::array<std::u16string, 12> LongMonthNames;
    std::array<std::u16string, 7> ShortDayNames;  // Sunday first
    std::array<std::u16string, 7> LongDayNames;

    // English (United States): what the C and POSIX locales mean.
    static FormatSettings EnglishUS();
    // Read once from LC_NUMERIC and LC_TIME of the process, then never changed.
    static const FormatSettings& Process();
};

// General float format with at most `precision` significant digits, in the
// settings' decimal separator (the text of a stored value).
std::u16string FloatToStrG(double value, int precision, const FormatSettings& fs);
// Parses what FloatToStrG writes (and plain decimal text); false when it is no number.
bool TryStrToFloat(std::u16string_view text, double& value, const FormatSettings& fs);

}  // namespace pv
