// The Linux side of the picture comparison: renders chart files through the
// Linux library's IDispatch, as the Windows client does through a DLL.
//   render_charts OUTDIR FILE.chart...
#include <cstdio>
#include <string>

#include "automation/draw.h"
#include "platform/com/client.h"
#include "platform/text/utf.h"
#include "tests/windows/chartscript.h"

namespace {

// Makes a pv::Variant from a chart argument using the Variant constructor for whichever type the
// argument holds.
pv::Variant ToVariant(const pv::charts::Argument& a) {
    return std::visit([](const auto& v) { return pv::Variant(v); }, a);
}

// Calls the member by name; on failure it prints the member, the HRESULT in hex and the
// exception's description to stderr and returns false.
bool Call(pv::IDispatch& draw, const std::string& member, std::uint16_t flags, std::span<const pv::Variant> args) {
    const pv::InvokeResult r = pv::InvokeByName(draw, pv::FromUtf8(member), flags, args);
    if (r.ok()) return true;
    std::fprintf(stderr, "%s failed: 0x%08X %s\n", member.c_str(), unsigned(r.hr),
                 pv::ToUtf8(r.Excep.Description).c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_charts OUTDIR FILE.chart...\n");
        return 2;
    }
    const std::string outdir = argv[1];
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string chart = argv[i];
        pv::ComPtr<pv::Tdraw> draw = pv::Tdraw::Create();
        bool ok = true;
        // Replays the chart's steps in order. Once a call fails, ok stays false and the && skips
        // every later Call, though the arguments are still built.
        for (const pv::charts::Step& step : pv::charts::ReadChart(chart)) {
            std::vector<pv::Variant> args;
            for (const auto& a : step.Args) args.push_back(ToVariant(a));
            ok = ok && Call(*draw, step.Member, step.Put ? pv::DISPATCH_PROPERTYPUT : pv::DISPATCH_METHOD, args);
        }
        // For each entry in kFormats this calls a method named Save, then the format, then the
        // chart's kind. It writes OUTDIR/stem.extension, the Linux files the Windows client
        // compares with.
        for (const auto& [format, extension] : pv::charts::kFormats) {
            const std::string file = outdir + "/" + pv::charts::StemOf(chart) + "." + extension;
            const pv::Variant path(pv::FromUtf8(file));
            ok = ok && Call(*draw, std::string("Save") + format + pv::charts::KindOf(chart), pv::DISPATCH_METHOD,
                            {&path, 1});
        }
        // Counts charts, not calls: the exit status is 1 when any chart failed anywhere.
        failures += !ok;
    }
    return failures == 0 ? 0 : 1;
}
