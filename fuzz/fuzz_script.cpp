// A script's view of the Draw object: up to 30 late-bound calls on members
// picked from the function table, with arguments of any VARIANT type, then one
// output. Half the inputs work on the line graph: their calls come mostly from
// the members that shape it and their output is a line graph, so that points,
// scales, symbols, texts and markers meet its drawing. Failures reported as
// HRESULTs are the expected answer to bad input; only crashes, sanitizer
// reports, hangs and runaway memory are faults.
#include <algorithm>
#include <iterator>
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
           name.starts_with("PNG") || name.starts_with("JPG") || name == "Base64Out" ||
           name == "DummyGraph";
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

constexpr std::string_view kLineMembers[] = {
    "AddPoint", "AddMarker", "AddLineGraphText", "AddExtraLine", "AddXValue", "AddYValue", "AddMapArea",
    "XTop", "XGrad", "XOffset", "YTop", "YGrad", "YOffset", "XAxisNegative", "YAxisNegative", "MaxX", "MaxY",
    "OriginX", "OriginY", "PointStyle", "PointSize", "LineWidth", "ShowLine", "XValuesVertical",
    "UseXAxisLabels", "UseYAxisLabels", "UseXAxisDates", "DateTimeFormat", "DateFormatString",
    "LineGraphTextAlign", "LineGraphTextX", "LineGraphTextY", "LineGraphTextBorder", "LineGraphTextLeader",
    "LineGraphTextSize", "ShowGrid", "HideVGrid", "ShowPlotBorder", "ShowNumbers", "XMarkSize", "Decimals",
    "LabelSize", "PrefixX", "ShowSeparatorX", "ClearData"};

bool IsLineMember(std::string_view name) {
    return std::find(std::begin(kLineMembers), std::end(kLineMembers), name) != std::end(kLineMembers);
}

// The members of one side (setters or outputs); with `lines`, only those of the
// line graph: its settings and data, or its outputs.
std::vector<Member> Members(bool outputs, bool lines = false) {
    std::vector<Member> list;
    for (const FuncDesc& f : DrawFunctionTable()) {
        if (f.Name.starts_with("Save") || IsOutput(f.Name) != outputs) continue;
        if (lines && !(outputs ? f.Name.ends_with("Line") : IsLineMember(f.Name))) continue;
        list.push_back({f.MemberId, std::uint16_t(f.Kind), f.Params.size()});
    }
    return list;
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
    static const std::vector<Member> setters = Members(false);
    static const std::vector<Member> outputs = Members(true);
    static const std::vector<Member> lineSetters = Members(false, true);
    static const std::vector<Member> lineOutputs = Members(true, true);
    fuzz::ByteReader in(data, size);
    const bool lines = in.Bool();
    ComPtr<Tdraw> draw = Tdraw::Create();
    for (int i = 0, n = in.Pick(31); i < n && !in.Empty(); ++i) {
        const std::vector<Member>& from = lines && in.Pick(4) ? lineSetters : setters;
        const Member& m = from[(in.Byte() | in.Byte() << 8) % from.size()];
        Call(*draw, m, in);
    }
    const std::vector<Member>& ends = lines ? lineOutputs : outputs;
    Call(*draw, ends[in.Pick(ends.size())], in);
    return 0;
}
