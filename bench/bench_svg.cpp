// SVG beside PNG for every chart kind: the document and the PNG each through its
// output member (SVGPie, PNGPie, ...) of the same Draw object, as a script gets them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_charts.h"

namespace {

using namespace pv;
using namespace pv::bench;

const TChart& SuiteChart(const std::string& name) {
    for (const TChart& chart : Charts())
        if (chart.name == name) return chart;
    throw std::runtime_error("no chart " + name);
}

// Six groups of three parts.
void AddGroups(TScript& s) {
    const char16_t* parts[] = {u"Tea", u"Coffee", u"Cocoa"};
    const char16_t* colours[] = {u"5AAA50", u"965AC8", u"FABE32"};
    for (int group = 0; group < 6; ++group)
        for (int part = 0; part < 3; ++part)
            s.Call(u"AddGroupedData", {u"Q" + FromUtf8(std::to_string(group + 1)), parts[part],
                                       double(5 + (group * 7 + part * 11) % 20), colours[part]});
}

// The suite's default pie and twelve bars, the suite's lines with a symbol at
// each point, the bars across, and stacked bars both ways.
const std::vector<TChart>& KindCharts() {
    static const std::vector<TChart> charts = {
        SuiteChart("pie"),
        SuiteChart("bars"),
        {"hbars", gtBar, u"Bar",
         [](TScript& s) {
             SuiteChart("bars").make(s);
             s.Put(u"VerticalBars", false);
         }},
        {"lines", gtLine, u"Line",
         [](TScript& s) {
             SuiteChart("lines").make(s);
             s.Put(u"PointStyle", std::int32_t(psxDot));
         }},
        {"stacked", gtStackedBar, u"StackedBar", AddGroups},
        {"hstacked", gtStackedBar, u"StackedBar",
         [](TScript& s) {
             AddGroups(s);
             s.Put(u"VerticalBars", false);
         }},
    };
    return charts;
}

void Svg(benchmark::State& state, const TChart& chart) {
    auto script = Made(chart);
    const std::u16string property = u"SVG" + std::u16string(chart.kind);
    std::size_t size = 0;
    for (auto _ : state) size = script->TextOutput(property);
    state.SetItemsProcessed(state.iterations());
    state.counters["out_chars"] = double(size);
}

void Png(benchmark::State& state, const TChart& chart) {
    auto script = Made(chart);
    const std::u16string property = u"PNG" + std::u16string(chart.kind);
    std::size_t size = 0;
    for (auto _ : state) size = script->Output(property);
    state.SetItemsProcessed(state.iterations());
    state.counters["out_bytes"] = double(size);
}

const bool registered = [] {
    for (const TChart& chart : KindCharts()) {
        const std::string name = chart.name;
        benchmark::RegisterBenchmark(("BM_Svg/" + name).c_str(), Svg, chart)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_SvgPng/" + name).c_str(), Png, chart)->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
