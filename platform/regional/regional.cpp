// The process's regional settings: what every system shares. Reading a locale is
// the system's part (regional_posix.cpp, regional_win.cpp).
#include <cstring>
#include <memory>
#include <string>

#include "platform/regional/patterns.h"
#include "platform/regional/regional.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

// Full English month names. EnglishUS copies them and uses the first three characters of each as
// the short name, so "September" gives "Sep".
constexpr std::array<const char16_t*, 12> kLongMonths = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
// Index 0 is Sunday, and it stays so in both LongDayNames and ShortDayNames.
constexpr std::array<const char16_t*, 7> kLongDays = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// One conversion of strftime in the pattern notation; empty for those without one.
std::u16string_view ConversionPattern(char conversion, bool unpadded) {
    // The '-' and '_' flags set unpadded, which picks the one-letter element: "%-d" gives "d" and
    // "%d" gives "dd". 'e', 'k' and 'l' are always unpadded. A conversion not listed gives an
    // empty view, so nothing is appended for it.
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
    // quoted records whether a double-quoted run is open. A run opens at a letter or apostrophe
    // and closes at the next other character, so "at 5" becomes "\"at\" 5".
    bool quoted = false;
    for (char16_t c : text) {
        bool letter = IsAsciiLetter(c) || c == u'\'';
        if (letter != quoted) {
            out += u'"';
            quoted = letter;
        }
        // A double quote is not a letter, so any run is already closed when it is reached. It is
        // written wrapped in single quotes.
        if (c == u'"')
            out += u"'\"'";
        else
            out += c;
    }
    // Closes a run that is still open at the end of the text.
    if (quoted) out += u'"';
}

}  // namespace

char16_t regional::SeparatorOf(std::u16string_view pattern, char16_t fallback) {
    // The scan starts at the first element letter. The first character after it that is not a
    // letter, space or quote is returned, so "dd/mm/yyyy" gives '/'.
    std::size_t first = pattern.find_first_of(u"dmyhns");
    if (first == std::u16string_view::npos) return fallback;
    for (std::size_t i = first; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        if (!IsAsciiLetter(c) && c != u' ' && c != u'"' && c != u'\'') return c;
    }
    return fallback;
}

std::u16string regional::WithoutSeconds(std::u16string pattern) {
    // Only the first run of 's' is taken out.
    std::size_t s = pattern.find(u's');
    if (s == std::u16string::npos) return pattern;
    std::size_t end = s;
    while (end < pattern.size() && pattern[end] == u's') ++end;
    // For "hh:nn:ss", s is 6, end is 8 and pattern[5] is ':', so s becomes 5 and three characters
    // are erased, leaving "hh:nn". When there is no ASCII separator before the seconds, a
    // non-ASCII unit after them is removed instead.
    if (s > 0 && pattern[s - 1] < 0x80 && !IsAsciiLetter(pattern[s - 1]))
        --s;
    else if (end < pattern.size() && pattern[end] >= 0x80)
        ++end;
    return pattern.erase(s, end - s);
}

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

const FormatSettings& FormatSettings::Process() {
    // FromLocale("") runs once, at the first call.
    static const FormatSettings settings = FromLocale("");  // thread-safe once
    return settings;
}

std::u16string PatternFromStrftime(std::string_view format, std::string_view twelveHour) {
    std::u16string out;
    std::string literal;
    // Ordinary characters gather in literal. It is flushed as one quoted literal before each
    // conversion and at the end.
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
        // A '%' at the end of the format, even after flags, stops the loop. The pending literal is
        // still appended below.
        if (++i >= format.size()) break;
        AppendLiteral(out, FromUtf8(literal));
        literal.clear();
        // The nested call gets an empty twelveHour, so a "%r" inside twelveHour adds nothing.
        if (format[i] == 'r')  // nested without a meaning for "%r", so it ends
            out += PatternFromStrftime(twelveHour, {});
        else
            out += ConversionPattern(format[i], unpadded);
    }
    AppendLiteral(out, FromUtf8(literal));
    return out;
}

}  // namespace pv
