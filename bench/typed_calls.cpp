// Early against late binding: a property get, a put and AddData through IDraw's
// typed slots, as a compiled client calls them, and the same DISPIDs through
// IDispatch::Invoke with the arguments already laid out (the DISPID known, no
// name lookup), as the cheapest late-bound client calls them.
#include <benchmark/benchmark.h>

#include <vector>

#include "automation/draw.h"

namespace {

constexpr pv::DISPID kWidth = 3, kAddData = 35;

std::size_t SlotOf(std::string_view name, pv::InvokeKind kind) {
    const auto table = pv::DrawFunctionTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].Name == name && table[i].Kind == kind) return i;
    return 0;
}

template <class Fn>
Fn SlotFunction(std::string_view name, pv::InvokeKind kind) {
    return reinterpret_cast<Fn>(pv::DrawTypedSlots()[SlotOf(name, kind)]);
}

pv::HRESULT Invoke(pv::Tdraw& draw, pv::DISPID id, std::uint16_t flags, const pv::DispParams& params,
                   pv::Variant* result) {
    pv::ExcepInfo excep;
    unsigned argErr = 0;
    return draw.Invoke(id, pv::IID_NULL, 0, flags, params, result, &excep, &argErr);
}

void BM_TypedGet(benchmark::State& state) {
    auto draw = pv::Tdraw::Create();
    pv::TypedFace face{nullptr, draw.get(), nullptr};
    const auto get = SlotFunction<pv::HRESULT(PV_STDCALL*)(pv::TypedFace*, std::int32_t*)>("Width", pv::InvokeKind::PropertyGet);
    std::int32_t width = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(get(&face, &width));
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(BM_TypedGet);

void BM_InvokeGet(benchmark::State& state) {
    auto draw = pv::Tdraw::Create();
    pv::Variant width;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Invoke(*draw, kWidth, pv::DISPATCH_PROPERTYGET, {}, &width));
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(BM_InvokeGet);

void BM_TypedPut(benchmark::State& state) {
    auto draw = pv::Tdraw::Create();
    pv::TypedFace face{nullptr, draw.get(), nullptr};
    const auto put = SlotFunction<pv::HRESULT(PV_STDCALL*)(pv::TypedFace*, std::int32_t)>("Width", pv::InvokeKind::PropertyPut);
    for (auto _ : state) benchmark::DoNotOptimize(put(&face, 640));
}
BENCHMARK(BM_TypedPut);

void BM_InvokePut(benchmark::State& state) {
    auto draw = pv::Tdraw::Create();
    const pv::Variant value(std::int32_t(640));
    const pv::DISPID named = pv::DISPID_PROPERTYPUT;
    for (auto _ : state)
        benchmark::DoNotOptimize(Invoke(*draw, kWidth, pv::DISPATCH_PROPERTYPUT, {{&value, 1}, {&named, 1}}, nullptr));
}
BENCHMARK(BM_InvokePut);

// AddData with its texts as a client holds them (BSTRs made once); ClearData every
// 1000 calls keeps the list short in both.
void BM_TypedAddData(benchmark::State& state) {
    auto draw = pv::Tdraw::Create();
    pv::TypedFace face{nullptr, draw.get(), nullptr};
    const auto add = SlotFunction<pv::HRESULT(PV_STDCALL*)(pv::TypedFace*, pv::WireText, double, pv::WireText)>(
        "AddData", pv::InvokeKind::Func);
    pv::WireText name = nullptr, colour = nullptr;
    pv::ToWireText(u"North", &name);
    pv::ToWireText(u"FF0000", &colour);
    std::size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(add(&face, name, 120.5, colour));
        if (++n % 1000 == 0) draw->ClearData();
    }
    pv::FreeWireText(name);
    pv::FreeWireText(colour);
}
BENCHMARK(BM_TypedAddData);

void BM_InvokeAddData(benchmark::State& state) {
    auto draw = pv::Tdraw::Create();
    const std::vector<pv::Variant> reversed{pv::Variant(u"FF0000"), pv::Variant(120.5), pv::Variant(u"North")};
    std::size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Invoke(*draw, kAddData, pv::DISPATCH_METHOD, {reversed, {}}, nullptr));
        if (++n % 1000 == 0) draw->ClearData();
    }
}
BENCHMARK(BM_InvokeAddData);

}  // namespace
