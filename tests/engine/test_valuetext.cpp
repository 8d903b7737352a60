// Number patterns, the pattern formatter, prefix and suffix, percent and date texts.
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/numberformat.h"
#include "engine/plotvane.h"
#include "platform/errors.h"
#include "platform/text/utf.h"
#include "tests/support/regional.h"

namespace pv {
namespace {

using test::kComma;
using test::kUS;

// Converts UTF-16 text to UTF-8, so the checks below can compare against narrow literals and
// failure output stays readable.
std::string U8(const std::u16string& s) { return ToUtf8(s); }

struct PatternCase {
    // The sign of decimals picks the kind of place: positive gives optional '#' places, negative
    // gives fixed '0' places, and zero gives "0." with no places at all.
    Integer decimals;
    bool all, x, y;  // FShowSeparator, FShowSeparatorX, FShowSeparatorY
    const char16_t* value;
    const char16_t* xValue;
    const char16_t* yValue;
};

// The table shows that FShowSeparator puts the "#,##" grouping prefix into all three patterns.
// FShowSeparatorX and FShowSeparatorY each add it only to their own axis. The magnitude of
// FDecimals is the number of places.
TEST(ValueFormat, BuildsPatternsFromDecimalsAndGrouping) {
    const PatternCase cases[] = {
        {0, false, false, false, u"0.", u"0.", u"0."},
        {2, false, false, false, u"0.##", u"0.##", u"0.##"},
        {-2, false, false, false, u"0.00", u"0.00", u"0.00"},
        {2, true, false, false, u"#,##0.##", u"#,##0.##", u"#,##0.##"},
        {-1, true, false, false, u"#,##0.0", u"#,##0.0", u"#,##0.0"},
        {1, false, true, false, u"0.#", u"#,##0.#", u"0.#"},
        {1, false, false, true, u"0.#", u"0.#", u"#,##0.#"},
    };
    for (const auto& c : cases) {
        // A new object for each row keeps one row's flags from carrying into the next.
        TPlotvane pv(kUS);
        pv.FDecimals = c.decimals;
        pv.FShowSeparator = c.all;
        pv.FShowSeparatorX = c.x;
        pv.FShowSeparatorY = c.y;
        // Rows share flag values, so failures are labelled by the row's decimals.
        SCOPED_TRACE(c.decimals);
        EXPECT_EQ(pv.ValueFormat(), c.value);
        EXPECT_EQ(pv.XValueFormat(), c.xValue);
        EXPECT_EQ(pv.YValueFormat(), c.yValue);
    }
}

TEST(ValueFormat, ExtremeDecimalsGiveBoundedPatterns) {
    TPlotvane pv(kUS);
    // INT_MIN and INT_MIN + 1 are both tried because INT_MIN has no int negation. Each value must
    // still give "0." plus exactly MaxPatternPlaces places.
    for (Integer decimals : {INT_MAX, INT_MIN, INT_MIN + 1, 100000}) {
        pv.FDecimals = decimals;
        const std::u16string pattern = pv.ValueFormat();
        EXPECT_EQ(pattern.size(), 2u + MaxPatternPlaces) << decimals;
        const std::u16string text = pv.NumberText(1.5, pattern);
        EXPECT_EQ(text.substr(0, 3), u"1.5");
        // Positive decimals give '#' places, which drop trailing zeros, so 1.5 stays "1.5" (3
        // characters). Zero and negative decimals give '0' places, which are all kept, so the text
        // is as long as the pattern.
        EXPECT_EQ(text.size(), decimals > 0 ? 3u : 2u + MaxPatternPlaces);
    }
}

// A null expected marks the DBL_MAX row, which is checked by its shape rather than by a literal.
struct FormatCase {
    const char16_t* pattern;
    double value;
    const char* expected;
};

TEST(FormatFloat, RoundsAndLaysOutDigits) {
    const double inf = std::numeric_limits<double>::infinity();
    const FormatCase cases[] = {
        // Whole numbers, halves away from zero.
        {u"0.", 2.4, "2"},
        {u"0.", 2.5, "3"},
        {u"0.", -2.5, "-3"},
        {u"0.", 1234.5, "1235"},
        {u"0.", 0.5, "1"},
        {u"0.", 0.49, "0"},
        {u"0.", 0, "0"},
        // Rounding to zero leaves no sign.
        {u"0.", -0.4, "0"},
        {u"0.", -0.0, "0"},
        {u"0.00", -0.001, "0.00"},
        // "#" places drop trailing zeros, "0" places keep them.
        {u"0.##", 3, "3"},
        {u"0.##", 3.1, "3.1"},
        {u"0.##", 3.14159, "3.14"},
        {u"0.##", 0.005, "0.01"},
        {u"0.##", 9.996, "10"},
        {u"0.##", -0.999, "-1"},
        {u"0.00", 3, "3.00"},
        {u"0.00", 0.1, "0.10"},
        {u"0.0", -12.25, "-12.3"},
        // The first 18 significant digits decide: 0.15 is 0.149999999999999994...
        // and 0.1245 is 0.124499999999999999556, which 18 digits make 0.1245.
        {u"0.#", 0.15, "0.1"},
        {u"0.###", 0.1245, "0.125"},
        {u"0.##", 2.675, "2.67"},
        // Grouping by threes.
        {u"#,##0.#", 1234567.89, "1,234,567.9"},
        {u"#,##0.#", 999.96, "1,000"},
        {u"#,##0.", -1234, "-1,234"},
        {u"#,##0.", 100, "100"},
        {u"#,##0.", 123456, "123,456"},
        {u"#,##0.##", 0.5, "0.5"},
        // Magnitudes far from 1.
        {u"0.", 1e20, "100000000000000000000"},
        {u"#,##0.", 1e15, "1,000,000,000,000,000"},
        {u"0.", 123456789012345685803008.0, "123456789012345686000000"},
        {u"0.##", 1e-300, "0"},
        {u"0.", std::numeric_limits<double>::max(), nullptr},
        // Not a number and the infinities.
        {u"0.##", std::nan(""), "NAN"},
        {u"#,##0.", inf, "INF"},
        {u"0.", -inf, "-INF"},
    };
    // Every row is formatted with the US separators, so '.' is the decimal point and ',' groups
    // the thousands.
    for (const auto& c : cases) {
        const std::string text = U8(FormatFloat(c.pattern, c.value, kUS));
        if (c.expected == nullptr) {  // DBL_MAX: 309 digits, 18 significant
            EXPECT_EQ(text.size(), 309u);
            // DBL_MAX is about 1.79769313486231570815e308. Rounding to 18 significant digits turns
            // ...570|81 into ...571, and the 19th character is the first of the padding zeros.
            EXPECT_EQ(text.substr(0, 19), "1797693134862315710");
            // From index 18 on, every character must be '0'.
            EXPECT_EQ(text.find_first_not_of('0', 18), std::string::npos);
        } else {
            // On failure the pattern and the value are printed alongside the text.
            EXPECT_EQ(text, c.expected) << U8(c.pattern) << " " << c.value;
        }
    }
}

TEST(FormatFloat, SmallestDenormalWithEveryPlace) {
    // A "0." pattern with every allowed '#' place shows as many digits as the formatter can ever
    // place.
    const std::u16string pattern = u"0." + std::u16string(MaxPatternPlaces, u'#');
    const std::string text = U8(FormatFloat(pattern, 5e-324, kUS));
    // 5e-324 is about 4.94e-324. That gives 323 zeros after the point, then the 18 significant
    // digits, ending at place 341. So MaxPatternPlaces must be at least 341 for the full text to
    // appear.
    EXPECT_EQ(text, "0." + std::string(323, '0') + "494065645841246544");
    // The sign stays because the rounded value is not zero, unlike -0.4 under "0.".
    EXPECT_EQ(U8(FormatFloat(pattern, -5e-324, kUS)).substr(0, 3), "-0.");
}

TEST(FormatFloat, UsesTheRegionalSeparators) {
    // kComma swaps the roles: '.' groups the thousands and ',' marks the decimals.
    EXPECT_EQ(U8(FormatFloat(u"#,##0.#", 1234567.89, kComma)), "1.234.567,9");
    EXPECT_EQ(U8(FormatFloat(u"0.00", -0.5, kComma)), "-0,50");
    FormatSettings none = kUS;
    none.ThousandSeparator = 0;  // a locale without grouping
    // A zero separator drops the grouping even though the pattern asks for it.
    EXPECT_EQ(U8(FormatFloat(u"#,##0.", 1234567, none)), "1234567");
}

class Decorations : public ::testing::Test {
protected:
    // Each test gets a new object with US settings.
    TPlotvane pv{kUS};
};

TEST_F(Decorations, PrefixAndSuffixKeepTheMinusInFront) {
    pv.FPrefix = u"$";
    pv.FSuffix = u"k";
    const std::u16string pattern = pv.ValueFormat();
    EXPECT_EQ(pv.AddPrefixSuffix(pv.NumberText(5, pattern)), u"$5k");
    // The leading minus moves in front of the prefix: "-5" becomes "-$5k", not "$-5k".
    EXPECT_EQ(pv.AddPrefixSuffix(pv.NumberText(-5, pattern)), u"-$5k");
    // Empty text still receives both the prefix and the suffix.
    EXPECT_EQ(pv.AddPrefixSuffix(u""), u"$k");
}

TEST_F(Decorations, AxisPrefixesStandInOnlyForEmptyCommonOnes) {
    pv.FPrefixY = u"#";
    pv.FSuffixX = u" s";
    // The axis prefix is used while the common FPrefix is empty, and the minus still goes first.
    EXPECT_EQ(pv.AddPrefixSuffixY(u"-3"), u"-#3");
    // The common form ignores the axis-specific prefix and suffix.
    EXPECT_EQ(pv.AddPrefixSuffix(u"3"), u"3");
    EXPECT_EQ(pv.AddPrefixSuffixX(u"3"), u"3 s");
    EXPECT_EQ(pv.AddPrefixSuffixX(u"-3"), u"-3 s");
    pv.FPrefix = u"~";
    pv.FSuffix = u"!";
    // Once the common prefix and suffix are set, they win over the axis ones on both axes.
    EXPECT_EQ(pv.AddPrefixSuffixY(u"3"), u"~3!");
    EXPECT_EQ(pv.AddPrefixSuffixX(u"3"), u"~3!");
}

TEST_F(Decorations, PercentTextsTakeNoPrefix) {
    pv.FPrefix = u"$";
    pv.FSuffix = u"k";
    pv.FDecimals = 1;
    // With FDecimals 1 the pattern is "0.#". 33.333... becomes "33.3" and takes '%', with neither
    // FPrefix nor FSuffix. 25 shows as "25%" because '#' drops the trailing zero.
    EXPECT_EQ(pv.PercentText(100.0 / 3, pv.ValueFormat()), u"33.3%");
    EXPECT_EQ(pv.PercentText(25, pv.ValueFormat()), u"25%");
}

class DateTexts : public ::testing::Test {
protected:
    // Each test gets a new object with US settings.
    TPlotvane pv{kUS};
};

TEST_F(DateTexts, DateAloneAtMidnightAndTimeAfterIt) {
    // The whole part of the value counts days and the fraction is the time of day, so .5 is noon.
    // By default the time is left out when the fraction is zero and added after the date
    // otherwise.
    EXPECT_EQ(pv.DateTimeText(40000), u"7/6/2009");
    EXPECT_EQ(pv.DateTimeText(40000.5), u"7/6/2009 12:00:00 PM");
    // The default texts above follow these patterns: "M/d/yyyy" gives 7/6/2009 without leading
    // zeros, and AMPM gives the 12-hour clock.
    EXPECT_EQ(pv.DefaultShortDate, u"M/d/yyyy");
    EXPECT_EQ(pv.DefaultLongTime, u"h:nn:ss AMPM");
    pv.FDateTimeFormat = dtDate;
    // dtDate drops the time even when there is a fraction, and dtTime shows only the time, even at
    // midnight.
    EXPECT_EQ(pv.DateTimeText(40000.5), u"7/6/2009");
    pv.FDateTimeFormat = dtTime;
    EXPECT_EQ(pv.DateTimeText(40000), u"12:00:00 AM");
}

TEST_F(DateTexts, ChosenPatternsServeTheElementsOfTheCall) {
    // After yyyy, "mm" is read as the month. In the time pattern "nn" gives the minutes and "hh"
    // the 24-hour clock, so .75 shows as 18:00.
    pv.FDateFormat = u"yyyy-mm-dd";
    pv.FTimeFormat = u"hh:nn";
    EXPECT_EQ(pv.DateTimeText(40000.75), u"2009-07-06 18:00");
    pv.FDateTimeFormat = dtTime;
    EXPECT_EQ(pv.DateTimeText(40000.75), u"18:00");
    // c, ddddd and tt inside a pattern name the chosen patterns; a pattern that
    // names itself expands once and ends.
    pv.FDateTimeFormat = dtDate;
    // The outer c becomes the date pattern plus the time. In that inner copy, c and tt add
    // nothing, which yields "[] [] 18:00" inside the outer brackets. The outer tt then gives
    // 18:00.
    pv.FDateFormat = u"[c] [tt]";
    EXPECT_EQ(pv.DateTimeText(40000.75), u"[[] [] 18:00] [18:00]");
    // Changing the chosen pattern leaves the default pattern as it was.
    EXPECT_EQ(pv.DefaultShortDate, u"M/d/yyyy");
}

TEST_F(DateTexts, EmptyResultIsOneBlank) {
    // "''" is an empty quoted literal, so the formatted text would be empty, and a single blank
    // comes back instead.
    pv.FDateFormat = u"''";
    pv.FDateTimeFormat = dtDate;
    EXPECT_EQ(pv.DateTimeText(40000), u" ");
}

TEST_F(DateTexts, ValuesOutsideTheCalendarRaise) {
    // Not-a-number, infinity and serials outside the calendar must all raise the same conversion
    // error.
    for (double v : {std::nan(""), std::numeric_limits<double>::infinity(), -693594.0, 2958466.0,
                     1e300}) {
        try {
            pv.DateTimeText(v);
            // This line is reached only if the call returned without raising.
            ADD_FAILURE() << v;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Invalid date value.");
        }
    }
}

// Two objects with different patterns, each formatting on its own thread: every text
// must come from the object's own pattern.
TEST(DateTextThreads, EachObjectKeepsItsOwnPatterns) {
    TPlotvane iso(kUS), named(kUS);
    iso.FDateFormat = u"yyyy-mm-dd";
    named.FDateFormat = u"d mmmm yyyy";
    // Both objects use dtDate, so the alternating .25 fraction forces a new formatting on every
    // call without changing the expected text.
    iso.FDateTimeFormat = named.FDateTimeFormat = dtDate;
    int isoWrong = 0, namedWrong = 0;
    // Each thread counts its mismatches in its own counter rather than asserting.
    auto run = [](TPlotvane& pv, const std::u16string& expected, int& wrong) {
        for (int i = 0; i < 20000; ++i)
            if (pv.DateTimeText(40000 + (i % 2) * 0.25) != expected) ++wrong;
    };
    // std::thread copies its arguments, so std::ref is needed for the threads to use these objects
    // and counters.
    std::thread a(run, std::ref(iso), u"2009-07-06", std::ref(isoWrong));
    std::thread b(run, std::ref(named), u"6 July 2009", std::ref(namedWrong));
    // Both joins come before the counters are read.
    a.join();
    b.join();
    EXPECT_EQ(isoWrong, 0);
    EXPECT_EQ(namedWrong, 0);
}

}  // namespace
}  // namespace pv
