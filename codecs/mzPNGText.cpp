/*
 * Converts between a date-time held as a double, whole days from 1899-12-30 plus the time of day
 * as a fraction, and the text of a PNG creation time. CreationTimeText splits the value into days
 * and milliseconds, turns the days into a calendar date with CivilFromDays and formats it with
 * fixed English names. CreationTimeFromText tries the fixed layout first, then a date and time in
 * the process's regional settings, and falls back to the current local time, so it always yields a
 * value. Both parsers check their fields with Number, ValidDate and ValidTime and build the result
 * with Compose.
 */
#include "codecs/mzPNGText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cwctype>
#include <optional>
#include <vector>

#include "platform/regional/regional.h"
#include "platform/text/utf.h"

namespace pv {

namespace {

// Three letters per name with Monday at index 0; CreationTimeText takes a name by starting at 3
// times the index.
constexpr char kDayNames[] = "MonTueWedThuFriSatSun";
// Twelve three-letter names with January at index 0; FromFixedLayout matches them exactly, case
// included.
constexpr char kMonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr double kFirstDay = -693593;   // 0001-01-01
constexpr double kEndDay = 2958466;     // 10000-01-01
constexpr std::int64_t kMsPerDay = 86400000;

// Month runs 1 to 12; the zero defaults are no valid date.
struct TCivil {
    int year = 0, month = 0, day = 0;
};

// Days from 1899-12-30 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(TCivil d) {
    // January and February count as months 11 and 12 of the previous year, so a leap day falls
    // last in its counted year, and the era is the 400-year block, floored for negative years.
    // Tracing 1899-12-30 gives era 4, yoe 299, doy 304 and doe 109511, and the sum comes to 0.
    const int y = d.year - (d.month <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t(era) * 146097 + doe - 719468 + 25569;
}

// Inverse of DaysFromCivil: day 0 comes back as 1899-12-30, and the year is raised by one for
// January and February to undo the March-based count.
TCivil CivilFromDays(std::int64_t days) {
    const std::int64_t z = days - 25569 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = int(z - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int month = mp < 10 ? mp + 3 : mp - 9;
    return {int(yoe + era * 400) + (month <= 2), month, doy - (153 * mp + 2) / 5 + 1};
}

bool ValidDate(TCivil d) {
    // The range check keeps the arithmetic within int and stops month 0 or 13 before
    // DaysFromCivil; a day past the month's end, such as 31 April, converts to 1 May and fails the
    // round trip.
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    return CivilFromDays(DaysFromCivil(d)).day == d.day;
}

// Before 1899-12-30 the time of day is counted away from zero, as the whole
// days are.
double Compose(TCivil date, int h, int m, int s) {
    // For example 1899-12-29 at 06:00 is day -1 with fraction 0.25, giving -1.25 rather than
    // -0.75.
    const double days = double(DaysFromCivil(date));
    const double time = (h * 3600 + m * 60 + s) / 86400.0;
    return days < 0 ? days - time : days + time;
}

std::optional<int> Number(std::u16string_view text) {
    // At most four ASCII digits and no sign, so results run from 0 to 9999 and cannot overflow; an
    // empty or space-padded field such as " 5" fails.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// No lower bounds are needed: Number never yields a negative value.
bool ValidTime(int h, int m, int s) { return h < 24 && m < 60 && s < 60; }

double FromFixedLayout(std::u16string_view text) {
    // Fixed columns of "Www, DD Mon YYYY HH:MM:SS": day at 5, month name at 8, year at 12, hours
    // at 17, minutes at 20 and seconds at 23. The weekday name and the separators are not checked,
    // text past column 25 is ignored, and 0 reports failure to CreationTimeFromText.
    if (text.size() < 25) return 0;
    const std::string name = ToUtf8(text.substr(8, 3));
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (name == std::string_view(kMonthNames + 3 * i, 3)) month = i + 1;
    const auto day = Number(text.substr(5, 2)), year = Number(text.substr(12, 4));
    const auto h = Number(text.substr(17, 2)), m = Number(text.substr(20, 2)), s = Number(text.substr(23, 2));
    if (!month || !day || !year || !h || !m || !s) return 0;
    const TCivil date{*year, month, *day};
    if (!ValidDate(date) || !ValidTime(*h, *m, *s)) return 0;
    return Compose(date, *h, *m, *s);
}

std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
    // There is always at least one part: an empty text gives one empty part, and adjacent
    // separators give empty parts, which Number then rejects. On the last pass find returns npos
    // and substr takes the rest.
    std::vector<std::u16string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(separator, at);
        parts.push_back(text.substr(at, next - at));
        if (next == std::u16string_view::npos) return parts;
        at = next + 1;
    }
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
    // An empty suffix never matches, so an empty AM or PM string in the settings leaves the time
    // read as 24-hour.
    if (suffix.empty() || text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t(suffix.size()),
                      [](char16_t a, char16_t b) { return std::towupper(a) == std::towupper(b); });
}

// "date[ time]" with the date in the order of the short date pattern and the
// time as hours, minutes and optional seconds with an optional AM or PM.
std::optional<double> FromRegionalFormat(std::u16string_view text, const FormatSettings& fs) {
    const std::size_t space = text.find(u' ');
    // Only the text before the first space is the date; with no space the whole text is, and the
    // time stays 00:00:00.
    const auto date = Split(text.substr(0, space), fs.DateSeparator);
    if (date.size() != 3) return std::nullopt;
    std::u16string order;
    // The order comes from the first d, m and y in the pattern, case ignored, so "dd/MM/yyyy"
    // gives "dmy". A pattern lacking one of the three rejects every text.
    for (char16_t c : fs.ShortDateFormat) {
        const char16_t k = char16_t(std::towlower(c));
        if ((k == u'd' || k == u'm' || k == u'y') && order.find(k) == std::u16string::npos) order += k;
    }
    if (order.size() != 3) return std::nullopt;
    TCivil civil;
    for (int i = 0; i < 3; ++i) {
        const auto n = Number(date[std::size_t(i)]);
        if (!n) return std::nullopt;
        (order[std::size_t(i)] == u'd' ? civil.day : order[std::size_t(i)] == u'm' ? civil.month : civil.year) = *n;
    }
    // A year written with at most two digits lands in 1950 to 2049: "07" becomes 2007 and "85"
    // becomes 1985.
    if (date[order.find(u'y')].size() <= 2) civil.year += civil.year < 50 ? 2000 : 1900;
    if (!ValidDate(civil)) return std::nullopt;

    int h = 0, m = 0, s = 0;
    if (space != std::u16string_view::npos) {
        std::u16string_view time = text.substr(space + 1);
        int shift = -1;  // no AM or PM
        // PM is tried before AM, and only the first match is removed. "3:05 PM" leaves "3:05" and
        // hour 3 becomes 3 % 12 + 12 = 15; "12:30 AM" gives hour 0 and "12:30 PM" hour 12.
        for (auto [word, add] : {std::pair{std::u16string_view(fs.TimePMString), 12},
                                 std::pair{std::u16string_view(fs.TimeAMString), 0}})
            if (shift < 0 && EndsWithNoCase(time, word)) shift = add, time.remove_suffix(word.size());
        while (!time.empty() && time.back() == u' ') time.remove_suffix(1);
        const auto parts = Split(time, fs.TimeSeparator);
        if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
        // Missing seconds stay 0 from the zero-filled array.
        std::array<int, 3> hms{};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto n = Number(parts[i]);
            if (!n) return std::nullopt;
            hms[i] = *n;
        }
        h = hms[0], m = hms[1], s = hms[2];
        if (shift >= 0) {
            if (h < 1 || h > 12) return std::nullopt;
            h = h % 12 + shift;
        }
        if (!ValidTime(h, m, s)) return std::nullopt;
    }
    return Compose(civil, h, m, s);
}

double Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // localtime_r is the POSIX call; tm_sec can reach 60 for a leap second, hence the clamp to 59.
    return Compose({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, local.tm_hour, local.tm_min,
                   std::min(local.tm_sec, 59));
}

}  // namespace

std::u16string CreationTimeText(double dateTime) {
    // The negated test also rejects NaN, which fails every comparison.
    if (!(dateTime >= kFirstDay && dateTime < kEndDay)) return {};
    std::int64_t days = std::int64_t(std::trunc(dateTime));
    // The fraction is measured away from zero, as Compose builds it: -1.25 gives days -1 and
    // 21600000 ms, which is 06:00:00.
    std::int64_t ms = std::llround(std::fabs(dateTime - double(days)) * double(kMsPerDay));
    // Rounding can reach a whole day, as 0.9999999999 does, and carries into the next day away
    // from zero; a value just under kEndDay can then land in year 10000, which the check below
    // catches.
    if (ms >= kMsPerDay) ms -= kMsPerDay, days += dateTime < 0 ? -1 : 1;
    const TCivil date = CivilFromDays(days);
    if (date.year > 9999) return {};
    // Day 0 gives ((0 - 2) % 7 + 7) % 7 = 5, "Sat"; the second modulo keeps negative day counts
    // within 0 to 6.
    const int weekday = int(((days - 2) % 7 + 7) % 7);
    const int seconds = int(ms / 1000);
    char text[40];
    // %2.2d pads with zeros to two digits; the longest text is 25 characters, well within the
    // buffer.
    std::snprintf(text, sizeof text, "%.3s, %2.2d %.3s %4.4d %2.2d:%2.2d:%2.2d", kDayNames + 3 * weekday, date.day,
                  kMonthNames + 3 * (date.month - 1), date.year, seconds / 3600, seconds / 60 % 60, seconds % 60);
    return FromUtf8(text);
}

double CreationTimeFromText(std::u16string_view text) {
    if (const double fixed = FromFixedLayout(text); fixed != 0) return fixed;
    if (const auto regional = FromRegionalFormat(text, FormatSettings::Process())) return *regional;
    // Any text that neither parser accepts, an empty one included, yields the current local time.
    return Now();
}

}  // namespace pv
