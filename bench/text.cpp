// Text layer costs once its caches are warm: what every chart label pays.
#include <benchmark/benchmark.h>

#include "platform/text/text.h"

namespace {

// All three benchmarks share this one face, Arial at 11 pixels per em, so their figures describe
// the same label.
pv::text::FontSpec LabelFont() {
    pv::text::FontSpec f;
    f.name = u"Arial";
    f.emPixels = 11;
    return f;
}

void BM_TextMetrics(benchmark::State& state) {
    const auto f = LabelFont();
    for (auto _ : state) benchmark::DoNotOptimize(pv::text::GetMetrics(f));
}
BENCHMARK(BM_TextMetrics);

void BM_TextMeasureLabel(benchmark::State& state) {
    const auto f = LabelFont();
    for (auto _ : state) benchmark::DoNotOptimize(pv::text::MeasureWidth(f, u"North 1,234.5"));
}
BENCHMARK(BM_TextMeasureLabel);

void BM_TextRenderLabel(benchmark::State& state) {
    const auto f = LabelFont();
    // The escapement comes from the registered arguments 0, 900 and 450; each is a separate run
    // drawing the same text at 10, 20.
    const int escapement = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(pv::text::Render(f, u"North 1,234.5", 10, 20, escapement));
}
BENCHMARK(BM_TextRenderLabel)->Arg(0)->Arg(900)->Arg(450);

}  // namespace
