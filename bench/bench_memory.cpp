// Memory: the peak resident memory of one output of the largest picture of
// each pixel format (kMaxBitmapBytes of pixels), and what a Draw object
// without data holds.
//
// BM_PeakMemory runs each output in a child process, so that one output's
// freed memory does not hide the next one's peak: the child reports its peak
// resident memory (VmHWM) less its resident memory before the call.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_charts.h"

namespace {

using namespace pv;
using namespace pv::bench;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::strlen(field) + 1)) * 1024;
    return 0;
}

struct TPeak {
    double peak = 0, encoded = 0;
    bool ok = false;
};

TPeak MeasureInChild(int width, int height, int items, const std::u16string& property) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        TPeak result;
        try {
            TScript s;
            s.Put(u"Width", std::int32_t(width));
            s.Put(u"Height", std::int32_t(height));
            AddItems(s, items, items > 256);
            const double before = StatusBytes("VmRSS");
            result.encoded = double(s.Output(property));
            result.peak = StatusBytes("VmHWM") - before;
            result.ok = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        (void)!write(fds[1], &result, sizeof result);
        _exit(0);
    }
    close(fds[1]);
    TPeak result;
    if (read(fds[0], &result, sizeof result) != sizeof result) result = {};
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return result;
}

// Items whose random colours make the census choose the pixel format.
int ItemsFor(TPixelFormat format) { return format == TPixelFormat::pf4bit ? 1 : format == TPixelFormat::pf8bit ? 40 : 300; }

void PeakMemory(benchmark::State& state, TPixelFormat format, int width, int height, std::u16string property) {
    TBitmap row;
    row.SetPixelFormat(format);
    row.SetSize(width, 1);
    const double bitmap = double(row.RowBytes()) * height;
    TPeak peak;
    for (auto _ : state) peak = MeasureInChild(width, height, ItemsFor(format), property);
    if (!peak.ok) return state.SkipWithError("the output failed");
    constexpr double MiB = 1 << 20;
    state.counters["bitmap_MiB"] = bitmap / MiB;
    state.counters["peak_MiB"] = peak.peak / MiB;
    state.counters["encoded_MiB"] = peak.encoded / MiB;
    state.counters["peak_per_bitmap"] = peak.peak / bitmap;
}

const bool registered = [] {
    struct TSize {
        const char* name;
        TPixelFormat format;
        int width, height;
    };
    // The largest of each pixel format, and a large everyday picture.
    constexpr TSize sizes[] = {{"4bit_65535x15000", TPixelFormat::pf4bit, 65535, 15000},
                               {"8bit_65535x8192", TPixelFormat::pf8bit, 65535, 8192},
                               {"24bit_65535x2730", TPixelFormat::pf24bit, 65535, 2730},
                               {"24bit_4000x3000", TPixelFormat::pf24bit, 4000, 3000}};
    for (const TSize& size : sizes)
        for (const char16_t* format : {u"PNG", u"GIF", u"BMP", u"JPG"}) {
            // libjpeg stops at 65500 pixels a side.
            const int width = format == std::u16string_view(u"JPG") ? std::min(size.width, 65500) : size.width;
            benchmark::RegisterBenchmark((std::string("BM_PeakMemory/") + size.name + "/" + ToUtf8(format)).c_str(),
                                         PeakMemory, size.format, width, size.height,
                                         std::u16string(format) + u"Pie")
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

// Heap bytes a new Draw object holds: the heap in use after it is made, less
// before. One object is made first, so that what the process sets up once
// (tables made on first use) is not counted against every object.
void BM_DrawObjectBytes(benchmark::State& state) {
    Tdraw::Create();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
        auto draw = Tdraw::Create();
        bytes = mallinfo2().uordblks + mallinfo2().hblkhd - before;
        benchmark::DoNotOptimize(draw.get());
    }
    state.counters["object_bytes"] = double(bytes);
}
BENCHMARK(BM_DrawObjectBytes)->Iterations(1);

}  // namespace
