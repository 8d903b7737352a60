// Encoding a 400 x 300 chart-like bitmap in each format, 4-bit and 24-bit.
// BM_ZlibFloor compresses exactly the filtered rows the PNG writer builds, so
// PNG time over floor time is what everything but deflate costs.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "codecs/mzPNGImage.h"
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

std::vector<std::uint8_t> EncodePng(const pv::TBitmap& bitmap) {
    pv::TmzPNGImage image;
    image.Assign(bitmap);
    std::vector<std::uint8_t> bytes;
    image.SaveToStream(bytes);
    return bytes;
}

// The filtered rows of the PNG, recovered by inflating its IDAT chunks.
std::vector<std::uint8_t> FilteredRows(const pv::TBitmap& bitmap) {
    const std::vector<std::uint8_t> png = EncodePng(bitmap);
    std::vector<std::uint8_t> stream;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = std::uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::equal(png.begin() + std::ptrdiff_t(at) + 4, png.begin() + std::ptrdiff_t(at) + 8, "IDAT"))
            stream.insert(stream.end(), png.begin() + std::ptrdiff_t(at) + 8, png.begin() + std::ptrdiff_t(at + 8 + length));
        at += 12 + length;
    }
    std::vector<std::uint8_t> rows(std::size_t(kHeight) * (std::size_t(kWidth) * 3 + 1));
    uLongf size = rows.size();
    uncompress(rows.data(), &size, stream.data(), stream.size());
    rows.resize(size);
    return rows;
}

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
    const std::vector<std::uint8_t> rows = FilteredRows(Chart(state));
    std::vector<std::uint8_t> out(compressBound(uLong(rows.size())));
    uLongf size = 0;
    for (auto _ : state) {
        size = out.size();
        compress2(out.data(), &size, rows.data(), uLong(rows.size()), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, size);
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
