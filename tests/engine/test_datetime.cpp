// The date and time pattern formatter on automation dates.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/datetime.h"
#include "platform/errors.h"
#include "platform/text/utf.h"
#include "tests/support/regional.h"

namespace pv {
namespace {

using test::kUS;

// Monday 6 July 2009, 15:04:05.007.
constexpr double kAfternoon = 40000.62783572917;
// The same day, 09:08:07.
constexpr double kMorning = 40000 + (9 * 3600 + 8 * 60 + 7) / 86400.0;

struct PatternCase {
    const char16_t* pattern;
    double value;
    const char* expected;
};

// Formats under the given settings, US by default, and returns UTF-8 so a failing case prints
// readably.
std::string Format(std::u16string_view pattern, double value, const FormatSettings& fs = kUS) {
    return ToUtf8(FormatDateTime(pattern, value, fs));
}

// In these cases e and ee give the year of the era and g, gg the era name, which US settings leave
// empty, so only the bar is left; c drops the time on a whole day; quoted text is copied without
// its quotes, an unclosed quote running to the end; # and , pass through.
TEST(FormatDateTime, EveryElement) {
    const PatternCase cases[] = {
        {u"d", kAfternoon, "6"},
        {u"dd", kAfternoon, "06"},
        {u"ddd", kAfternoon, "Mon"},
        {u"dddd", kAfternoon, "Monday"},
        {u"ddddd", kAfternoon, "7/6/2009"},
        {u"dddddd", kAfternoon, "Monday, July 6, 2009"},
        {u"m", kAfternoon, "7"},
        {u"mm", kAfternoon, "07"},
        {u"mmm", kAfternoon, "Jul"},
        {u"mmmm", kAfternoon, "July"},
        {u"yy", kAfternoon, "09"},
        {u"yyyy", kAfternoon, "2009"},
        {u"e", kAfternoon, "2009"},
        {u"e ee", -692128, "5 05"},  // 5 January 0005
        {u"g|gg", kAfternoon, "|"},
        {u"h", kMorning, "9"},
        {u"hh", kMorning, "09"},
        {u"hh", kAfternoon, "15"},
        {u"n", kMorning, "8"},
        {u"nn", kMorning, "08"},
        {u"s", kMorning, "7"},
        {u"ss", kMorning, "07"},
        {u"z", kAfternoon, "7"},
        {u"zzz", kAfternoon, "007"},
        {u"t", kAfternoon, "3:04 PM"},
        {u"tt", kAfternoon, "3:04:05 PM"},
        {u"c", kAfternoon, "7/6/2009 3:04:05 PM"},
        {u"c", 40000, "7/6/2009"},
        {u"h am/pm", kAfternoon, "3 pm"},
        {u"h AM/PM", kMorning, "9 AM"},
        {u"h a/p", kAfternoon, "3 p"},
        {u"h A/P", kMorning, "9 A"},
        {u"hh ampm", kAfternoon, "03 PM"},
        {u"h ampm", 40000, "12 AM"},
        {u"h ampm", 40000.5, "12 PM"},
        {u"dd/mm/yyyy hh:nn", kAfternoon, "06/07/2009 15:04"},
        {u"'dd' \"h:m\" d", kAfternoon, "dd h:m 6"},
        {u"'open", kAfternoon, "open"},
        {u"d#x,", kAfternoon, "6#x,"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.pattern, c.value), c.expected) << ToUtf8(c.pattern);
}

TEST(FormatDateTime, LettersInEitherCase) {
    EXPECT_EQ(Format(u"DD/MM/YYYY HH:NN:SS.ZZZ", kAfternoon), "06/07/2009 15:04:05.007");
    EXPECT_EQ(Format(u"Dddd mMmM", kAfternoon), "Monday July");
}

// m and mm mean minutes when they follow an hour element, even across quoted text; mmm and mmmm
// stay month names, and an m before the hour stays the month.
TEST(FormatDateTime, MonthLettersAfterAnHourAreMinutes) {
    EXPECT_EQ(Format(u"h:m", kAfternoon), "15:4");
    EXPECT_EQ(Format(u"hh:mm:ss", kAfternoon), "15:04:05");
    EXPECT_EQ(Format(u"hh 'at' mm", kAfternoon), "15 at 04");
    EXPECT_EQ(Format(u"h mmm", kAfternoon), "15 Jul");  // names stay months
    EXPECT_EQ(Format(u"mm h", kAfternoon), "07 15");
}

// In a pattern / becomes the date separator and : the time separator, ampm takes the regional
// strings, and month names are indexed from 0, so index 6 is the seventh month.
TEST(FormatDateTime, RegionalSeparatorsAndNames) {
    FormatSettings fs = kUS;
    fs.DateSeparator = u'.';
    fs.TimeSeparator = u'h';
    fs.TimeAMString = u"vorm.";
    fs.TimePMString = u"nachm.";
    fs.LongMonthNames[6] = u"Juli";
    EXPECT_EQ(Format(u"d/m/yyyy h:nn", kAfternoon, fs), "6.7.2009 15h04");
    EXPECT_EQ(Format(u"h ampm, mmmm", kAfternoon, fs), "3 nachm., Juli");
}

// The whole part gives the day and the fraction is read as a positive time of day: -1.25 is day -1
// at a quarter day, 6 AM.
TEST(FormatDateTime, NegativeSerialsTakeTheFractionAsTime) {
    EXPECT_EQ(Format(u"c", -1.25), "12/29/1899 6:00:00 AM");
    EXPECT_EQ(Format(u"c", -0.5), "12/30/1899 12:00:00 PM");
    EXPECT_EQ(Format(u"c", 0), "12/30/1899");
}

// The first and last serials accepted, a leap day, and a fraction so near 1 that rounding carries
// it into day 1.
TEST(FormatDateTime, CalendarEdges) {
    EXPECT_EQ(Format(u"dddd d/m/yyyy", -693593), "Monday 1/1/0001");
    EXPECT_EQ(Format(u"dddd d/m/yyyy", 2958465.5), "Friday 31/12/9999");
    EXPECT_EQ(Format(u"d/m/yyyy", 36585), "29/2/2000");
    EXPECT_EQ(Format(u"d/m/yyyy", 0.99999999999), "31/12/1899");  // rounds to midnight
}

// NaN, infinity and values one day past either end raise EConvertError, and IsMidnight checks the
// same range.
TEST(FormatDateTime, OutsideTheCalendarRaises) {
    for (double v : {std::nan(""), -std::numeric_limits<double>::infinity(), -693594.0, 2958466.0,
                     3e6, -1e300}) {
        EXPECT_THROW(FormatDateTime(u"d", v, kUS), EConvertError) << v;
        EXPECT_THROW(IsMidnight(v), EConvertError) << v;
    }
}

// A short date format that names itself yields nothing when nested, leaving only the space; a very
// long pattern is cut to MaxDateTextLength.
TEST(FormatDateTime, SelfReferenceAndSizeAreBounded) {
    FormatSettings fs = kUS;
    fs.ShortDateFormat = u"c ddddd";
    EXPECT_EQ(Format(u"ddddd", 40000, fs), " ");
    std::u16string many;
    for (int i = 0; i < 5000; ++i) many += u"c ";
    fs.ShortDateFormat = many;
    const std::u16string text = FormatDateTime(many, kAfternoon, fs);
    EXPECT_EQ(text.size(), MaxDateTextLength);
}

}  // namespace
}  // namespace pv
