// The process's regional settings from the system's locale information. Its date
// patterns use the same letters as ours; its time patterns write minutes "mm" and
// the day half "tt", which become "nn" and "AMPM".
#include <string>

#include "platform/regional/patterns.h"
#include "platform/regional/regional.h"

// System headers last: their macros (RGB, S_OK, ...) would clash with our own names.
#include <windows.h>

namespace pv {
namespace {

class LocaleInfo {
public:
    // "" is the user's locale; "fr_FR.UTF-8" and "fr-FR" both name French (France).
    explicit LocaleInfo(const char* name) {
        for (const char* c = name; *c && *c != '.' && *c != '@'; ++c) name_ += wchar_t(*c == '_' ? '-' : *c);
    }
    bool Known() const {
        wchar_t buffer[8];
        return GetLocaleInfoEx(Name(), LOCALE_SDECIMAL, buffer, 8) > 0;
    }
    std::u16string Text(LCTYPE item) const {
        wchar_t buffer[128];
        const int length = GetLocaleInfoEx(Name(), item, buffer, 128);
        if (length <= 1) return {};
        return std::u16string(reinterpret_cast<const char16_t*>(buffer), std::size_t(length - 1));
    }

private:
    const wchar_t* Name() const { return name_.empty() ? LOCALE_NAME_USER_DEFAULT : name_.c_str(); }
    std::wstring name_;
};

// A time pattern in our notation: text in quotes is kept, "m" becomes "n", the
// day half "t"/"tt" becomes "AMPM" and the 24-hour "H" our "h" (which follows AMPM).
std::u16string TimePattern(std::u16string_view pattern) {
    std::u16string out;
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        if (c == u'\'') quoted = !quoted;
        if (quoted || c == u'\'') {
            out += c == u'\'' ? u'"' : c;
            continue;
        }
        if (c == u't') {
            while (i + 1 < pattern.size() && pattern[i + 1] == u't') ++i;
            out += u"AMPM";
        } else {
            out += c == u'm' ? u'n' : c == u'H' ? u'h' : c;
        }
    }
    return out;
}

}  // namespace

FormatSettings FormatSettings::FromLocale(const char* name) {
    FormatSettings fs = EnglishUS();
    const LocaleInfo info(name);
    if (!info.Known()) return fs;
    if (auto decimal = info.Text(LOCALE_SDECIMAL); !decimal.empty()) fs.DecimalSeparator = decimal[0];
    // Grouping needs a separator even where the locale names none.
    const std::u16string thousands = info.Text(LOCALE_STHOUSAND);
    fs.ThousandSeparator = !thousands.empty()            ? thousands[0]
                           : fs.DecimalSeparator == u',' ? u'.'
                                                         : u',';
    for (int i = 0; i < 12; ++i) {
        fs.LongMonthNames[i] = info.Text(LOCALE_SMONTHNAME1 + i);
        fs.ShortMonthNames[i] = info.Text(LOCALE_SABBREVMONTHNAME1 + i);
    }
    // The system counts days from Monday, we from Sunday.
    for (int i = 0; i < 7; ++i) {
        fs.LongDayNames[i] = info.Text(LOCALE_SDAYNAME1 + (i + 6) % 7);
        fs.ShortDayNames[i] = info.Text(LOCALE_SABBREVDAYNAME1 + (i + 6) % 7);
    }
    fs.TimeAMString = info.Text(LOCALE_S1159);
    fs.TimePMString = info.Text(LOCALE_S2359);
    fs.ShortDateFormat = info.Text(LOCALE_SSHORTDATE);
    fs.LongDateFormat = info.Text(LOCALE_SLONGDATE);
    fs.LongTimeFormat = TimePattern(info.Text(LOCALE_STIMEFORMAT));
    fs.ShortTimeFormat = regional::WithoutSeconds(fs.LongTimeFormat);
    fs.DateSeparator = regional::SeparatorOf(fs.ShortDateFormat, u'/');
    fs.TimeSeparator = regional::SeparatorOf(fs.LongTimeFormat, u':');
    return fs;
}

}  // namespace pv
