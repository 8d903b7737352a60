// The process's regional settings, read once from the C library's locale data.
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/regional/regional.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

constexpr std::array<const char16_t*, 12> kLongMonths = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr std::array<const char16_t*, 7> kLongDays = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// One conversion of strftime in the pattern notation; empty for those without one.
std::u16string_view ConversionPattern(char conversion, bool unpadded) {
    switch (conversion) {
        case 'a': return u"ddd";
        case 'A': return u"dddd";
        case 'b': case 'h': return u"mmm";
        case 'B': return u"mmmm";
        case 'd': return unpadded ? u"d" : u"dd";
        case 'e': return u"d";
        case 'm': return unpadded ? u"m" : u"mm";
        case 'y': return u"yy";
        case 'Y': return u"yyyy";
        case 'H': case 'I': return unpadded ? u"h" : u"hh";
        case 'k': case 'l': return u"h";
        case 'M': return unpadded ? u"n" : u"nn";
        case 'S': return unpadded ? u"s" : u"ss";
        case 'p': case 'P': return u"AMPM";
        case 'D': return u"mm/dd/yy";
        case 'F': return u"yyyy-mm-dd";
        case 'T': return u"hh:nn:ss";
        case 'R': return u"hh:nn";
        case 'n': case 't': return u" ";
        case '%': return u"%";
        default: return {};
    }
}

// Literal text of a pattern: letters would be read as pattern elements, so they go in
// double quotes; a double quote itself goes in single quotes.
void AppendLiteral(std::u16string& out, std::u16string_view text) {
    bool quoted = false;
    for (char16_t c : text) {
        bool letter = IsAsciiLetter(c) || c == u'\'';
        if (letter != quoted) {
            out += u'"';
            quoted = letter;
        }
        if (c == u'"')
            out += u"'\"'";
        else
            out += c;
    }
    if (quoted) out += u'"';
}

// The first character between two pattern elements: the separator the pattern uses.
char16_t SeparatorOf(std::u16string_view pattern, char16_t fallback) {
    std::size_t first = pattern.find_first_of(u"dmyhns");
    if (first == std::u16string_view::npos) return fallback;
    for (std::size_t i = first; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        if (!IsAsciiLetter(c) && c != u' ' && c != u'"' && c != u'\'') return c;
    }
    return fallback;
}

// The long time pattern without its seconds: with the separator before them
// ("hh:nn:ss" gives "hh:nn"), or with the unit after them where the minutes have
// their own unit ("hh\u6642nn\u5206ss\u79D2" gives "hh\u6642nn\u5206").
std::u16string WithoutSeconds(std::u16string pattern) {
    std::size_t s = pattern.find(u's');
    if (s == std::u16string::npos) return pattern;
    std::size_t end = s;
    while (end < pattern.size() && pattern[end] == u's') ++end;
    if (s > 0 && pattern[s - 1] < 0x80 && !IsAsciiLetter(pattern[s - 1]))
        --s;
    else if (end < pattern.size() && pattern[end] >= 0x80)
        ++end;
    return pattern.erase(s, end - s);
}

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
        for (unsigned char c : raw) out += char16_t(c);
        return out;
    }

private:
    locale_t loc_;
    bool utf8_;
};

bool SameNumbers(const LangInfo& a, const LangInfo& b) {
    return a.Raw(RADIXCHAR) == b.Raw(RADIXCHAR) && a.Raw(THOUSEP) == b.Raw(THOUSEP);
}

bool SameTimes(const LangInfo& a, const LangInfo& b) {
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
    if (twelveHour.empty()) twelveHour = "%I:%M:%S %p";
    std::string time = info.Raw(T_FMT);
    if (time.empty()) time = twelveHour;
    fs.ShortDateFormat = PatternFromStrftime(info.Raw(D_FMT), twelveHour);
    fs.LongDateFormat = u"dddd, " + fs.ShortDateFormat;
    fs.LongTimeFormat = PatternFromStrftime(time, twelveHour);
    fs.ShortTimeFormat = WithoutSeconds(fs.LongTimeFormat);
    fs.DateSeparator = SeparatorOf(fs.ShortDateFormat, u'/');
    fs.TimeSeparator = SeparatorOf(fs.LongTimeFormat, u':');
}

}  // namespace

FormatSettings FormatSettings::EnglishUS() {
    FormatSettings fs;
    for (int i = 0; i < 12; ++i) {
        fs.LongMonthNames[i] = kLongMonths[i];
        fs.ShortMonthNames[i] = fs.LongMonthNames[i].substr(0, 3);
    }
    for (int i = 0; i < 7; ++i) {
        fs.LongDayNames[i] = kLongDays[i];
        fs.ShortDayNames[i] = fs.LongDayNames[i].substr(0, 3);
    }
    return fs;
}

FormatSettings FormatSettings::FromLocale(const char* name) {
    FormatSettings fs = EnglishUS();
    Locale c(newlocale(LC_ALL_MASK, "C", locale_t(0)));
    Locale named(newlocale(LC_CTYPE_MASK | LC_NUMERIC_MASK | LC_TIME_MASK, name, locale_t(0)));
    if (!c || !named) return fs;  // the locale is not installed
    LangInfo cInfo(c.get()), info(named.get());
    if (!SameNumbers(info, cInfo)) ReadNumbers(info, fs);
    if (!SameTimes(info, cInfo)) ReadTimes(info, fs);
    return fs;
}

const FormatSettings& FormatSettings::Process() {
    static const FormatSettings settings = FromLocale("");  // thread-safe once
    return settings;
}

std::u16string PatternFromStrftime(std::string_view format, std::string_view twelveHour) {
    std::u16string out;
    std::string literal;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            literal += format[i];
            continue;
        }
        bool unpadded = false;
        // GNU flags and the E / O modifiers change nothing that the notation can show.
        while (i + 1 < format.size() && std::strchr("-_0^#EO", format[i + 1])) {
            unpadded = unpadded || format[i + 1] == '-' || format[i + 1] == '_';
            ++i;
        }
        if (++i >= format.size()) break;
        AppendLiteral(out, FromUtf8(literal));
        literal.clear();
        if (format[i] == 'r')  // nested without a meaning for "%r", so it ends
            out += PatternFromStrftime(twelveHour, {});
        else
            out += ConversionPattern(format[i], unpadded);
    }
    AppendLiteral(out, FromUtf8(literal));
    return out;
}

}  // namespace pv
