// Late-binding costs: what a script host pays per property access and call on
// top of the member itself (name lookup, argument layout and coercion).
#include <benchmark/benchmark.h>

#include "automation/draw.h"
#include "platform/com/client.h"

namespace {

void BM_GetIDsOfNames(benchmark::State& state) {
    auto draw = pv::Tdraw::Create();
    std::u16string_view name = u"linegraphtextbgcolor";
    pv::DISPID id = 0;
    for (auto _ : state) benchmark::DoNotOptimize(draw->GetIDsOfNames(pv::IID_NULL, {&name, 1}, 0, {&id, 1}));
}
BENCHMARK(BM_GetIDsOfNames);

void BM_PropertyPutAndGet(benchmark::State& state) {
    auto draw = pv::Tdraw::Create();
    const pv::Variant value(std::int32_t(640));
    for (auto _ : state) {
        pv::InvokeMember(*draw, 3, pv::DISPATCH_PROPERTYPUT, {&value, 1});
        benchmark::DoNotOptimize(pv::InvokeMember(*draw, 3, pv::DISPATCH_PROPERTYGET, {}).Value);
    }
}
BENCHMARK(BM_PropertyPutAndGet);

// AddData by name with text to coerce, as a script passes it; ClearData keeps the list short.
void BM_AddDataByName(benchmark::State& state) {
    auto draw = pv::Tdraw::Create();
    const std::vector<pv::Variant> args{u"North", u"120.5", u"R"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(pv::InvokeByName(*draw, u"AddData", pv::DISPATCH_METHOD, args).hr);
        pv::InvokeByName(*draw, u"ClearData", pv::DISPATCH_METHOD);
    }
}
BENCHMARK(BM_AddDataByName);

// The error path: a failing member with its error-information record.
void BM_FailingMember(benchmark::State& state) {
    auto draw = pv::Tdraw::Create();
    const pv::Variant type(std::int32_t(4));
    for (auto _ : state) benchmark::DoNotOptimize(pv::InvokeMember(*draw, 191, pv::DISPATCH_METHOD, {&type, 1}).hr);
}
BENCHMARK(BM_FailingMember);

}  // namespace
