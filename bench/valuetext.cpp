// Tick-text costs: number texts through a pattern, date texts (each with its own
// copy of the regional settings) and the automatic scale.
#include <benchmark/benchmark.h>

#include "engine/datetime.h"
#include "engine/numberformat.h"
#include "engine/plotvane.h"
#include "tests/support/regional.h"

namespace {

using pv::test::kUS;

void BM_FormatFloatGrouped(benchmark::State& state) {
    double v = 1234567.891;
    for (auto _ : state) benchmark::DoNotOptimize(pv::FormatFloat(u"#,##0.##", v, kUS));
}
BENCHMARK(BM_FormatFloatGrouped);

void BM_FormatDateTime(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pv::FormatDateTime(u"dd mmmm yyyy hh:nn:ss", 40000.62783572917, kUS));
}
BENCHMARK(BM_FormatDateTime);

void BM_DateTimeText(benchmark::State& state) {
    pv::TPlotvane g(kUS);
    for (auto _ : state) benchmark::DoNotOptimize(g.DateTimeText(40000.5));
}
BENCHMARK(BM_DateTimeText);

void BM_AutoScale(benchmark::State& state) {
    pv::TPlotvane g(kUS);
    for (auto _ : state) {
        double grad = 0, top = 0;
        g.AutoScale(grad, top, 0, 123456, 200);
        benchmark::DoNotOptimize(grad + top);
    }
}
BENCHMARK(BM_AutoScale);

}  // namespace
