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
    // The settings of a locale's LC_NUMERIC and LC_TIME; "" names the locale that the
    // environment chooses (LC_ALL, then LC_NUMERIC / LC_TIME, then LANG), as
    // setlocale(LC_ALL, "") would. A category whose settings equal the C locale's, or
    // a locale that is not installed, gives English (United States).
    static FormatSettings FromLocale(const char* name);
    // FromLocale(""), read once on first use and never changed.
    static const FormatSettings& Process();
};

// General float format with at most `precision` (1 to 17) significant digits, in the
// settings' decimal separator (the text of a stored value). Fixed notation while the
// value has at most `precision` integer digits and is at least 1E-5 in magnitude;
// otherwise scientific: mantissa, "E", "-" for a negative exponent only, exponent
// without leading zeros ("1E15", "1.5E-7"). Trailing zeros are dropped. Zero is "0";
// NaN "NAN", infinities "INF" and "-INF".
std::u16string FloatToStrG(double value, int precision, const FormatSettings& fs);
// What TryStrToFloat reads FloatToStrG(value, precision, fs) back as, without writing the
// text: a stored number's value as its text gives it. False where the text reads back as none.
bool TryReadBackG(double value, int precision, const FormatSettings& fs, double& back);
// Parses what FloatToStrG writes (and plain decimal text): blanks around, a sign,
// digits with the settings' decimal separator, an optional exponent; "NAN", "INF",
// "+INF", "-INF" in any case. False, leaving `value` alone, when it is no number or
// out of the range of a double.
bool TryStrToFloat(std::u16string_view text, double& value, const FormatSettings& fs);

// A C library date or time pattern (strftime notation, as nl_langinfo gives D_FMT and
// T_FMT) in the pattern notation of FormatSettings ("%d.%m.%Y" gives "dd.mm.yyyy",
// "%I:%M:%S %p" gives "hh:nn:ss AMPM"). `twelveHour` is what "%r" stands for.
std::u16string PatternFromStrftime(std::string_view format,
                                   std::string_view twelveHour = "%I:%M:%S %p");

}  // namespace pv
