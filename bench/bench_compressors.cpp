// The candidates for the PNG's zlib stream on each chart's filtered rows: zlib
// at its default level (the size the stream must not pass by more than 3%)
// and libdeflate at the levels near it. out_bytes is the stream's size.
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_charts.h"
#include "bench_support.h"

namespace {

using namespace pv;
using namespace pv::bench;

std::vector<std::uint8_t> Rows(const TChart& chart) { return FilteredRows(*Picture(chart)); }

void Zlib(benchmark::State& state, const TChart& chart) {
    state.counters["out_bytes"] = double(TimeDeflate(state, Rows(chart)));
}

void Libdeflate(benchmark::State& state, const TChart& chart, int level) {
    const std::vector<std::uint8_t> rows = Rows(chart);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor, rows.size()));
    std::size_t size = 0;
    for (auto _ : state) {
        size = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_compressor(compressor);
    state.counters["out_bytes"] = double(size);
}

const bool registered = [] {
    for (const TChart& chart : Charts()) {
        const std::string name = chart.name;
        benchmark::RegisterBenchmark(("BM_Compressor/" + name + "/zlib-6").c_str(), Zlib, chart)
            ->Unit(benchmark::kMicrosecond);
        for (int level : {4, 5, 6, 7, 8, 9})
            benchmark::RegisterBenchmark(("BM_Compressor/" + name + "/libdeflate-" + std::to_string(level)).c_str(),
                                         Libdeflate, chart, level)
                ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
