// SVG beside PNG for the default pie and the twelve-bar chart: the document as
// TPlotvane::SVG makes it, and the PNG through the byte-array member, from the
// same Draw object.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_charts.h"

namespace {

using namespace pv;
using namespace pv::bench;

const TChart& ChartNamed(const std::string& name) {
    for (const TChart& chart : Charts())
        if (chart.name == name) return chart;
    throw std::runtime_error("no chart " + name);
}

void Svg(benchmark::State& state, const std::string& name) {
    const TChart& chart = ChartNamed(name);
    auto script = Made(chart);
    Tdraw& draw = script->Draw();
    const TGraphType type = draw.GraphTypeOf(chart.type);
    std::size_t size = 0;
    for (auto _ : state) size = ToUtf8(draw.Graph->SVG(type)).size();
    state.SetItemsProcessed(state.iterations());
    state.counters["out_bytes"] = double(size);
}

void Png(benchmark::State& state, const std::string& name) {
    const TChart& chart = ChartNamed(name);
    auto script = Made(chart);
    const std::u16string property = u"PNG" + std::u16string(chart.kind);
    std::size_t size = 0;
    for (auto _ : state) size = script->Output(property);
    state.SetItemsProcessed(state.iterations());
    state.counters["out_bytes"] = double(size);
}

const bool registered = [] {
    for (const std::string name : {"pie", "bars"}) {
        benchmark::RegisterBenchmark(("BM_Svg/" + name).c_str(), Svg, name)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_SvgPng/" + name).c_str(), Png, name)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
