// Settings and data a script may set to any 32-bit number or any double, taken to
// the ends of their range and drawn by every chart kind. The arithmetic that turns
// them into pixels must hold them (the sanitized build turns an overflow into a
// failure); a script sees a picture or an error through the normal path.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "automation/draw.h"
#include "platform/com/client.h"
#include "platform/text/utf.h"
#include "tests/platform/com/variant_print.h"

namespace pv {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr double kHuge = std::numeric_limits<double>::max();
// The row or column that pixel arithmetic holds any position to.
constexpr Integer kPixelLimit = Integer(1) << 30;

Variant I4(std::int32_t v) { return Variant(v); }

struct ScriptCall {
    const char16_t* member;
    std::uint16_t flags;
    std::vector<Variant> args;
};

ScriptCall Put(const char16_t* property, Variant value) { return {property, DISPATCH_PROPERTYPUT, {std::move(value)}}; }
ScriptCall Method(const char16_t* name, std::vector<Variant> args) { return {name, DISPATCH_METHOD, std::move(args)}; }

InvokeResult Invoke(IDispatch& draw, const ScriptCall& call) { return InvokeByName(draw, call.member, call.flags, call.args); }

void CallAll(IDispatch& draw, const std::vector<ScriptCall>& calls) {
    for (const ScriptCall& call : calls) {
        const InvokeResult r = Invoke(draw, call);
        ASSERT_EQ(r.hr, S_OK) << ToUtf8(call.member) << ": " << ToUtf8(r.Excep.Description);
    }
}

// Data of every kind, each drawing step with something to draw, values on both
// sides of the baseline.
const std::vector<ScriptCall>& EveryKindOfData() {
    static const std::vector<ScriptCall> calls = {
        Method(u"AddData", {u"a", -5.0, u""}),
        Method(u"AddData", {u"b", 10.0, u""}),
        Method(u"AddGroupedData", {u"g", u"a", 3.0, u""}),
        Method(u"AddGroupedData", {u"g", u"b", 4.0, u""}),
        Method(u"AddGroupedData", {u"h", u"a", 2.0, u""}),
        Method(u"AddPoint", {1.0, 2.0, u"FF0000", u"one"}),
        Method(u"AddPoint", {3.0, -1.0, u"FF0000", u"one"}),
        Method(u"AddPoint", {2.0, 4.0, u"0000FF", u"two"}),
        Method(u"AddText", {u"free", I4(10), I4(10), 30.0f}),
        Method(u"AddLineGraphText", {u"note", 2.0, 3.0, 0.0f}),
        Method(u"AddMarker", {2.0, 1.0, I4(5), I4(4), u"00FF00"}),
        Method(u"AddExtraLine", {I4(0), I4(0), I4(50), I4(60), I4(2), I4(0), u"000000"}),
        Method(u"AddMapArea", {u"u1", u"t1", u""}),
        Method(u"AddMapArea", {u"u2", u"t2", u""}),
        Method(u"AddXValue", {1.0, u"one"}),
        Method(u"AddYValue", {2.0, u"two"}),
        Put(u"Title", u"title"),
        Put(u"XAxisText", u"x axis"),
        Put(u"YAxisText", u"y axis"),
        Put(u"ShowBarTotal", true),
        Put(u"ShowStackedValue", true),
        Put(u"ShowTrendLine", true),
        Put(u"ShowLinesWithBars", true),
        Put(u"ShowGrid", true),
        Put(u"ShowPlotBorder", true),
        Put(u"LineGraphTextBorder", true),
        Put(u"LineGraphTextLeader", true),
        Put(u"PointStyle", I4(5)),
        Put(u"XAxisNegative", I4(20)),
        Put(u"YAxisNegative", I4(20)),
    };
    return calls;
}

// The ways of placing the texts: as they come, turned and in percent, and
// aligned to either side of their reference.
const std::vector<std::vector<ScriptCall>>& TextLayouts() {
    static const std::vector<std::vector<ScriptCall>> layouts = {
        {},
        {Put(u"LabelVertical", true), Put(u"BarTotalVertical", true), Put(u"ShowPercent", true),
         Put(u"XValuesVertical", false), Put(u"LegendVertical", false), Put(u"StackedTextAlign", I4(1)),
         Put(u"LineGraphTextAlign", I4(8)), Put(u"TitleTextAlign", I4(8))},
        {Put(u"StackedTextAlign", I4(2)), Put(u"LegendAlign", I4(8)), Put(u"LineGraphTextAlign", I4(2)),
         Put(u"TitleTextAlign", I4(5)), Put(u"LegendInvert", true)},
        {Put(u"StackedTextAlign", I4(5)), Put(u"LabelVertical", true), Put(u"LegendAlign", I4(4)),
         Put(u"LineGraphTextAlign", I4(6))},
    };
    return layouts;
}

// One case: the calls that take the object to an extreme.
using Case = std::vector<ScriptCall>;

std::string Describe(const Case& c) {
    std::string text;
    for (const ScriptCall& call : c) text += ToUtf8(call.member) + ::testing::PrintToString(call.args) + " ";
    return text;
}

// Each member at the ends of what a script can give it; bar width and gap
// together, as the layout of one depends on the other.
std::vector<Case> ExtremeCases() {
    std::vector<Case> cases;
    const char16_t* whole[] = {u"LabelSize",     u"LegendTextSize", u"TitleSize",      u"AxisTextSize",
                               u"LineGraphTextSize", u"StackedTextSize", u"TextSize",   u"BarWidth",
                               u"BarGap",        u"LineGraphTextX", u"LineGraphTextY", u"TrendLineWidth",
                               u"Decimals",      u"DPI"};
    for (const char16_t* p : whole)
        for (std::int32_t v : {kMin, kMin + 1, -1, kMax}) cases.push_back({Put(p, I4(v))});
    // 16-bit settings at their largest: sums of several stay within 32 bits.
    const char16_t* sizes[] = {u"OriginX", u"OriginY", u"MaxX", u"MaxY", u"XAxisNegative", u"YAxisNegative",
                               u"LegendX", u"LegendY", u"Square", u"Padding", u"TitleX", u"TitleY",
                               u"PieDia", u"Offset", u"CenterX", u"CenterY", u"LineWidth", u"PointSize",
                               u"XMarkSize", u"YMarkSize"};
    for (const char16_t* p : sizes) cases.push_back({Put(p, I4(65535))});
    const char16_t* scales[] = {u"YTop", u"YGrad", u"XTop", u"XGrad", u"XOffset", u"YOffset"};
    for (const char16_t* p : scales)
        for (double v : {-kHuge, -1e300, 1e-300, 1e300, kHuge}) cases.push_back({Put(p, v)});
    for (float a : {-3e38f, 3e38f}) cases.push_back({Put(u"StartAngle", a)});
    for (double v : {-kHuge, kHuge, 1e300, -1e300}) {
        cases.push_back({Method(u"AddData", {u"z", v, u""})});
        cases.push_back({Method(u"AddGroupedData", {u"g", u"z", v, u""})});
        cases.push_back({Method(u"AddPoint", {v, 1.0, u"FF0000", u"one"})});
        cases.push_back({Method(u"AddPoint", {1.0, v, u"FF0000", u"one"})});
        cases.push_back({Method(u"AddLineGraphText", {u"far", v, v, 45.0f})});
        cases.push_back({Method(u"AddMarker", {v, -v, I4(3), I4(4), u""})});
    }
    for (std::int32_t v : {kMin, kMax}) {
        cases.push_back({Method(u"AddText", {u"far", I4(v), I4(~v), 90.0f})});
        cases.push_back({Method(u"AddExtraLine", {I4(v), I4(0), I4(~v), I4(v), I4(1), I4(0), u""})});
        cases.push_back({Method(u"AddExtraLine", {I4(0), I4(0), I4(10), I4(10), I4(v), I4(1), u""})});
        cases.push_back({Method(u"AddMarker", {1.0, 1.0, I4(4), I4(v), u""})});
    }
    constexpr std::int32_t kSpan[] = {kMin, kMin / 2, kMax / 2, kMax};
    for (std::int32_t width : kSpan)
        for (std::int32_t gap : kSpan) cases.push_back({Put(u"BarWidth", I4(width)), Put(u"BarGap", I4(gap))});
    return cases;
}

// Every chart kind, vertical and horizontal where it has both.
struct ChartKind {
    std::int32_t graphType;
    bool vertical;
};
constexpr ChartKind kKinds[] = {{0, true}, {1, true}, {1, false}, {2, true}, {3, true}, {3, false}};

TEST(ExtremeSettingsTest, EveryChartKindDrawsOrFailsThroughTheErrorPath) {
    for (std::size_t layout = 0; layout < TextLayouts().size(); ++layout) {
        for (const Case& extreme : ExtremeCases()) {
            for (const ChartKind& kind : kKinds) {
                SCOPED_TRACE(Describe(extreme) + "kind " +
                             std::to_string(kind.graphType) + (kind.vertical ? "" : " horizontal") +
                             " layout " + std::to_string(layout));
                ComPtr<Tdraw> draw = Tdraw::Create();
                CallAll(*draw, EveryKindOfData());
                CallAll(*draw, TextLayouts()[layout]);
                CallAll(*draw, {Put(u"VerticalBars", kind.vertical)});
                CallAll(*draw, extreme);
                const InvokeResult r = Invoke(*draw, Method(u"DummyGraph", {I4(kind.graphType)}));
                if (r.hr != S_OK) {
                    EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
                    EXPECT_FALSE(r.Excep.Description.empty());
                }
            }
        }
    }
}

// The encoders' own settings at their ends: every format still gives its bytes.
TEST(ExtremeSettingsTest, EncoderSettingsAtTheirEnds) {
    for (const char16_t* setting : {u"DPI", u"JPegQuality"}) {
        for (std::int32_t v : {kMin, -1, kMax}) {
            for (const char16_t* output : {u"PNGBar", u"JPGBar", u"GIFBar", u"BMPBar"}) {
                SCOPED_TRACE(ToUtf8(setting) + " " + std::to_string(v) + " " + ToUtf8(output));
                ComPtr<Tdraw> draw = Tdraw::Create();
                CallAll(*draw, {Method(u"AddData", {u"a", 5.0, u""}), Put(setting, I4(v))});
                const InvokeResult r = Invoke(*draw, {output, DISPATCH_PROPERTYGET, {}});
                ASSERT_EQ(r.hr, S_OK) << ToUtf8(r.Excep.Description);
                EXPECT_EQ(r.Value.vt(), VT_ARRAY | VT_UI1);
            }
        }
    }
}

// The total of a bar below the baseline stands under it, one label height deep:
// with the largest label size that depth is held at the pixel limit instead of
// wrapping round to a row above the picture.
TEST(ExtremeSettingsTest, TotalUnderABarWithTheLargestLabelSize) {
    ComPtr<Tdraw> draw = Tdraw::Create();
    CallAll(*draw, {Method(u"AddData", {u"a", -5.0, u""}), Method(u"AddData", {u"b", 10.0, u""}),
                   Put(u"ShowBarTotal", true), Put(u"LabelSize", I4(kMax)),
                   {u"PNGBar", DISPATCH_PROPERTYGET, {}}});
    EXPECT_EQ(draw->Graph->TextBottom, kPixelLimit);
}

}  // namespace
}  // namespace pv
