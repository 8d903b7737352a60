// Drawing-surface costs on a chart-sized picture (400 x 300).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/surface/surface.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;

// A picture in the given depth with a 16-colour palette when indexed.
pv::TBitmap Picture(pv::TPixelFormat format) {
    pv::TBitmap b;
    b.SetPixelFormat(format);
    if (format != pv::TPixelFormat::pf24bit) {
        std::vector<pv::TColor> palette;
        // Only formats other than 24-bit get this palette; for example, i = 3 gives RGB(48, 207,
        // 35), because 291 & 0xFF is 35.
        for (int i = 0; i < 16; ++i) palette.push_back(pv::RGB(i * 16, 255 - i * 16, (i * 97) & 0xFF));
        b.SetPalette(palette);
    }
    b.SetSize(kWidth, kHeight);
    return b;
}

void BM_FillBitmap(benchmark::State& state) {
    // The argument is the pixel format's integer value, so the three registrations fill the same
    // 400 x 300 area at different depths.
    pv::TBitmap b = Picture(static_cast<pv::TPixelFormat>(state.range(0)));
    pv::TCanvas& c = b.Canvas();
    c.Pen.Color = pv::RGB(240, 240, 240);
    // The pen and brush are the same colour, so the outline and the fill match and the whole
    // picture is one flat colour.
    c.Brush.SetColor(pv::RGB(240, 240, 240));
    for (auto _ : state) {
        c.Rectangle(0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(b.ScanLine(0));
    }
    // Each item is a pixel, so one iteration counts 400 x 300 = 120000.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_FillBitmap)
    ->ArgName("format")
    ->Arg(int(pv::TPixelFormat::pf4bit))
    ->Arg(int(pv::TPixelFormat::pf8bit))
    ->Arg(int(pv::TPixelFormat::pf24bit));

// 100 short labels with filled cells, as the axes and legend of a chart write them.
void BM_DrawTexts(benchmark::State& state) {
    pv::TBitmap b = Picture(pv::TPixelFormat::pf8bit);
    pv::TCanvas& c = b.Canvas();
    c.Font.Size = 8;
    // The argument sets the font's escapement, so 0, 900 and 300 time unrotated text against
    // rotated text.
    c.Font.Escapement = int(state.range(0));
    c.Brush.SetColor(pv::RGB(255, 255, 255));
    std::vector<std::u16string> labels;
    // The letter cycles every 26 labels, so i = 27 gives "Item B9" again.
    for (int i = 0; i < 100; ++i) labels.push_back(u"Item " + std::u16string(1, char16_t(u'A' + i % 26)) + u"9");
    c.TextOut(0, 0, labels[0]);  // warm the glyph cache
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) c.TextOut(20 + (i % 10) * 36, 20 + (i / 10) * 26, labels[size_t(i)]);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_DrawTexts)->ArgName("escapement")->Arg(0)->Arg(900)->Arg(300);

// A ten-wedge pie of diameter 201 over its outline disc.
void BM_PieWedges(benchmark::State& state) {
    pv::TBitmap b = Picture(pv::TPixelFormat::pf8bit);
    pv::TCanvas& c = b.Canvas();
    // The centre (175, 150) is the middle of the box 75..276 by 50..251, and 100.5 is half its 201
    // width; a = 0 gives (175, 251).
    auto at = [](double a) { return pv::TPoint{int(std::lround(175 + std::sin(a) * 100.5)), int(std::lround(150 + std::cos(a) * 100.5))}; };
    for (auto _ : state) {
        c.Brush.SetColor(0);
        c.Ellipse(75, 50, 276, 251);
        for (int i = 0; i < 10; ++i) {
            // Each step of 0.6283 is a tenth of a full turn, so the ten wedges close the circle.
            const pv::TPoint s = at(i * 0.6283), e = at((i + 1) * 0.6283);
            c.Brush.SetColor(pv::RGB(i * 25, 100, 200 - i * 20));
            c.Pie(75, 50, 276, 251, s.x, s.y, e.x, e.y);
        }
    }
}
BENCHMARK(BM_PieWedges);

// A line graph's joins: 1000 short segments, solid and dotted.
void BM_Polyline(benchmark::State& state) {
    pv::TBitmap b = Picture(pv::TPixelFormat::pf8bit);
    pv::TCanvas& c = b.Canvas();
    c.Pen.Style = static_cast<pv::TPenStyle>(state.range(0));
    c.Pen.Width = int(state.range(1));
    for (auto _ : state) {
        // Each pass restarts at the left edge, so every iteration draws the same 1000 segments.
        c.MoveTo(0, 150);
        // With integer division x advances 0, 0, 1, 1, 2 and so on; y runs from 90 to 209, for
        // example 127 at i = 1.
        for (int i = 1; i <= 1000; ++i) c.LineTo(i * kWidth / 1000, 150 + ((i * 37) % 120) - 60);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Polyline)->ArgNames({"style", "width"})->Args({0, 1})->Args({2, 1})->Args({0, 3});

// Pixel by pixel on a 256-colour palette, as the pie's seam pass writes.
void BM_SetPixelIndexed(benchmark::State& state) {
    pv::TBitmap b = Picture(pv::TPixelFormat::pf8bit);
    std::vector<pv::TColor> palette;
    for (int i = 0; i < 256; ++i) palette.push_back(pv::RGB(i, 255 - i, i / 2));
    // This 256-entry palette replaces the 16 entries from Picture, and SetPixel is given a colour
    // rather than an index.
    b.SetPalette(palette);
    for (auto _ : state)
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) b.SetPixel(x, y, pv::RGB(200, 55, 100));
    // Each iteration writes a 100 x 100 block, which counts as 10000 items.
    state.SetItemsProcessed(state.iterations() * 100 * 100);
}
BENCHMARK(BM_SetPixelIndexed);

}  // namespace
