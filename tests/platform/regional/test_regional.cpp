/*
 * Tests number text and locale settings. FloatToStrG writes a double in a general format with a
 * given count of significant digits and the decimal separator of a FormatSettings. TryStrToFloat
 * parses such text, and TryReadBackG predicts that parse without building the text. Round-trip
 * tests check these functions against each other and against the C library's digits, with
 * AwkwardValues as shared input. Later tests check that process, named and missing locales give
 * the expected settings, and that PatternFromStrftime turns strftime formats into date patterns.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/regional/regional.h"
#include "platform/text/utf.h"
#include "tests/support/regional.h"

namespace pv {
namespace {

using test::kComma;
using test::kUS;
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FloatToStrG, GeneralFormat) {
    struct Case {
        double value;
        int precision;
        const char* expected;
    };
    // Fixed notation is used when the rounded exponent is from -5 to precision - 1, and scientific
    // otherwise, with a capital E, no plus sign and no padding. For example, 1234567.8 at 7 digits
    // stays fixed as 1234568, while 123456789 becomes 1.234568E8.
    const Case cases[] = {
        {0.0, 15, "0"},
        {-0.0, 15, "0"},
        {1, 15, "1"},
        {-2.5, 15, "-2.5"},
        {100, 15, "100"},
        {0.1 + 0.2, 15, "0.3"},
        {1.0 / 3, 15, "0.333333333333333"},
        {2.0 / 3, 15, "0.666666666666667"},
        {1234567.8, 15, "1234567.8"},
        {1234567.8, 7, "1234568"},
        {9999999.5, 7, "1E7"},           // rounding adds an integer digit
        {123456789, 7, "1.234568E8"},
        {999999999999999, 15, "999999999999999"},
        {1e15, 15, "1E15"},
        {-1e20, 15, "-1E20"},
        {1e-5, 15, "0.00001"},
        {0.000012345, 15, "0.000012345"},
        {9.99999e-6, 15, "9.99999E-6"},
        {1.5e-7, 15, "1.5E-7"},
        {std::numeric_limits<double>::max(), 15, "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), 15, "4.94065645841247E-324"},
        {std::nan(""), 15, "NAN"},
        {kInf, 15, "INF"},
        {-kInf, 15, "-INF"},
        {2.5, 1, "3"},   // halves round away from zero
        {-0.125, 2, "-0.13"},
        {0.285, 2, "0.28"},  // stored as 0.284999999999999976 (18 digits)
        {2.6, 0, "3"},   // precision clamped to 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf8(FloatToStrG(c.value, c.precision, kUS)), c.expected)
            << c.value << " precision " << c.precision;
}

TEST(FloatToStrG, UsesDecimalSeparatorOnly) {
    EXPECT_EQ(FloatToStrG(1234.5, 15, kComma), u"1234,5");
    EXPECT_EQ(FloatToStrG(1.5e-7, 15, kComma), u"1,5E-7");
    EXPECT_EQ(FloatToStrG(1234567, 15, kComma), u"1234567");  // never grouped
}

TEST(TryStrToFloat, Forms) {
    struct Case {
        const char* text;
        const FormatSettings* fs;
        bool ok;
        double value;
    };
    // Accepted forms are surrounding spaces, a sign, a point with digits on at least one side, and
    // an exponent with an optional sign. Grouping, the other separator, hex, inner spaces, a bare
    // or leading exponent and full-width digits are refused. 1E-400 underflows to 0 and is
    // accepted, while 1E400 overflows and is refused.
    const Case cases[] = {
        {"12", &kUS, true, 12},
        {" 12 ", &kUS, true, 12},
        {"-0.5", &kUS, true, -0.5},
        {"+3", &kUS, true, 3},
        {".5", &kUS, true, 0.5},
        {"5.", &kUS, true, 5},
        {"1E15", &kUS, true, 1e15},
        {"1.5e-7", &kUS, true, 1.5e-7},
        {"1E+3", &kUS, true, 1000},
        {"1E-400", &kUS, true, 0},
        {"1234,5", &kComma, true, 1234.5},
        {"-1,5E-7", &kComma, true, -1.5e-7},
        {"1234.5", &kComma, false, 0},
        {"1,000", &kUS, false, 0},
        {"", &kUS, false, 0},
        {" ", &kUS, false, 0},
        {".", &kUS, false, 0},
        {"-", &kUS, false, 0},
        {"1e", &kUS, false, 0},
        {"e5", &kUS, false, 0},
        {"1x", &kUS, false, 0},
        {"1.2.3", &kUS, false, 0},
        {"0x10", &kUS, false, 0},
        {"1 2", &kUS, false, 0},
        {"1E400", &kUS, false, 0},
        {"infinity", &kUS, false, 0},
        {"\xEF\xBC\x91", &kUS, false, 0},  // a full-width digit one
    };
    for (const Case& c : cases) {
        // The 42 must survive every refused text, so TryStrToFloat may write its output only on
        // success.
        double value = 42;
        EXPECT_EQ(TryStrToFloat(FromUtf8(c.text), value, *c.fs), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 42) << c.text;
    }
}

// NAN and INF are accepted in any letter case with an optional sign, under either separator,
// unlike the spelled-out "infinity" refused above.
TEST(TryStrToFloat, SpecialValues) {
    double v = 0;
    ASSERT_TRUE(TryStrToFloat(u"NAN", v, kUS));
    EXPECT_TRUE(std::isnan(v));
    ASSERT_TRUE(TryStrToFloat(u"inf", v, kUS));
    EXPECT_EQ(v, kInf);
    ASSERT_TRUE(TryStrToFloat(u"-INF", v, kUS));
    EXPECT_EQ(v, -kInf);
    ASSERT_TRUE(TryStrToFloat(u"+Inf", v, kComma));
    EXPECT_EQ(v, kInf);
}

// A stored text parses back to a value that writes the same text again.
TEST(TryStrToFloat, ReadsBackWhatFloatToStrGWrites) {
    // The fixed seed gives the same 2000 bit patterns each run, and these can include NaNs,
    // infinities and denormals.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (const FormatSettings* fs : {&kUS, &kComma}) {
        for (int i = 0; i < 2000; ++i) {
            double v = std::bit_cast<double>(bits(rng));
            for (int precision : {7, 15}) {
                std::u16string text = FloatToStrG(v, precision, *fs);
                double back = 0;
                ASSERT_TRUE(TryStrToFloat(text, back, *fs)) << ToUtf8(text);
                // Text does not keep a NaN's payload, so only NaN-ness is checked. Other values
                // must rewrite to identical text rather than identical bits, since 7 digits cannot
                // recover the double.
                if (std::isnan(v)) {
                    EXPECT_TRUE(std::isnan(back));
                } else {
                    EXPECT_EQ(FloatToStrG(back, precision, *fs), text);
                }
            }
        }
    }
}

// Values of every kind a chart is fed: random bits, computed reals, short decimals and
// their neighbours, halfway cases at the 15th and 18th digit, and the edges of the
// range where the digits are found by integer arithmetic (0.01 and 2^52).
std::vector<double> AwkwardValues() {
    // Seed 11 fixes the set: each of the 20000 rounds adds up to seven values, and the last loop
    // doubles the list with negatives.
    std::mt19937_64 rng(11);
    std::vector<double> values = {0.01, std::nextafter(0.01, 0.0), std::nextafter(0.01, 1.0), 0x1p52,
                                  std::nextafter(0x1p52, 0.0), 0x1p53, 9.9999999999999995e15, 999999999999999.5,
                                  99999999999999995.0, 0.099999999999999995, 1e15 + 0.125, 5e-324,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::min()};
    for (int i = 0; i < 20000; ++i) {
        const double bits = std::bit_cast<double>(rng());
        // NaNs and infinities are left out because they have no digits to compare.
        if (std::isfinite(bits)) values.push_back(bits);
        values.push_back(50 + 40 * std::sin(i / 20.0));
        // A number of up to eight digits is divided by 10^0 to 10^11 and joined by its two
        // neighbouring doubles.
        const double decimal = double(rng() % 100000000) / std::pow(10.0, double(rng() % 12));
        values.insert(values.end(), {decimal, std::nextafter(decimal, 0.0), std::nextafter(decimal, 1e300)});
        // The exponent int(rng() % 24) - 17 runs from -17 to 6.
        const double scale = std::pow(10.0, double(int(rng() % 24)) - 17);
        values.push_back((double(rng() % 1000000000000000ULL) + 0.5) * scale);  // a 16th digit of 5
        values.push_back((double(rng() % 100000000000000000ULL) + 0.5) * scale);  // an 18th-digit tie
    }
    // n is taken before the loop, so the appended negatives are not negated again.
    for (std::size_t i = 0, n = values.size(); i < n; ++i) values.push_back(-values[i]);
    return values;
}

// What the C library prints with 18 significant digits, rounded to `precision` by its
// next digit: the digits FloatToStrG must write, found independently of it.
std::string ExpectedDigits(double v, int precision) {
    char text[64];
    // %.17e prints one digit, a point and 17 more, which is 18 significant digits; fabs drops the
    // sign.
    std::snprintf(text, sizeof text, "%.17e", std::fabs(v));
    // Skipping the point at index 1 joins the 18 digits into one string.
    std::string digits = std::string(1, text[0]) + std::string(text + 2, 17);
    int exponent = std::atoi(std::strchr(text, 'e') + 1);
    // Rounding looks only at the single next digit, not the whole tail. So 0.285, whose digits
    // begin 284999, gives 28 at 2 digits.
    bool up = digits[std::size_t(precision)] >= '5';
    digits.resize(std::size_t(precision));
    // The carry moves left through nines. For 9999999.5 at 7 digits, all seven nines become 0, a 1
    // is prepended, the last digit is dropped and the exponent goes from 6 to 7, giving 1e7.
    for (int i = precision - 1; up && i >= 0; --i) {
        up = digits[std::size_t(i)] == '9';
        digits[std::size_t(i)] = up ? '0' : char(digits[std::size_t(i)] + 1);
    }
    if (up) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits + "e" + std::to_string(exponent);
}

// FloatToStrG's text as digits and the exponent of the first, as ExpectedDigits gives them.
std::string DigitsOfText(std::string text) {
    if (text[0] == '-') text.erase(0, 1);
    const std::size_t e = text.find('E');
    const int power = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    std::string digits = text.substr(0, e);
    // find returns npos when there is no point, and min turns that into the end. An integer like
    // 1234568 then gets exponent 7 - 0 - 1 = 6. Likewise 0.000012345 loses its point and five
    // leading zeros, giving 12345 with exponent 1 - 5 - 1 = -5.
    const std::size_t point = std::min(digits.find('.'), digits.size());
    if (point < digits.size()) digits.erase(point, 1);
    const std::size_t leading = digits.find_first_not_of('0');
    digits.erase(0, leading);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits + "e" + std::to_string(int(point) - int(leading) - 1 + power);
}

TEST(FloatToStrG, DigitsAreTheCLibrarysEighteenRoundedOnce) {
    for (double v : AwkwardValues()) {
        // Zero is skipped because DigitsOfText finds no non-zero digit in "0" to align on.
        if (v == 0) continue;
        // Precision 17 rounds on the 18th digit, the last one ExpectedDigits has.
        for (int precision : {1, 6, 15, 17}) {
            const std::string text = ToUtf8(FloatToStrG(v, precision, kUS));
            ASSERT_EQ(DigitsOfText(text), ExpectedDigits(v, precision)) << text << " precision " << precision;
            // The sign is checked on its own, since both digit forms drop it.
            ASSERT_EQ(text[0] == '-', v < 0) << text;
        }
    }
}

// The value a number reads back as, found without its text, is the text's reading.
TEST(TryReadBackG, IsWhatTheTextReadsBackAs) {
    FormatSettings dash = kUS;
    dash.DecimalSeparator = u'-';  // no plain separator: only the text can tell
    // The static_cast gives the braced list one element type for the local copy beside the two
    // constants.
    for (const FormatSettings* fs : {&kUS, &kComma, static_cast<const FormatSettings*>(&dash)}) {
        for (double v : AwkwardValues()) {
            for (int precision : {7, 15}) {
                double fromText = 0, direct = 0;
                const bool read = TryStrToFloat(FloatToStrG(v, precision, *fs), fromText, *fs);
                // TryReadBackG must agree on whether the text parses. When it does, the results
                // must match bit for bit rather than by ==.
                ASSERT_EQ(TryReadBackG(v, precision, *fs, direct), read) << v;
                if (read) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(direct), std::bit_cast<std::uint64_t>(fromText)) << v;
                }
            }
        }
    }
}

// These are the English US values that the fallback tests below compare against. Month and day
// arrays count from January and Sunday at index 0.
TEST(FormatSettings, EnglishUS) {
    const FormatSettings& fs = kUS;
    EXPECT_EQ(fs.DecimalSeparator, u'.');
    EXPECT_EQ(fs.ThousandSeparator, u',');
    EXPECT_EQ(fs.DateSeparator, u'/');
    EXPECT_EQ(fs.TimeSeparator, u':');
    EXPECT_EQ(fs.ShortDateFormat, u"M/d/yyyy");
    EXPECT_EQ(fs.LongTimeFormat, u"h:nn:ss AMPM");
    EXPECT_EQ(fs.LongMonthNames[0], u"January");
    EXPECT_EQ(fs.LongMonthNames[11], u"December");
    EXPECT_EQ(fs.ShortMonthNames[8], u"Sep");
    EXPECT_EQ(fs.LongDayNames[0], u"Sunday");
    EXPECT_EQ(fs.ShortDayNames[6], u"Sat");
}

// The only test in this program that reads the process settings, so the environment
// set here is the one they are read from.
TEST(FormatSettings, PosixLocaleMeansEnglishUS) {
    setenv("LC_ALL", "POSIX", 1);
    const FormatSettings& fs = FormatSettings::Process();
    // Both calls must return the same object.
    EXPECT_EQ(&fs, &FormatSettings::Process());
    EXPECT_EQ(fs.DecimalSeparator, kUS.DecimalSeparator);
    EXPECT_EQ(fs.ThousandSeparator, kUS.ThousandSeparator);
    EXPECT_EQ(fs.ShortDateFormat, kUS.ShortDateFormat);
    EXPECT_EQ(fs.LongTimeFormat, kUS.LongTimeFormat);
    EXPECT_EQ(fs.TimeAMString, kUS.TimeAMString);
    EXPECT_EQ(fs.LongMonthNames, kUS.LongMonthNames);
    EXPECT_EQ(fs.ShortDayNames, kUS.ShortDayNames);
}

// A French locale compiled for the test, where the system can: a comma for the
// decimal point, a narrow no-break space between thousands, names in UTF-8.
class FrenchLocale : public testing::Test {
protected:
    // Runs once for the suite. It builds fr_FR with localedef into a fresh temporary directory and
    // points LOCPATH there. If mkdtemp fails it returns before setting LOCPATH, and built_ stays
    // false when either step fails.
    static void SetUpTestSuite() {
        char templ[] = "/tmp/pv_locales_XXXXXX";
        if (!mkdtemp(templ)) return;
        dir_ = templ;
        std::string command =
            "localedef -i fr_FR -f UTF-8 " + dir_ + "/fr_FR.UTF-8 >/dev/null 2>&1";
        // The command's output is discarded; only its exit status decides whether the test runs.
        built_ = std::system(command.c_str()) == 0;
        setenv("LOCPATH", dir_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        unsetenv("LOCPATH");
        // dir_ is still empty when mkdtemp failed, so there is nothing to remove then.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    static inline std::string dir_;
    static inline bool built_ = false;
};

TEST_F(FrenchLocale, SettingsFollowTheLocale) {
    // The test is skipped, not failed, where the locale could not be built.
    if (!built_) GTEST_SKIP() << "localedef cannot build fr_FR here";
    FormatSettings fs = FormatSettings::FromLocale("fr_FR.UTF-8");
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.ThousandSeparator, u'\u202F');
    EXPECT_EQ(fs.DateSeparator, u'/');
    EXPECT_EQ(fs.TimeSeparator, u':');
    // The patterns use mm for the month and nn for minutes, as PatternFromStrftime writes them.
    EXPECT_EQ(fs.ShortDateFormat, u"dd/mm/yyyy");
    EXPECT_EQ(fs.LongTimeFormat, u"hh:nn:ss");
    EXPECT_EQ(fs.ShortTimeFormat, u"hh:nn");
    EXPECT_EQ(fs.LongMonthNames[1], u"f\u00E9vrier");
    EXPECT_EQ(fs.LongDayNames[0], u"dimanche");
    // These settings give a comma as the separator and no grouping.
    EXPECT_EQ(FloatToStrG(-1234.5, 15, fs), u"-1234,5");
}

TEST(FormatSettings, MissingLocaleMeansEnglishUS) {
    // An unknown locale name falls back to the English US settings instead of failing.
    FormatSettings fs = FormatSettings::FromLocale("xx_NOWHERE.UTF-8");
    EXPECT_EQ(fs.DecimalSeparator, u'.');
    EXPECT_EQ(fs.ShortDateFormat, kUS.ShortDateFormat);
    EXPECT_EQ(fs.LongMonthNames, kUS.LongMonthNames);
}

TEST(PatternFromStrftime, Conversions) {
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"%m/%d/%y", "mm/dd/yy"},
        {"%d.%m.%Y", "dd.mm.yyyy"},
        {"%Y-%m-%d", "yyyy-mm-dd"},
        {"%-d/%-m/%Y", "d/m/yyyy"},
        {"%e %B %Y", "d mmmm yyyy"},
        {"%a %b", "ddd mmm"},
        {"%H:%M:%S", "hh:nn:ss"},
        {"%I:%M:%S %p", "hh:nn:ss AMPM"},
        {"%r", "hh:nn:ss AMPM"},
        {"%T", "hh:nn:ss"},
        {"%D", "mm/dd/yy"},
        {"%Ey %OH", "yy hh"},
        {"%H h %M", "hh \"h\" nn"},                         // letters are quoted
        {"it's \"%H\"", "\"it's\" '\"'hh'\"'"},             // quotes are quoted
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88", "yyyy\xE5\xB9\xB4mm\xE6\x9C\x88"},
        {"100%%", "100%"},
        {"%Q|%", "|"},                                       // unknown and cut-off conversions
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf8(PatternFromStrftime(c.format)), c.expected) << c.format;
}

}  // namespace
}  // namespace pv
