// Charts whose names are in scripts the label face lacks: every label then takes
// a fallback face and, for Arabic, shaping and right-to-left order. The Latin
// chart beside them is the same pie with the usual names.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_charts.h"

namespace {

using namespace pv;
using namespace pv::bench;

// Eight items named in one script, as "pie" in bench_charts.h has them in Latin.
void RenderNames(benchmark::State& state, std::u16string stem) {
    TScript script;
    for (int i = 0; i < 8; ++i) {
        std::u16string name = stem;
        name += char16_t(stem.back() + i);
        script.Call(u"AddData", {name, double(10 + i % 9), u"R"});
    }
    const Variant type{std::int32_t(gtPie)};
    for (auto _ : state) script.Call(u"DummyGraph", {type});
    state.SetItemsProcessed(state.iterations());
}

const bool registered = [] {
    const std::pair<const char*, std::u16string> charts[] = {
        {"latin", u"Region A"},
        {"han", u"\u5317\u4EAC\u5E02\u533A"},
        {"arabic", u"\u0627\u0644\u0642\u0627\u0647\u0631\u0629 \u0628"},
    };
    for (const auto& [name, stem] : charts)
        benchmark::RegisterBenchmark((std::string("BM_RenderNames/") + name).c_str(), RenderNames, stem)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
