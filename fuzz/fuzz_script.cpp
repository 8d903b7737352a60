// A script's view of the Draw object: up to 30 late-bound calls on members
// picked from the function table, with arguments of any VARIANT type, then one
// output. Two inputs in three focus on a chart kind, bars or the line graph: most
// of their calls come from the members that shape that kind and their output is
// one of its pictures. A call may be repeated thousands of times, so that long
// data lists (10,000 bars or points, thousands of groups) and odd settings meet
// the outputs. Failures reported as HRESULTs are the expected answer to bad
// input; only crashes, sanitizer reports, hangs and runaway memory are faults.
#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "automation/draw.h"
#include "fuzz/reader.h"
#include "platform/com/client.h"
#include "platform/surface/surface.h"

namespace {

using namespace pv;

// Output members are run once, at the end; Save* would write files.
bool IsOutput(std::string_view name) {
    return name.starts_with("Save") || name.starts_with("BMP") || name.starts_with("GIF") ||
           name.starts_with("PNG") || name.starts_with("JPG") || name.starts_with("SVG") ||
           name == "Base64Out" || name == "DummyGraph";
}

Variant Argument(fuzz::ByteReader& in) {
    switch (in.Pick(11)) {
    case 0: return Variant();
    case 1: return Variant(in.Bool());
    case 2: return Variant(std::int16_t(in.Int()));
    case 3: return Variant(std::int32_t(in.Int()));
    case 4: return Variant(std::int64_t(in.Int()));
    case 5: return Variant(std::uint8_t(in.Byte()));
    case 6: return Variant(std::uint32_t(in.Int()));
    case 7: return Variant(float(in.Real()));
    case 8: return Variant(in.Real());
    case 9: return Variant(SafeArray{1, {in.Byte(), in.Byte()}});
    default: return Variant(in.Text());
    }
}

constexpr std::uint16_t kFlags[] = {DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT,
                                    DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                    DISPATCH_PROPERTYPUTREF};

struct Member {
    DISPID Id;
    std::uint16_t Flags;
    std::size_t Params;
};

constexpr std::string_view kBarMembers[] = {
    "AddData", "AddGroupedData", "AddPoint", "AddMapArea", "AddYValue", "BarWidth", "BarGap", "YTop",
    "YGrad", "YOffset", "YAxisNegative", "MaxX", "MaxY", "OriginX", "OriginY", "ShowPercent",
    "ShowBarTotal", "BarTotalVertical", "LabelVertical", "ShowTotalifZero", "ShowTrendLine",
    "TrendLineWidth", "ShowLinesWithBars", "PointStyle", "ShowStackedValue", "StackedTextAlign",
    "ShowGrid", "VerticalBars", "UseYAxisLabels", "UseYAxisDates", "ShowPlotBorder", "LabelSize", "WorkBudget"};

constexpr std::string_view kLineMembers[] = {
    "AddPoint", "AddMarker", "AddLineGraphText", "AddExtraLine", "AddXValue", "AddYValue", "AddMapArea",
    "XTop", "XGrad", "XOffset", "YTop", "YGrad", "YOffset", "XAxisNegative", "YAxisNegative", "MaxX", "MaxY",
    "OriginX", "OriginY", "PointStyle", "PointSize", "LineWidth", "ShowLine", "XValuesVertical",
    "UseXAxisLabels", "UseYAxisLabels", "UseXAxisDates", "DateTimeFormat", "DateFormatString",
    "LineGraphTextAlign", "LineGraphTextX", "LineGraphTextY", "LineGraphTextBorder", "LineGraphTextLeader",
    "LineGraphTextSize", "ShowGrid", "HideVGrid", "ShowPlotBorder", "ShowNumbers", "XMarkSize", "Decimals",
    "LabelSize", "PrefixX", "ShowSeparatorX", "ClearData", "WorkBudget"};

// A chart kind that an input may focus on: the members that shape it, and the
// ending of its byte-array outputs ("Bar" takes the stacked ones too).
struct Focus {
    std::span<const std::string_view> members;
    std::string_view outputs;
};
constexpr Focus kBars{kBarMembers, "Bar"}, kLines{kLineMembers, "Line"};

// The setters or the outputs; with a focus, only the kind's own.
std::vector<Member> Members(bool outputs, const Focus* focus = nullptr) {
    std::vector<Member> list;
    for (const FuncDesc& f : Draw2FunctionTable()) {  // IDraw's members and IDraw2's
        if (f.Name.starts_with("Save") || IsOutput(f.Name) != outputs) continue;
        if (focus && !(outputs ? f.Name.ends_with(focus->outputs)
                               : std::ranges::find(focus->members, f.Name) != focus->members.end()))
            continue;
        list.push_back({f.MemberId, std::uint16_t(f.Kind), f.Params.size()});
    }
    return list;
}

// Setters and outputs to draw from: all of them, or a focus's with the others
// among its setters now and then.
struct Pool {
    std::vector<Member> setters, outputs;
};

// A few well-formed data entries of each kind, so that the outputs have
// something to draw before the settings go astray; half the time the bar kinds
// turn horizontal.
void AddSomeData(IDispatch& draw, fuzz::ByteReader& in) {
    const Variant horizontal(false);
    if (in.Bool()) InvokeByName(draw, u"VerticalBars", DISPATCH_PROPERTYPUT, {&horizontal, 1});
    for (int i = 0, n = 1 + in.Pick(8); i < n; ++i) {
        std::vector<Variant> named{Variant(in.Text()), Variant(in.Real()), Variant(in.Text())};
        InvokeByName(draw, u"AddData", DISPATCH_METHOD, named);
        std::vector<Variant> grouped{Variant(in.Text()), Variant(in.Text()), Variant(in.Real()), Variant(in.Text())};
        InvokeByName(draw, u"AddGroupedData", DISPATCH_METHOD, grouped);
        std::vector<Variant> point{Variant(in.Real()), Variant(in.Real()), Variant(in.Text()), Variant(in.Text())};
        InvokeByName(draw, u"AddPoint", DISPATCH_METHOD, point);
    }
}

// The call of one member: usually the right kind and count, sometimes not.
void Call(IDispatch& draw, const Member& m, fuzz::ByteReader& in) {
    std::uint16_t flags = in.Pick(4) ? m.Flags : kFlags[in.Pick(std::size(kFlags))];
    std::size_t count = in.Pick(5) ? m.Params : in.Pick(5);
    if (flags == DISPATCH_PROPERTYPUT && count == 0) count = 1;
    std::vector<Variant> args;
    for (std::size_t i = 0; i < count; ++i) args.push_back(Argument(in));
    InvokeResult r = InvokeMember(draw, m.Id, flags, args);
    // A bitmap handle is the caller's to free.
    if (r.ok() && (r.Value.vt() == VT_I8 || r.Value.vt() == VT_I4) && m.Id == 83)
        DeleteObject(HBITMAP(r.Value.Integer()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Pool pools[] = {{Members(false), Members(true)},
                                 {Members(false, &kBars), Members(true, &kBars)},
                                 {Members(false, &kLines), Members(true, &kLines)}};
    fuzz::ByteReader in(data, size);
    const Pool& pool = pools[in.Pick(std::size(pools))];
    ComPtr<Tdraw> draw = Tdraw::Create();
    if (in.Pick(4) != 0) AddSomeData(*draw, in);
    for (int i = 0, n = in.Pick(31); i < n && !in.Empty(); ++i) {
        const std::vector<Member>& from = in.Pick(4) ? pool.setters : pools[0].setters;
        const Member& m = from[(in.Byte() | in.Byte() << 8) % from.size()];
        // Repeats share one reading of the input: the same call, many times.
        const unsigned repeats = in.Pick(64) == 0 ? 1 + in.Byte() * 40u : 1;
        const std::uint8_t* mark = in.Position();
        for (unsigned r = 0; r < repeats; ++r) {
            in.Seek(mark);
            Call(*draw, m, in);
        }
    }
    Call(*draw, pool.outputs[in.Pick(pool.outputs.size())], in);
    return 0;
}
