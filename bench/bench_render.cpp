// Whole renderings through GetGraph, without encoding: the cost a script pays per
// chart before the picture is written out.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_support.h"
#include "engine/plotvane.h"
#include "tests/support/regional.h"

namespace {

using pv::test::kUS;

// The default picture (400 x 300, pie of diameter 200, legend, labels with numbers).
void AddItems(pv::TPlotvane& pv, int count) {
    for (int i = 0; i < count; ++i) pv.AddData(u"Region " + std::u16string(1, char16_t(u'A' + i % 26)), 10 + i % 9, u"R");
}

void BM_RenderDefaultPie(benchmark::State& state) {
    pv::TPlotvane pv(kUS);
    AddItems(pv, int(state.range(0)));
    std::unique_ptr<pv::TBitmap> bitmap;
    for (auto _ : state) {
        pv.GetGraph(bitmap, pv::dgtPie);
        benchmark::DoNotOptimize(bitmap.get());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("renders");
}
BENCHMARK(BM_RenderDefaultPie)->ArgName("items")->Arg(8)->Arg(200);

// The same pie with every link kind on: wedges, labels and legend report areas.
void BM_RenderPieWithImageMap(benchmark::State& state) {
    pv::TPlotvane pv(kUS);
    AddItems(pv, 8);
    for (int i = 0; i < 8; ++i) pv.AddMapArea(u"detail.asp?id=1&x=2", u"Region \"A\"", u"");
    std::unique_ptr<pv::TBitmap> bitmap;
    for (auto _ : state) {
        pv.GetGraph(bitmap, pv::dgtPie);
        benchmark::DoNotOptimize(pv.FImageMapText.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderPieWithImageMap);

// A large wedge takes the seam pass over the radius between its halves.
void BM_RenderLargeWedgePie(benchmark::State& state) {
    pv::TPlotvane pv(kUS);
    pv.AddData(u"Big", 9, u"FF0000");
    pv.AddData(u"Small", 1, u"0000FF");
    std::unique_ptr<pv::TBitmap> bitmap;
    for (auto _ : state) {
        pv.GetGraph(bitmap, pv::dgtPie);
        benchmark::DoNotOptimize(bitmap.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderLargeWedgePie);

// The default vertical bar chart of a year: 12 bars with grid and totals.
void AddMonths(pv::TPlotvane& pv) {
    pv.FShowGrid = true;
    pv.FShowBarTotal = true;
    for (int i = 0; i < 12; ++i) pv.AddData(u"M" + std::u16string(1, char16_t(u'A' + i)), 40 + i * 7 % 31, u"R");
}

// Four groups of three items with their values and totals.
void AddStacks(pv::TPlotvane& pv) {
    pv.FShowStackedValues = true;
    pv.FShowBarTotal = true;
    const char16_t* colours[] = {u"5AAA50", u"965AC8", u"FABE32"};
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 3; ++k)
            pv.AddStackedData(u"Q" + std::u16string(1, char16_t(u'1' + g)), u"P" + std::u16string(1, char16_t(u'a' + k)),
                              10 + g * 3 + k * 5, colours[k]);
}

void BM_RenderBars(benchmark::State& state) {
    pv::TPlotvane pv(kUS);
    const bool stacked = state.range(0) == 1;
    if (stacked) AddStacks(pv); else AddMonths(pv);
    std::unique_ptr<pv::TBitmap> bitmap;
    for (auto _ : state) {
        pv.GetGraph(bitmap, stacked ? pv::dgtVStackedBar : pv::dgtVBar);
        benchmark::DoNotOptimize(bitmap.get());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(stacked ? "stacked, 4 x 3" : "12 bars, grid, totals");
}
BENCHMARK(BM_RenderBars)->ArgName("stacked")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Render and PNG of the 12-bar chart, and deflate alone on its filtered rows:
// the target is render plus PNG within 1.5 times the floor.
void BM_RenderBarsAndPng(benchmark::State& state) {
    pv::TPlotvane pv(kUS);
    AddMonths(pv);
    std::size_t size = 0;
    for (auto _ : state) size = pv::bench::EncodePng(std::move(*pv.ReleaseGraph(pv::dgtVBar))).size();
    state.counters["out_bytes"] = double(size);
}
BENCHMARK(BM_RenderBarsAndPng)->Unit(benchmark::kMicrosecond);

void BM_RenderBarsZlibFloor(benchmark::State& state) {
    pv::TPlotvane pv(kUS);
    AddMonths(pv);
    std::unique_ptr<pv::TBitmap> bitmap;
    pv.GetGraph(bitmap, pv::dgtVBar);
    state.counters["out_bytes"] = double(pv::bench::TimeDeflate(state, pv::bench::FilteredRows(*bitmap)));
}
BENCHMARK(BM_RenderBarsZlibFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
