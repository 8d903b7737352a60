// What a script pays for one picture: the default pie of 8 items rendered and
// encoded through the automation object's byte-array members, by name as a
// script host calls them. BM_OutputRenderOnly is the rendering alone
// (DummyGraph); BM_OutputZlibFloor is deflate alone on the filtered rows the
// PNG holds, so PNG time over floor time is what everything but deflate costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "automation/draw.h"
#include "bench_support.h"
#include "platform/com/client.h"

namespace {

pv::ComPtr<pv::Tdraw> DefaultPie() {
    auto draw = pv::Tdraw::Create();
    for (int i = 0; i < 8; ++i) draw->Graph->AddData(u"Region " + std::u16string(1, char16_t(u'A' + i)), 10 + i, u"R");
    return draw;
}

constexpr const char16_t* kProperties[] = {u"PNGPie", u"GIFPie", u"BMPPie", u"JPGPie"};  // by TxImageFormat
constexpr const char* kFormatNames[] = {"PNG", "GIF", "BMP", "JPEG"};

void BM_OutputPie(benchmark::State& state) {
    auto draw = DefaultPie();
    std::size_t size = 0;
    for (auto _ : state) {
        const pv::InvokeResult r = pv::InvokeByName(*draw, kProperties[state.range(0)], pv::DISPATCH_PROPERTYGET);
        if (!r.ok()) {
            state.SkipWithError("output member failed");
            break;
        }
        size = r.Value.Array().Bytes.size();
    }
    state.counters["out_bytes"] = double(size);
    state.SetLabel(kFormatNames[state.range(0)]);
}
BENCHMARK(BM_OutputPie)->DenseRange(pv::ifPNG, pv::ifJPG)->Unit(benchmark::kMicrosecond);

void BM_OutputRenderOnly(benchmark::State& state) {
    auto draw = DefaultPie();
    const pv::Variant pie(std::int32_t(pv::gtPie));
    for (auto _ : state) benchmark::DoNotOptimize(pv::InvokeByName(*draw, u"DummyGraph", pv::DISPATCH_METHOD, {&pie, 1}).hr);
}
BENCHMARK(BM_OutputRenderOnly)->Unit(benchmark::kMicrosecond);

void BM_OutputZlibFloor(benchmark::State& state) {
    auto draw = DefaultPie();
    draw->DummyGraph(pv::gtPie);
    const std::size_t size = pv::bench::TimeDeflate(state, pv::bench::FilteredRows(*draw->Graph->FBitmap));
    state.counters["out_bytes"] = double(size);
}
BENCHMARK(BM_OutputZlibFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
