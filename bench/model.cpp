// Data entry costs: value texts, colour conversion and the grouping of points.
#include <benchmark/benchmark.h>

#include "engine/plotvane.h"

namespace {

void BM_FloatToStrG15(benchmark::State& state) {
    const pv::FormatSettings& fs = pv::FormatSettings::Process();
    double v = 1234.5678901234;
    for (auto _ : state) benchmark::DoNotOptimize(pv::FloatToStrG(v, 15, fs));
}
BENCHMARK(BM_FloatToStrG15);

void BM_TryStrToFloat(benchmark::State& state) {
    const pv::FormatSettings& fs = pv::FormatSettings::Process();
    double v = 0;
    for (auto _ : state) benchmark::DoNotOptimize(pv::TryStrToFloat(u"1234.5678901234", v, fs));
}
BENCHMARK(BM_TryStrToFloat);

void BM_SetColour(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(pv::SetColour(u"#ffOO80", 0));
}
BENCHMARK(BM_SetColour);

// n named values with random colours.
void BM_AddData(benchmark::State& state) {
    for (auto _ : state) {
        pv::TPlotvane g;
        for (int i = 0; i < state.range(0); ++i) g.AddData(u"item", i * 1.5, u"R");
        benchmark::DoNotOptimize(g.ValueList.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddData)->Arg(100)->Arg(10000);

// n points whose colours alternate over ten lines: every point is inserted
// behind its line's run, the worst order for the grouping.
void BM_AddPointInterleaved(benchmark::State& state) {
    const char16_t* colours[] = {u"000000", u"111111", u"222222", u"333333", u"444444",
                                 u"555555", u"666666", u"777777", u"888888", u"999999"};
    for (auto _ : state) {
        pv::TPlotvane g;
        for (int i = 0; i < state.range(0); ++i) g.AddPoint(i, i, colours[i % 10], u"line");
        benchmark::DoNotOptimize(g.XList[0]);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddPointInterleaved)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
