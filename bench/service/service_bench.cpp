// What the service's figures are measured against (bench/service/measure.py):
// the default pie drawn in-process through the member table by as many threads
// as the server has workers, the two-slice pie document drawn by one thread, and
// a 100,000-point line document parsed against the whole run of it.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "automation/draw.h"
#include "platform/com/client.h"
#include "service/document.h"
#include "service/render.h"

namespace {

using namespace pv;

// The pie of the service benchmark's document, through Invoke as a script draws it.
void BM_PieInProcess(benchmark::State& state) {
    const std::u16string names[] = {u"North", u"South", u"East", u"West"};
    for (auto _ : state) {
        ComPtr<Tdraw> draw = Tdraw::Create();
        for (int i = 0; i < 4; ++i) {
            const Variant args[] = {Variant(names[i]), Variant(double(120 - 20 * i)), Variant(u"R")};
            InvokeByName(*draw, u"AddData", DISPATCH_METHOD, args);
        }
        benchmark::DoNotOptimize(InvokeByName(*draw, u"PNGPie", DISPATCH_PROPERTYGET).Value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PieInProcess)->Threads(int(std::max(1u, std::thread::hardware_concurrency())))->UseRealTime();

// The service's cheapest chart, the two-slice pie, as a document drawn by one thread:
// what a server's CPU per chart is measured against.
void BM_PieDocument(benchmark::State& state) {
    const std::string json = R"({"calls": [["AddData", "North", 120, "FF0000"], ["AddData", "South", 80, "00AA00"]],
                                 "get": "PNGPie"})";
    for (auto _ : state) benchmark::DoNotOptimize(service::RenderDocument(json, {}).Body.size());
}
BENCHMARK(BM_PieDocument)->Unit(benchmark::kMicrosecond);

std::string LineDocument() {
    std::string xs, ys;
    for (int i = 0; i < 100000; ++i) {
        xs += (i ? "," : "") + std::to_string(i * 0.5);
        ys += (i ? "," : "") + std::to_string((i % 977) * 1.25 - 300);
    }
    return R"({"Width": 800, "Height": 600, "calls": [["AddPoints", [)" + xs + "], [" + ys +
           R"(], "E6503C", "readings"]], "get": "PNGLine"})";
}

void BM_LineDocumentParse(benchmark::State& state) {
    const std::string json = LineDocument();
    for (auto _ : state) {
        service::Document document(json, service::Limits{}.MaxGets);
        benchmark::DoNotOptimize(document.Calls.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * json.size()));
}
BENCHMARK(BM_LineDocumentParse)->Unit(benchmark::kMillisecond);

void BM_LineDocumentRender(benchmark::State& state) {
    const std::string json = LineDocument();
    for (auto _ : state) benchmark::DoNotOptimize(service::RenderDocument(json, {}).Body.size());
}
BENCHMARK(BM_LineDocumentRender)->Unit(benchmark::kMillisecond);

}  // namespace
