// Decoding PNG files with our reader against libpng on the same bytes, in the
// same run: a 1000 x 1000 24-bit picture (smooth shades with noise, so that
// inflate and the Paeth rows both cost) and a 1000 x 1000 4-bit chart, both
// as our writer writes them. libpng gives the rows in its own layout, with
// no bitmap; ours fills the bitmap, so the comparison favours libpng.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench_support.h"
#include "tests/platform/encoders/test_bitmaps.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kSide = 1000;

const Bytes& File(const benchmark::State& state) {
    static const Bytes picture = pv::bench::EncodePng([] {
        std::mt19937 random(7);
        return pv::test::RgbBitmap(kSide, kSide, [&](int x, int y) {
            const int noise = int(random() % 9);
            return pv::RGB((x / 4 + noise) & 0xFF, (y / 4 + noise) & 0xFF, ((x + y) / 8 + noise) & 0xFF);
        });
    }());
    static const Bytes chart = pv::bench::EncodePng(pv::test::ChartBitmap4Bit(kSide, kSide));
    return state.range(0) == 4 ? chart : picture;
}

void Label(benchmark::State& state) {
    state.SetLabel(state.range(0) == 4 ? "1000x1000 4-bit chart" : "1000x1000 24-bit picture");
    state.SetItemsProcessed(state.iterations());
}

void BM_PngRead(benchmark::State& state) {
    const Bytes& file = File(state);
    for (auto _ : state) {
        pv::TmzPNGImage image;
        image.LoadFromStream(file);
        benchmark::DoNotOptimize(image.Bitmap().ScanLine(0));
    }
    Label(state);
}
BENCHMARK(BM_PngRead)->Arg(24)->Arg(4)->Unit(benchmark::kMillisecond);

struct TSource {
    const Bytes& bytes;
    std::size_t at;
};

void BM_LibpngRead(benchmark::State& state) {
    const Bytes& file = File(state);
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        TSource source{file, 0};
        png_set_read_fn(png, &source, [](png_structp p, png_bytep out, png_size_t n) {
            auto* s = static_cast<TSource*>(png_get_io_ptr(p));
            std::copy_n(s->bytes.data() + s->at, n, out);
            s->at += n;
        });
        png_read_info(png, info);
        const std::size_t rowBytes = png_get_rowbytes(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        // A fresh buffer each time, as ours makes a fresh bitmap.
        std::vector<png_byte> image(rowBytes * height);
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.data() + y * rowBytes;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(image.data());
    }
    Label(state);
}
BENCHMARK(BM_LibpngRead)->Arg(24)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
