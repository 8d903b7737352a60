// Charts a second from the DLL as a compiled client draws them: the default pie,
// the twelve bars and the 4 x 250-point line graph of the benchmark suite
// (bench_charts.h), made through IDraw's table and got as PNG and as BMP (the
// rendering alone, nearly), again and again on one object. tools/bench_dll.sh runs it under Wine beside the Linux suite's
// BM_Output of the same charts and prints their ratios.
//   dll_rate PROGID SECONDS     prints "NAME/FORMAT MICROSECONDS" (processor time) per
//                               chart and format, the best of 3
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include PV_SERVER_HEADER

namespace {

struct Text {
    explicit Text(const std::wstring& s) : bstr(SysAllocStringLen(s.data(), UINT(s.size()))) {}
    ~Text() { SysFreeString(bstr); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    BSTR bstr;
};

std::wstring ItemName(int i) { return L"Region " + std::wstring(1, wchar_t(L'A' + i % 26)) + std::to_wstring(i / 26); }

void AddData(IDraw* draw, int i, double value) { draw->AddData(Text(ItemName(i)).bstr, value, Text(L"R").bstr); }

struct Chart {
    const char* name;
    std::function<void(IDraw*)> make;
    HRESULT (STDMETHODCALLTYPE IDraw::*png)(VARIANT*);
    HRESULT (STDMETHODCALLTYPE IDraw::*bmp)(VARIANT*);
};

// The suite's charts, step for step.
const Chart kCharts[] = {
    {"pie", [](IDraw* d) { for (int i = 0; i < 8; ++i) AddData(d, i, 10 + i % 9); }, &IDraw::get_PNGPie, &IDraw::get_BMPPie},
    {"bars",
     [](IDraw* d) {
         d->put_ShowGrid(VARIANT_TRUE);
         for (int i = 0; i < 12; ++i) AddData(d, i, 20 + i * 37 % 60);
     },
     &IDraw::get_PNGBar, &IDraw::get_BMPBar},
    {"lines",
     [](IDraw* d) {
         const wchar_t* colours[] = {L"E6503C", L"FABE32", L"5AAA50", L"3C82D2"};
         for (int line = 0; line < 4; ++line)
             for (int x = 0; x < 250; ++x)
                 d->AddPoint(x, 50 + 40 * std::sin(x / 20.0 + line) + 5 * line, Text(colours[line]).bstr,
                             Text(L"Line " + std::to_wstring(line + 1)).bstr);
     },
     &IDraw::get_PNGLine, &IDraw::get_BMPLine},
};

// This thread's processor time: the machine's other load does not count, as in
// the suite's CPU time.
double Seconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& t) { return double((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime); };
    return (ticks(kernel) + ticks(user)) / 1e7;
}

using Get = HRESULT (STDMETHODCALLTYPE IDraw::*)(VARIANT*);

bool GetOnce(IDraw* draw, Get get) {
    VARIANT picture;
    VariantInit(&picture);
    const bool ok = SUCCEEDED((draw->*get)(&picture)) && picture.vt == (VT_ARRAY | VT_UI1);
    VariantClear(&picture);
    return ok;
}

// Processor seconds for `count` pictures, or a negative number on failure. The
// clock is read only around them: under Wine, reading it costs a server call.
double SecondsFor(IDraw* draw, Get get, long count) {
    const double start = Seconds();
    for (long i = 0; i < count; ++i)
        if (!GetOnce(draw, get)) return -1;
    return Seconds() - start;
}

// Processor microseconds a picture, the best of three spells of about `seconds`
// each; 0 on failure.
double MicrosecondsPerChart(IDraw* draw, Get get, double seconds) {
    long count = 1;
    for (double took = 0; took < 0.1; count *= 2)
        if ((took = SecondsFor(draw, get, count)) < 0) return 0;
    count = std::max(1L, long(double(count) * seconds / 0.2));
    double best = 0;
    for (int spell = 0; spell < 3; ++spell) {
        const double took = SecondsFor(draw, get, count);
        if (took < 0) return 0;
        const double each = took * 1e6 / double(count);
        if (best == 0 || each < best) best = each;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dll_rate PROGID SECONDS\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::string progId = argv[1];
    const double seconds = std::atof(argv[2]);
    CLSID clsid;
    int failures = 0;
    if (FAILED(CLSIDFromProgID(std::wstring(progId.begin(), progId.end()).c_str(), &clsid))) return 1;
    for (const Chart& chart : kCharts) {
        IDraw* draw = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IDraw),
                                    reinterpret_cast<void**>(&draw)))) {
            ++failures;
            continue;
        }
        chart.make(draw);
        for (const auto& [format, get] : {std::pair{"PNG", chart.png}, std::pair{"BMP", chart.bmp}}) {
            const double micros = MicrosecondsPerChart(draw, get, seconds);
            failures += micros == 0;
            std::printf("%s/%s %.1f\n", chart.name, format, micros);
            std::fflush(stdout);
        }
        draw->Release();
    }
    CoUninitialize();
    return failures;
}
