// Date and time texts: decoding an automation date and writing it in a pattern.
#include "engine/datetime.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/rounding.h"

namespace pv {
namespace {

constexpr std::int64_t MSecsPerDay = 86'400'000;
constexpr std::int64_t FirstDay = -693593;  // 1 January 0001
constexpr std::int64_t LastDay = 2958465;   // 31 December 9999
constexpr std::int64_t UnixEpochDay = 25569;  // 1 January 1970

struct DateTimeParts {
    int year = 0, month = 0, day = 0;
    int dayOfWeek = 0;  // Sunday 0
    int hour = 0, minute = 0, second = 0, msec = 0;
    bool midnight = true;
};

// Proleptic Gregorian date of a count of days since 1 January 1970.
void CivilFromDays(std::int64_t z, DateTimeParts& t) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    t.day = int(doy - (153 * mp + 2) / 5 + 1);
    t.month = int(mp < 10 ? mp + 3 : mp - 9);
    t.year = int(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
}

DateTimeParts Decode(double value) {
    // The range check comes first so that the millisecond count below cannot overflow.
    if (!(std::fabs(value) < double(LastDay + 2))) throw EConvertError("Invalid date value.");
    const auto ms = std::int64_t(NearestEven(value * double(MSecsPerDay)));
    const std::int64_t days = ms / MSecsPerDay;  // toward zero: the integer part is the day
    const std::int64_t time = std::abs(ms % MSecsPerDay);
    if (days < FirstDay || days > LastDay) throw EConvertError("Invalid date value.");
    DateTimeParts t;
    CivilFromDays(days - UnixEpochDay, t);
    t.dayOfWeek = int(((days % 7) + 13) % 7);  // 30 December 1899 was a Saturday
    t.hour = int(time / 3'600'000);
    t.minute = int(time / 60'000 % 60);
    t.second = int(time / 1000 % 60);
    t.msec = int(time % 1000);
    t.midnight = time == 0;
    return t;
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
bool IsLetter(char16_t c) { return Upper(c) >= u'A' && Upper(c) <= u'Z'; }
bool IsQuote(char16_t c) { return c == u'\'' || c == u'"'; }

bool StartsWithIgnoringCase(std::u16string_view s, std::u16string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Upper(s[i]) != Upper(prefix[i])) return false;
    return true;
}

// Length of the am/pm element at the start of `s`, or 0.
std::size_t AmPmLength(std::u16string_view s) {
    for (std::u16string_view element : {u"am/pm", u"a/p", u"ampm"})
        if (StartsWithIgnoringCase(s, element)) return element.size();
    return 0;
}

// End of the quoted text that starts at `open` (the closing quote, or the end).
std::size_t QuoteEnd(std::u16string_view pattern, std::size_t open) {
    const std::size_t close = pattern.find(pattern[open], open + 1);
    return close == std::u16string_view::npos ? pattern.size() : close;
}

// Whether an am/pm element stands anywhere outside quotes: then hours count 1 to 12.
bool HasAmPm(std::u16string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (IsQuote(pattern[i]))
            i = QuoteEnd(pattern, i);
        else if (AmPmLength(pattern.substr(i)) != 0)
            return true;
    }
    return false;
}

class DateTimeWriter {
public:
    DateTimeWriter(const DateTimeParts& t, const FormatSettings& fs) : t_(t), fs_(fs) {}

    // `depth` 0 is the caller's pattern; a regional pattern named in it is written at
    // depth 1, where such names write nothing.
    void Write(std::u16string_view pattern, int depth) {
        const bool twelveHour = HasAmPm(pattern);
        char16_t last = 0;  // the last letter element, for minutes after hours
        std::size_t i = 0;
        while (i < pattern.size() && text.size() < MaxDateTextLength) {
            const char16_t c = pattern[i];
            if (IsQuote(c)) {
                const std::size_t end = QuoteEnd(pattern, i);
                Append(pattern.substr(i + 1, end - i - 1));
                i = end + 1;
            } else if (std::size_t n = AmPmLength(pattern.substr(i)); n != 0) {
                WriteAmPm(pattern.substr(i, n));
                last = u'A';
                i += n;
            } else if (IsLetter(c)) {
                std::size_t count = 1;
                while (i + count < pattern.size() && Upper(pattern[i + count]) == Upper(c)) ++count;
                last = WriteElement(Upper(c), count, last, twelveHour, depth, pattern.substr(i, count));
                i += count;
            } else {
                Append(c == u'/' ? fs_.DateSeparator : c == u':' ? fs_.TimeSeparator : c);
                ++i;
            }
        }
        if (text.size() > MaxDateTextLength) text.resize(MaxDateTextLength);
    }

    std::u16string text;

private:
    // Writes one run of `count` equal letters; returns the element it was taken for.
    char16_t WriteElement(char16_t letter, std::size_t count, char16_t last, bool twelveHour,
                          int depth, std::u16string_view run) {
        switch (letter) {
        case u'D':
            if (count <= 2) Number(t_.day, int(count));
            else if (count == 3) Append(fs_.ShortDayNames[t_.dayOfWeek]);
            else if (count == 4) Append(fs_.LongDayNames[t_.dayOfWeek]);
            else Nested(count == 5 ? fs_.ShortDateFormat : fs_.LongDateFormat, depth);
            return letter;
        case u'M':
            if (count <= 2 && last == u'H') {
                Number(t_.minute, int(count));
                return u'N';
            }
            if (count <= 2) Number(t_.month, int(count));
            else if (count == 3) Append(fs_.ShortMonthNames[t_.month - 1]);
            else Append(fs_.LongMonthNames[t_.month - 1]);
            return letter;
        case u'Y':
            if (count <= 2) Number(t_.year % 100, 2);
            else Number(t_.year, 4);
            return letter;
        case u'E':  // the Gregorian calendar's era year is the year
            Number(t_.year, count == 1 ? 1 : 2);
            return letter;
        case u'G':  // and it has no era names
            return letter;
        case u'H':
            Number(twelveHour ? (t_.hour + 11) % 12 + 1 : t_.hour, count == 1 ? 1 : 2);
            return letter;
        case u'N':
            Number(t_.minute, count == 1 ? 1 : 2);
            return letter;
        case u'S':
            Number(t_.second, count == 1 ? 1 : 2);
            return letter;
        case u'Z':
            Number(t_.msec, count == 1 ? 1 : 3);
            return letter;
        case u'T':
            Nested(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, depth);
            return letter;
        case u'C':
            Nested(fs_.ShortDateFormat, depth);
            if (!t_.midnight && depth == 0) {
                Append(u' ');
                Nested(fs_.LongTimeFormat, depth);
            }
            return letter;
        default:
            Append(run);
            return letter;
        }
    }

    void WriteAmPm(std::u16string_view element) {
        const bool morning = t_.hour < 12;
        if (element.size() == 5)  // am/pm: the pattern's own letters
            Append(morning ? element.substr(0, 2) : element.substr(3, 2));
        else if (element.size() == 3)  // a/p
            Append(morning ? element.substr(0, 1) : element.substr(2, 1));
        else
            Append(morning ? fs_.TimeAMString : fs_.TimePMString);
    }

    void Nested(std::u16string_view pattern, int depth) {
        if (depth == 0) Write(pattern, 1);
    }

    void Number(int value, int minDigits) {
        std::u16string digits;
        for (int v = value; v > 0 || int(digits.size()) < minDigits; v /= 10)
            digits.insert(digits.begin(), char16_t(u'0' + v % 10));
        Append(digits);
    }

    void Append(std::u16string_view s) { text.append(s); }
    void Append(char16_t c) { text.push_back(c); }

    const DateTimeParts& t_;
    const FormatSettings& fs_;
};

}  // namespace

std::u16string FormatDateTime(std::u16string_view pattern, double value,
                              const FormatSettings& fs) {
    const DateTimeParts parts = Decode(value);
    DateTimeWriter writer(parts, fs);
    writer.Write(pattern, 0);
    return std::move(writer.text);
}

bool IsMidnight(double value) { return Decode(value).midnight; }

}  // namespace pv
