// The suite per chart kind: renders per second (BM_Render), render plus encode
// per second for each format through the byte-array members (BM_Output), and
// the floors under them on the same picture: zlib at its default level on the
// PNG's filtered rows (BM_PngFloor), libjpeg on the same pixels (BM_JpegFloor).
// tools/bench.sh prints the ratios of one run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_charts.h"
#include "bench_support.h"

namespace {

using namespace pv;
using namespace pv::bench;

constexpr const char16_t* kFormats[] = {u"PNG", u"GIF", u"BMP", u"JPG"};  // by TxImageFormat

void Render(benchmark::State& state, const TChart& chart) {
    auto script = Made(chart);
    const Variant type(std::int32_t(chart.type));
    for (auto _ : state) script->Call(u"DummyGraph", {type});
    state.SetItemsProcessed(state.iterations());
}

// Each thread its own object, as a server's requests have.
void Output(benchmark::State& state, const TChart& chart, const std::u16string& property) {
    auto script = Made(chart);
    std::size_t size = 0;
    for (auto _ : state) size = script->Output(property);
    state.SetItemsProcessed(state.iterations());
    state.counters["out_bytes"] = double(size);
}

void PngFloor(benchmark::State& state, const TChart& chart) {
    const std::size_t size = TimeDeflate(state, FilteredRows(*Picture(chart)));
    state.SetItemsProcessed(state.iterations());
    state.counters["out_bytes"] = double(size);
}

void JpegFloor(benchmark::State& state, const TChart& chart) {
    const std::size_t size = TimeJpeg(state, *Picture(chart), 100);  // the default quality
    state.SetItemsProcessed(state.iterations());
    state.counters["out_bytes"] = double(size);
}

const bool registered = [] {
    for (const TChart& chart : Charts()) {
        const std::string name = chart.name;
        benchmark::RegisterBenchmark(("BM_Render/" + name).c_str(), Render, chart)->Unit(benchmark::kMicrosecond);
        for (int f = ifPNG; f <= ifJPG; ++f) {
            const std::u16string property = std::u16string(kFormats[f]) + chart.kind;
            auto* b = benchmark::RegisterBenchmark(("BM_Output/" + name + "/" + ToUtf8(kFormats[f])).c_str(), Output,
                                                   chart, property);
            b->Unit(benchmark::kMicrosecond);
            // Two objects on two threads against one: the scaling a server sees.
            if (name == "pie" && f == ifPNG) b->Threads(1)->Threads(2)->UseRealTime();
        }
        benchmark::RegisterBenchmark(("BM_PngFloor/" + name).c_str(), PngFloor, chart)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_JpegFloor/" + name).c_str(), JpegFloor, chart)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
