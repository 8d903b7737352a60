// Writes each chart file's SVG beside its PNG, made from one Draw object, for the
// comparison of the two renderings (test_svg_render.py).
//   svg_charts OUTDIR FILE.chart...
#include <cstdio>
#include <fstream>
#include <string>

#include "automation/draw.h"
#include "platform/com/client.h"
#include "platform/text/utf.h"
#include "tests/windows/chartscript.h"

namespace {

// Builds a Variant from whichever text, integer, real or truth value the argument holds.
pv::Variant ToVariant(const pv::charts::Argument& a) {
    return std::visit([](const auto& v) { return pv::Variant(v); }, a);
}

// Invokes the member by its UTF-16 name. On failure it prints the HRESULT in hex and the exception
// description.
bool Call(pv::IDispatch& draw, const std::string& member, std::uint16_t flags, std::span<const pv::Variant> args) {
    const pv::InvokeResult r = pv::InvokeByName(draw, pv::FromUtf8(member), flags, args);
    if (r.ok()) return true;
    std::fprintf(stderr, "%s failed: 0x%08X %s\n", member.c_str(), unsigned(r.hr),
                 pv::ToUtf8(r.Excep.Description).c_str());
    return false;
}

// Any kind other than Bar, Line or StackedBar is treated as a pie.
pv::TOutputKind KindNamed(const std::string& kind) {
    if (kind == "Bar") return pv::TOutputKind::Bar;
    if (kind == "Line") return pv::TOutputKind::Line;
    if (kind == "StackedBar") return pv::TOutputKind::StackedBar;
    return pv::TOutputKind::Pie;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: svg_charts OUTDIR FILE.chart...\n");
        return 2;
    }
    const std::string outdir = argv[1];
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string chart = argv[i];
        const std::string stem = outdir + "/" + pv::charts::StemOf(chart);
        pv::ComPtr<pv::Tdraw> draw = pv::Tdraw::Create();
        bool ok = true;
        for (const pv::charts::Step& step : pv::charts::ReadChart(chart)) {
            std::vector<pv::Variant> args;
            for (const auto& a : step.Args) args.push_back(ToVariant(a));
            // Once a step fails, && skips the remaining steps and the PNG save, but the SVG below
            // is still attempted.
            ok = ok && Call(*draw, step.Member, step.Put ? pv::DISPATCH_PROPERTYPUT : pv::DISPATCH_METHOD, args);
        }
        const pv::Variant path(pv::FromUtf8(stem + ".png"));
        // For Pie-legend.chart this calls SavePNGPie, passing stem + ".png" as its one argument.
        ok = ok && Call(*draw, "SavePNG" + pv::charts::KindOf(chart), pv::DISPATCH_METHOD, {&path, 1});
        try {
            const pv::TGraphType type = draw->GraphTypeOf(KindNamed(pv::charts::KindOf(chart)));
            std::ofstream(stem + ".svg", std::ios::binary) << pv::ToUtf8(draw->Graph->SVG(type));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: SVG failed: %s\n", chart.c_str(), e.what());
            ok = false;
        }
        // The exit status is 1 if any chart failed, and 2 for too few arguments.
        failures += !ok;
    }
    return failures == 0 ? 0 : 1;
}
