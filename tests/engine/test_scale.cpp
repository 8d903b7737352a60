// Largest values, the automatic scale, the offset rule, the end-of-axis test, the
// line graph's X scale and the user-label lookup.
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/plotvane.h"
#include "platform/errors.h"
#include "tests/support/regional.h"

namespace pv {
namespace {

using test::kComma;
using test::kUS;

class Scale : public ::testing::Test {
protected:
    TPlotvane pv{kUS};
};

struct AutoScaleCase {
    std::int64_t maxValue;
    Word length;
    int fontSize;
    double top, grad;
};

// Each row is one AutoScale call with the step and top both zero and a bottom of 0, then a check
// of the chosen top and step.
TEST_F(Scale, AutoScaleWorkedRows) {
    // 347 on 200 pixels gives top 400 and step 100, but on a 10-pixel axis the step becomes 347
    // itself. A zero maximum still gives top 1 and step 1. Across the rows 101 rises to 200 and
    // 1234 to 2000. A negative maximum of -37 stays the top, with a step of 12.
    const AutoScaleCase cases[] = {
        {347, 200, 8, 400, 100}, {7, 200, 8, 8, 2},       {0, 200, 8, 1, 1},
        {15, 200, 8, 20, 5},     {99, 200, 8, 100, 25},   {101, 200, 8, 200, 50},
        {1234, 200, 8, 2000, 500}, {347, 10, 8, 400, 347}, {10, 200, 8, 10, 2},
        {-37, 200, 8, -37, 12},  {50, 200, 8, 50, 10},
    };
    for (const auto& c : cases) {
        // The font size is set on each row because it takes part in choosing the step: the
        // font-size-0 check below gets a different step from the same 347 on 200.
        pv.FLabelFont.Size = c.fontSize;
        double grad = 0, top = 0;
        // Zero in grad and top means not set. AutoScale writes its choices back through both
        // references.
        pv.AutoScale(grad, top, 0, c.maxValue, c.length);
        EXPECT_EQ(top, c.top) << c.maxValue << " on " << c.length;
        EXPECT_EQ(grad, c.grad) << c.maxValue << " on " << c.length;
    }
}

TEST_F(Scale, AutoScaleKeepsWhatTheUserSet) {
    // A top of 500 that the user set is kept, and only the step is chosen: 125, a quarter of it.
    double grad = 0, top = 500;
    pv.AutoScale(grad, top, 0, 347, 200);
    EXPECT_EQ(top, 500);
    EXPECT_EQ(grad, 125);
    grad = -30;
    top = 0;
    pv.AutoScale(grad, top, 0, 347, 200);
    EXPECT_EQ(top, 400);
    EXPECT_EQ(grad, 30);  // a negative step is made positive
}

TEST_F(Scale, PercentModeCapsTheTopAt100) {
    // In percent mode the top is held at 100 even though the largest value is 347.
    pv.FShowPercent = true;
    double grad = 0, top = 0;
    pv.AutoScale(grad, top, 0, 347, 200);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(grad, 25);
}

TEST_F(Scale, AutoScaleEndsOnExtremeInput) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    // Every combination of odd font sizes, bottoms that are NaN, infinite or huge, and the extreme
    // 64-bit maxima must return rather than hang. Each must also leave a finite top and no
    // negative step.
    for (int fontSize : {8, 0, -8, INT_MAX, INT_MIN}) {
        pv.FLabelFont.Size = fontSize;
        for (double bottom : {0.0, nan, inf, -inf, 1e300}) {
            for (std::int64_t m : {big, small, std::int64_t(0)}) {
                double grad = 0, top = 0;
                // 65535 is the longest axis a Word holds, as the wrap in the prelude test below
                // shows.
                pv.AutoScale(grad, top, bottom, m, 65535);
                EXPECT_TRUE(std::isfinite(top)) << fontSize << " " << bottom << " " << m;
                EXPECT_FALSE(grad < 0);
            }
        }
    }
    pv.FLabelFont.Size = 0;  // no tick spacing fits: the largest value is the step
    double grad = 0, top = 0;
    pv.AutoScale(grad, top, 0, 347, 200);
    EXPECT_EQ(grad, 347);
}

TEST_F(Scale, LargestBarValue) {
    // Unnamed rows still count, and the largest value 346.2 is rounded up to 347.
    for (double v : {12.0, 346.2, 120.0}) pv.AddData(u"", v, u"R");
    EXPECT_EQ(pv.MaxBarValue(), 347);

    TPlotvane negative(kUS);
    negative.AddData(u"a", -5, u"R");
    negative.AddData(u"b", -37, u"R");
    // With only negative values the result is the one furthest from zero, -37 and not -5.
    // AutoScale then keeps it as the top.
    EXPECT_EQ(negative.MaxBarValue(), -37);
    double grad = 0, top = 0;
    negative.AutoScale(grad, top, 0, negative.MaxBarValue(), 200);
    EXPECT_EQ(top, -37);
    EXPECT_EQ(grad, 12);
}

TEST_F(Scale, LargestBarValueInPercent) {
    for (double v : {1.0, 1.0, 2.0}) pv.AddData(u"", v, u"R");
    pv.FShowPercent = true;
    pv.Total = 4;
    // In percent mode the largest value 2 out of a total of 4 is reported as 50.
    EXPECT_EQ(pv.MaxBarValue(), 50);
    pv.Total = 0;  // not yet computed: no scaling
    EXPECT_EQ(pv.MaxBarValue(), 2);
}

TEST_F(Scale, LargestPointValuesAreAtLeastZero) {
    // Point maxima start at 0, and a point at -4, -2.5 leaves them at 0. 6.1 rounds up to 7.
    EXPECT_EQ(pv.MaxPointX(), 0);
    pv.AddPoint(-4, -2.5, u"FF0000", u"a");
    EXPECT_EQ(pv.MaxPointX(), 0);
    EXPECT_EQ(pv.MaxPointY(), 0);
    pv.AddPoint(6.1, 1e300, u"FF0000", u"a");
    EXPECT_EQ(pv.MaxPointX(), 7);
    EXPECT_EQ(pv.MaxPointY(), std::numeric_limits<std::int64_t>::max());  // saturated
}

TEST_F(Scale, LargestStackTotal) {
    // No stacked items give 0. Each item is rounded up before the group's items are added, which
    // is how A reaches 6.
    EXPECT_EQ(pv.MaxStackTotal(), 0);
    pv.AddStackedData(u"A", u"x", 1.5, u"FF0000");
    pv.AddStackedData(u"B", u"x", 5.5, u"FF0000");
    pv.AddStackedData(u"A", u"y", -2.2, u"00FF00");  // stored as 2.2
    EXPECT_EQ(pv.MaxStackTotal(), 6);
    pv.AddStackedData(u"A", u"z", 1, u"00FF00");
    EXPECT_EQ(pv.MaxStackTotal(), 6);  // A: 2 + 3 + 1
    // A name with "=" puts the item in group "B=n", which does not exist.
    pv.AddStackedData(u"B", u"n=1", 100, u"0000FF");
    EXPECT_EQ(pv.MaxStackTotal(), 6);
    pv.AddStackedData(u"C", u"big", 1e300, u"0000FF");
    // A group total of 1e300 saturates at INT_MAX, while the point maximum above saturates at the
    // 64-bit limit.
    EXPECT_EQ(pv.MaxStackTotal(), INT_MAX);
}

TEST_F(Scale, OffsetRuleResetsAnOffsetNotBelowTheTop) {
    // The user's top is 40 and the offset 50 is not below it, so the prelude sets the offset back
    // to 0 and leaves the top and step alone.
    pv.FYTop = 40;
    pv.FYOffset = 50;
    pv.FYGrad = 10;
    pv.ScalePrelude(347);
    EXPECT_EQ(pv.FYOffset, 0);
    EXPECT_EQ(pv.FYTop, 40);
    EXPECT_EQ(pv.FYGrad, 10);

    pv.FYOffset = 20;  // below the top: kept
    pv.ScalePrelude(347);
    EXPECT_EQ(pv.FYOffset, 20);

    pv.FYTop = 0;  // automatic top: the rule does not apply
    pv.FYOffset = 500;
    pv.ScalePrelude(347);
    EXPECT_EQ(pv.FYOffset, 500);
    EXPECT_EQ(pv.FYTop, 400);
}

TEST_F(Scale, PreludeUsesTheWrappedAxisLength) {
    pv.FMaxY = 10;
    pv.FYAxisNegative = 20;  // 10 - 20 wraps to 65526 pixels
    pv.ScalePrelude(347);
    EXPECT_EQ(pv.FYTop, 400);
    EXPECT_EQ(pv.FYGrad, 1);  // spacings of 1365 pixels and more: the step is 1
    // Both are cleared so the next prelude chooses them again, this time over the 5-pixel axis.
    pv.FYTop = pv.FYGrad = 0;
    pv.FYAxisNegative = 5;  // 5 pixels: too short for any spacing
    pv.ScalePrelude(347);
    EXPECT_EQ(pv.FYGrad, 347);
}

TEST_F(Scale, EndOfAxisTest) {
    struct Case {
        Integer decimals;
        double value, top;
        bool beyond;
    } cases[] = {
        {0, 400, 400, false},        {0, 400.04, 400, false},      {0, 400.06, 400, true},
        {0, 500, 400, true},         {0, 37, -37, false},          {0, 38, -37, true},
        {2, 400.0004, 400, false},   {2, 400.0006, 400, true},     {-2, 400.0006, 400, true},
        {INT_MIN, 400, 400, false},  {INT_MAX, 401, 400, true},    {0, std::nan(""), 400, false},
        {INT_MAX, std::numeric_limits<double>::infinity(), 1e300, true},
    };
    for (const auto& c : cases) {
        pv.FDecimals = c.decimals;
        EXPECT_EQ(pv.IsBeyondAxisEnd(c.value, c.top), c.beyond)
            << c.decimals << " " << c.value << " " << c.top;
    }
}

TEST_F(Scale, LineXScaleChoosesTheTopAndPixelsPerUnit) {
    // Points at 0, 3 and 7 give top 8 and step 2. The 250-pixel axis gives 31.25 pixels a unit, so
    // ticks fall 62.5 pixels apart.
    for (double x : {0.0, 3.0, 7.0}) pv.AddPoint(x, 1, u"FF0000", u"a");
    const double spacing = pv.LineXScale();
    EXPECT_EQ(pv.FXTop, 8);
    EXPECT_EQ(pv.FXGrad, 2);
    EXPECT_EQ(pv.XLinePX, 250.0 / 8);
    EXPECT_EQ(spacing, 62.5);
}

TEST_F(Scale, LineXScaleOffsetRuleStays) {
    pv.AddPoint(3, 1, u"FF0000", u"a");
    // The offset 5 equals the top 5, so it is reset to 0. That leaves 250 / 5 = 50 pixels a unit,
    // and with step 1 the spacing is 50.
    pv.FXTop = 5;
    pv.FXOffset = 5;
    pv.FXGrad = 1;
    EXPECT_EQ(pv.LineXScale(), 50);
    EXPECT_EQ(pv.FXOffset, 0);
    EXPECT_EQ(pv.XLinePX, 50);
}

TEST_F(Scale, LineXScaleOverANegativeOnlyAxis) {
    pv.AddPoint(-3, 1, u"FF0000", u"a");
    pv.AddPoint(-10, 2, u"FF0000", u"a");
    // 100 of the 250 axis pixels lie below zero, which leaves 150 on the positive side.
    pv.FXAxisNegative = 100;
    pv.FXTop = 20;
    pv.FXGrad = 5;
    EXPECT_EQ(pv.LineXScale(), 25);  // 20 units over the 100 negative pixels
    EXPECT_EQ(pv.XLinePX, 5);
    pv.AddPoint(1, 1, u"FF0000", u"a");  // a positive value: the positive 150 pixels
    EXPECT_EQ(pv.LineXScale(), 37.5);
    EXPECT_EQ(pv.XLinePX, 7.5);
}

TEST_F(Scale, LineXScaleOfAZeroRange) {
    pv.AddPoint(7, 1, u"FF0000", u"a");
    pv.FXOffset = 8;  // the automatic top comes out equal to the offset
    // A zero range expects spacing 0 and 1 pixel a unit rather than a division by zero.
    EXPECT_EQ(pv.LineXScale(), 0);
    EXPECT_EQ(pv.FXTop, 8);
    EXPECT_EQ(pv.XLinePX, 1);
}

TEST_F(Scale, LabelLookup) {
    // Lookups parse the label text as a number with the regional separators, so "3.00" finds 3.
    // Grouping commas are accepted wherever they fall, so "1234,567" finds 1234567. A label
    // holding "=" comes back whole.
    pv.AddYValue(3, u"three");
    pv.AddYValue(1234567, u"big");
    pv.AddYValue(0.5, u"half=0.5");
    pv.AddXValue(3, u"x three");
    EXPECT_EQ(pv.GetYAxisLabel(u"3"), u"three");
    EXPECT_EQ(pv.GetYAxisLabel(u"3.00"), u"three");
    EXPECT_EQ(pv.GetYAxisLabel(u"1,234,567"), u"big");
    EXPECT_EQ(pv.GetYAxisLabel(u"1234,567"), u"big");
    EXPECT_EQ(pv.GetYAxisLabel(u"0.5"), u"half=0.5");
    EXPECT_EQ(pv.GetYAxisLabel(u"4"), u"");
    EXPECT_EQ(pv.GetXAxisLabel(u"3"), u"x three");
    // X and Y labels are kept apart: the Y value 1234567 has no X label.
    EXPECT_EQ(pv.GetXAxisLabel(u"1,234,567"), u"");
    // Text that is not a number throws EConvertError rather than returning an empty label.
    try {
        pv.GetYAxisLabel(u"7/6/2009");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'7/6/2009' is not a valid floating point value.");
    }
}

TEST_F(Scale, LabelLookupWithRegionalSeparators) {
    // With kComma the dot groups and the comma marks decimals. A trailing zero decimal still
    // matches 1234.5.
    TPlotvane de(kComma);
    de.AddXValue(1234.5, u"mark");
    EXPECT_EQ(de.GetXAxisLabel(u"1.234,5"), u"mark");
    EXPECT_EQ(de.GetXAxisLabel(u"1.234,50"), u"mark");
}

}  // namespace
}  // namespace pv
