// Line graphs: a typical chart of 4 lines x 250 points with symbols, rendered
// alone, written as PNG alone, rendered and written as PNG and as SVG, with
// deflate alone on its rows beside them (the floor under any PNG writer;
// bench/report.py prints render plus PNG over it); and a day of minute readings from ten
// sensors, added round-robin and drawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench_support.h"
#include "engine/plotvane.h"
#include "platform/text/utf.h"
#include "tests/support/regional.h"

namespace {

using pv::test::kUS;

constexpr const char16_t* kColours[] = {u"C00000", u"00A000", u"0000C0", u"A0A000", u"00A0A0",
                                        u"A000A0", u"804000", u"408000", u"004080", u"800040"};

// `lines` lines of `points` points each, added one line after another.
void AddLines(pv::TPlotvane& pv, int lines, int points) {
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < points; ++i)
            pv.AddPoint(i, 50 + 40 * std::sin(i / 20.0 + l), kColours[l], u"Line " + std::u16string(1, char16_t(u'A' + l)));
}

std::unique_ptr<pv::TPlotvane> TypicalLineGraph() {
    auto pv = std::make_unique<pv::TPlotvane>(kUS);
    pv->FPointStyle = pv::dgpsDot;
    AddLines(*pv, 4, 250);
    return pv;
}

// Rendered as the output members render: the engine's bitmap handed over, not copied.
void BM_LineGraphRender(benchmark::State& state) {
    const auto pv = TypicalLineGraph();
    for (auto _ : state) benchmark::DoNotOptimize(pv->ReleaseGraph(pv::dgtLine).get());
}
BENCHMARK(BM_LineGraphRender)->Unit(benchmark::kMicrosecond);

void BM_LineGraphRenderPng(benchmark::State& state) {
    const auto pv = TypicalLineGraph();
    std::size_t size = 0;
    for (auto _ : state) size = pv::bench::EncodePng(std::move(*pv->ReleaseGraph(pv::dgtLine))).size();
    state.counters["out_bytes"] = double(size);
}
BENCHMARK(BM_LineGraphRenderPng)->Unit(benchmark::kMicrosecond);

// The PNG writer alone on the rendered picture: what of render plus PNG is not the render.
void BM_LineGraphPng(benchmark::State& state) {
    const auto pv = TypicalLineGraph();
    std::unique_ptr<pv::TBitmap> bitmap;
    pv->GetGraph(bitmap, pv::dgtLine);
    std::size_t size = 0;
    for (auto _ : state) size = pv::bench::EncodePng(*bitmap).size();
    state.counters["out_bytes"] = double(size);
}
BENCHMARK(BM_LineGraphPng)->Unit(benchmark::kMicrosecond);

// The same chart as an SVG document, written out as UTF-8 as SaveSVGLine writes it.
void BM_LineGraphSvg(benchmark::State& state) {
    const auto pv = TypicalLineGraph();
    std::size_t size = 0;
    for (auto _ : state) size = pv::ToUtf8(pv->SVG(pv::dgtLine)).size();
    state.counters["out_bytes"] = double(size);
}
BENCHMARK(BM_LineGraphSvg)->Unit(benchmark::kMicrosecond);

void BM_LineGraphZlibFloor(benchmark::State& state) {
    const auto pv = TypicalLineGraph();
    std::unique_ptr<pv::TBitmap> bitmap;
    pv->GetGraph(bitmap, pv::dgtLine);
    state.counters["out_bytes"] = double(pv::bench::TimeDeflate(state, pv::bench::FilteredRows(*bitmap)));
}
BENCHMARK(BM_LineGraphZlibFloor)->Unit(benchmark::kMicrosecond);

// n points in ten colours taking turns, the worst order for grouping them into
// lines, then one line graph of them all.
void BM_AddAndDrawRoundRobin(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        pv::TPlotvane pv(kUS);
        for (int i = 0; i < n; ++i) pv.AddPoint(i / 10, i % 97, kColours[i % 10], u"sensor");
        std::unique_ptr<pv::TBitmap> bitmap;
        pv.GetGraph(bitmap, pv::dgtLine);
        benchmark::DoNotOptimize(bitmap.get());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddAndDrawRoundRobin)->ArgName("points")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
