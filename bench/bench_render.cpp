// Whole renderings through GetGraph, without encoding: the cost a script pays per
// chart before the picture is written out.
#include <benchmark/benchmark.h>

#include <memory>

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

}  // namespace
