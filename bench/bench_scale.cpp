// The default pie rendered and written as PNG at Scale 1 and 2 (the argument in
// tenths): a Scale-2 picture has four times the pixels, so about four times the
// drawing and deflate work is the expectation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "bench_charts.h"
#include "bench_support.h"

namespace {

void BM_PiePngAtScale(benchmark::State& state) {
    const auto& charts = pv::bench::Charts();
    const auto pie = std::ranges::find_if(charts, [](const pv::bench::TChart& c) { return std::string_view(c.name) == "pie"; });
    auto script = pv::bench::Made(*pie);
    pv::TPlotvane& engine = *script->Draw().Graph;
    engine.SetScale(double(state.range(0)) / 10);
    std::size_t size = 0, pixels = 0;
    for (auto _ : state) {
        const std::unique_ptr<pv::TBitmap> picture = engine.ReleaseGraph(pv::dgtPie);
        size = pv::bench::EncodePng(*picture).size();
        pixels = std::size_t(picture->Width()) * std::size_t(picture->Height());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["out_bytes"] = double(size);
    state.counters["pixels"] = double(pixels);
}
BENCHMARK(BM_PiePngAtScale)->ArgName("scale_x10")->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
