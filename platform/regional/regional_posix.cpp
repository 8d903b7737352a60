// The process's regional settings from the C library's locale data.
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/regional/patterns.h"
#include "platform/regional/regional.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

using regional::SeparatorOf;
using regional::WithoutSeconds;

struct LocaleDeleter {
    void operator()(locale_t loc) const { freelocale(loc); }
};
using Locale = std::unique_ptr<std::remove_pointer_t<locale_t>, LocaleDeleter>;

class LangInfo {
public:
    explicit LangInfo(locale_t loc)
        : loc_(loc), utf8_(std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") == 0) {}

    std::string Raw(nl_item item) const { return nl_langinfo_l(item, loc_); }
    // Text in the locale's character set: UTF-8, or else one byte a character.
    std::u16string Text(nl_item item) const {
        std::string raw = Raw(item);
        if (utf8_) return FromUtf8(raw);
        std::u16string out;
        // Each byte becomes the character of the same code.
        for (unsigned char c : raw) out += char16_t(c);
        return out;
    }

private:
    locale_t loc_;
    bool utf8_;
};

// Raw bytes are compared with the C locale's to tell whether the locale defines its own numbers.
bool SameNumbers(const LangInfo& a, const LangInfo& b) {
    return a.Raw(RADIXCHAR) == b.Raw(RADIXCHAR) && a.Raw(THOUSEP) == b.Raw(THOUSEP);
}

bool SameTimes(const LangInfo& a, const LangInfo& b) {
    // Only the first month and day names stand for the whole lists.
    for (nl_item item : {D_FMT, T_FMT, T_FMT_AMPM, AM_STR, PM_STR, MON_1, ABMON_1, DAY_1, ABDAY_1})
        if (a.Raw(item) != b.Raw(item)) return false;
    return true;
}

void ReadNumbers(const LangInfo& info, FormatSettings& fs) {
    std::u16string decimal = info.Text(RADIXCHAR);
    std::u16string thousands = info.Text(THOUSEP);
    if (!decimal.empty()) fs.DecimalSeparator = decimal[0];
    // Grouping needs a separator even where the locale names none.
    if (!thousands.empty())
        fs.ThousandSeparator = thousands[0];
    else
        fs.ThousandSeparator = fs.DecimalSeparator == u',' ? u'.' : u',';
}

void ReadTimes(const LangInfo& info, FormatSettings& fs) {
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = info.Text(ABMON_1 + i);
        fs.LongMonthNames[i] = info.Text(MON_1 + i);
    }
    for (int i = 0; i < 7; ++i) {
        fs.ShortDayNames[i] = info.Text(ABDAY_1 + i);
        fs.LongDayNames[i] = info.Text(DAY_1 + i);
    }
    fs.TimeAMString = info.Text(AM_STR);
    fs.TimePMString = info.Text(PM_STR);
    std::string twelveHour = info.Raw(T_FMT_AMPM);
    // A locale without a 12-hour pattern gets the C library's default one.
    if (twelveHour.empty()) twelveHour = "%I:%M:%S %p";
    std::string time = info.Raw(T_FMT);
    if (time.empty()) time = twelveHour;
    fs.ShortDateFormat = PatternFromStrftime(info.Raw(D_FMT), twelveHour);
    // The long date is the short one with the weekday name in front.
    fs.LongDateFormat = u"dddd, " + fs.ShortDateFormat;
    fs.LongTimeFormat = PatternFromStrftime(time, twelveHour);
    fs.ShortTimeFormat = WithoutSeconds(fs.LongTimeFormat);
    fs.DateSeparator = SeparatorOf(fs.ShortDateFormat, u'/');
    fs.TimeSeparator = SeparatorOf(fs.LongTimeFormat, u':');
}

}  // namespace

FormatSettings FormatSettings::FromLocale(const char* name) {
    FormatSettings fs = EnglishUS();
    Locale c(newlocale(LC_ALL_MASK, "C", locale_t(0)));
    // Only these categories come from the named locale. LC_CTYPE is needed so that CODESET gives
    // its character set.
    Locale named(newlocale(LC_CTYPE_MASK | LC_NUMERIC_MASK | LC_TIME_MASK, name, locale_t(0)));
    // newlocale gives 0 when it fails.
    if (!c || !named) return fs;  // the locale is not installed
    LangInfo cInfo(c.get()), info(named.get());
    // Only the categories that differ from the C locale are read. The rest stay English (United
    // States).
    if (!SameNumbers(info, cInfo)) ReadNumbers(info, fs);
    if (!SameTimes(info, cInfo)) ReadTimes(info, fs);
    return fs;
}

}  // namespace pv
