// Encoding a 400 x 300 chart-like bitmap in each format, 4-bit and 24-bit.
// BM_ZlibFloor compresses exactly the filtered rows the PNG writer builds, so
// PNG time over floor time is what everything but deflate costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "platform/encoders/base64.h"
#include "platform/encoders/gif.h"
#include "platform/encoders/jpeg.h"
#include "platform/encoders/quantise.h"
#include "tests/platform/encoders/test_bitmaps.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;

// Argument 4 or 24: the chart in that many bits per pixel.
const pv::TBitmap& Chart(const benchmark::State& state) {
    static const pv::TBitmap fourBit = pv::test::ChartBitmap4Bit(kWidth, kHeight);
    static const pv::TBitmap twentyFourBit = pv::test::ChartBitmap24Bit(kWidth, kHeight);
    return state.range(0) == 4 ? fourBit : twentyFourBit;
}

using pv::bench::EncodePng;

void Report(benchmark::State& state, std::size_t outputBytes) {
    state.SetItemsProcessed(state.iterations());
    state.counters["out_bytes"] = double(outputBytes);
    state.SetLabel(state.range(0) == 4 ? "4-bit chart" : "24-bit chart");
}

void BM_PngEncode(benchmark::State& state) {
    const pv::TBitmap& chart = Chart(state);
    std::size_t size = 0;
    for (auto _ : state) size = EncodePng(chart).size();
    Report(state, size);
}
BENCHMARK(BM_PngEncode)->Arg(4)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_ZlibFloor(benchmark::State& state) {
    Report(state, pv::bench::TimeDeflate(state, pv::bench::FilteredRows(Chart(state))));
}
BENCHMARK(BM_ZlibFloor)->Arg(4)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_GifEncode(benchmark::State& state) {
    const pv::TBitmap& chart = Chart(state);
    std::size_t size = 0;
    for (auto _ : state) size = pv::EncodeGif(chart, true, pv::RGB(255, 255, 255)).size();
    Report(state, size);
}
BENCHMARK(BM_GifEncode)->Arg(4)->Arg(24)->Unit(benchmark::kMillisecond);

// The share of GIF time spent choosing 256 colours and dithering.
void BM_ReduceColours(benchmark::State& state) {
    const pv::TBitmap& chart = Chart(state);
    for (auto _ : state) benchmark::DoNotOptimize(pv::ReduceColours(chart, 256).Indices.data());
    Report(state, 0);
}
BENCHMARK(BM_ReduceColours)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_JpegEncode(benchmark::State& state) {
    const pv::TBitmap& chart = Chart(state);
    std::size_t size = 0;
    for (auto _ : state) size = pv::EncodeJpeg(chart, 100).size();  // the default quality
    Report(state, size);
}
BENCHMARK(BM_JpegEncode)->Arg(4)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_Base64OfPng(benchmark::State& state) {
    const std::vector<std::uint8_t> png = EncodePng(Chart(state));
    std::size_t size = 0;
    for (auto _ : state) size = pv::EncodeBase64(png).size();
    Report(state, size);
}
BENCHMARK(BM_Base64OfPng)->Arg(4)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
