// The life of the in-process server in a host, run under Wine by tools/windows/test.sh:
//   lifetime PROGID threads THREADS ROUNDS LINUXDIR FILE.chart...
//       THREADS threads in the multithreaded apartment each create their own objects
//       through CoCreateInstance for IDraw and draw ROUNDS charts (the files in
//       turn, a PNG each, every fourth also an SVG through IDraw2), each compared
//       with the Linux library's file in LINUXDIR; then every apartment is left
//       and the process must end by itself (the caller times it)
//   lifetime PROGID unload DLLPATH CYCLES LINUXDIR FILE.chart
//       a thread that ends without leaving its apartment; the DLL unloaded by
//       CoFreeUnusedLibraries once nothing holds it and loaded again by the next
//       CoCreateInstance, drawing the same bytes; then CYCLES rounds of LoadLibrary,
//       DllGetClassObject, create, draw, release and FreeLibrary, with the
//       process's memory after the first tenth against after the last
// Prints one line per check and ends with "client done"; the exit status is the
// number of failed checks.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/windows/client.h"


namespace {

std::wstring g_progId;
std::string g_linuxDir;
std::vector<std::string> g_charts;

std::string LinuxFile(const std::string& chart, const char* extension) {
    return g_linuxDir + "\\" + pv::charts::StemOf(chart) + "." + extension;
}

bool SamePng(IDraw* draw, const std::string& chart) {
    Var bytes;
    if (FAILED(PngOf(draw, pv::charts::KindOf(chart), &bytes)) || bytes.vt != (VT_ARRAY | VT_UI1)) return false;
    void* data = nullptr;
    SafeArrayAccessData(bytes.parray, &data);
    const auto* p = static_cast<const unsigned char*>(data);
    const std::vector<unsigned char> got(p, p + bytes.parray->rgsabound[0].cElements);
    SafeArrayUnaccessData(bytes.parray);
    return !got.empty() && got == FileBytes(LinuxFile(chart, "png"));
}

bool SameSvg(IDraw* draw, const std::string& chart) {
    IDraw2* typed = nullptr;
    BSTR text = nullptr;
    bool same = SUCCEEDED(draw->QueryInterface(__uuidof(IDraw2), reinterpret_cast<void**>(&typed))) &&
                SUCCEEDED(SvgOf(typed, pv::charts::KindOf(chart), &text));
    if (typed) typed->Release();
    if (same) {
        const std::string svg = pv::ToUtf8(TextOf(text));
        const std::vector<unsigned char> linux = FileBytes(LinuxFile(chart, "svg"));
        same = std::string(linux.begin(), linux.end()) == svg;
    }
    SysFreeString(text);
    return same;
}

IDraw* CreateDraw() {
    CLSID clsid;
    IDraw* draw = nullptr;
    if (FAILED(CLSIDFromProgID(g_progId.c_str(), &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IDraw), reinterpret_cast<void**>(&draw))))
        return nullptr;
    return draw;
}

// One chart on a new object; false on any difference from Linux.
bool DrawOnce(IDraw* draw, const std::string& chart, bool svg) {
    if (!draw) return false;
    const int before = failures;
    Replay(draw, chart);
    return failures == before && SamePng(draw, chart) && (!svg || SameSvg(draw, chart));
}

// ---- threads

struct Worker {
    int index = 0;
    int rounds = 0;
    int wrong = 0;
    bool leaveApartment = true;
};

DWORD WINAPI DrawCharts(void* argument) {
    auto& worker = *static_cast<Worker*>(argument);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    for (int round = 0; round < worker.rounds; ++round) {
        const std::string& chart = g_charts[std::size_t(worker.index + round) % g_charts.size()];
        IDraw* draw = CreateDraw();
        if (!DrawOnce(draw, chart, round % 4 == 3)) ++worker.wrong;
        if (draw) draw->Release();
    }
    if (worker.leaveApartment) CoUninitialize();
    return 0;
}

// Runs the workers on threads of their own and waits for every one.
void RunThreads(std::vector<Worker>& workers) {
    std::vector<HANDLE> threads;
    for (Worker& worker : workers) {
        HANDLE thread = CreateThread(nullptr, 0, DrawCharts, &worker, 0, nullptr);
        Check(thread != nullptr, "thread " + std::to_string(worker.index) + " started");
        if (thread) threads.push_back(thread);
    }
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

int Threads(int count, int rounds) {
    std::vector<Worker> workers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) workers[std::size_t(i)] = {i, rounds, 0, true};
    RunThreads(workers);
    for (const Worker& worker : workers)
        Check(worker.wrong == 0, "thread " + std::to_string(worker.index) + ": " + std::to_string(rounds) +
                                     " charts equal to the Linux library's (" + std::to_string(worker.wrong) +
                                     " differ)");
    return failures;
}

// ---- unloading

// The module an object's code is in (its QueryInterface's), without holding it.
HMODULE ModuleOf(IUnknown* object) {
    HMODULE module = nullptr;
    if (object)
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>((*reinterpret_cast<void***>(object))[0]), &module);
    return module;
}

bool Loaded(HMODULE module) {
    wchar_t path[MAX_PATH];
    return module && GetModuleFileNameW(module, path, MAX_PATH) != 0;
}

// The bytes in use on every heap of the process, where the C runtime's
// allocations live. Not the process's committed memory: under an emulator that
// counts the emulator's own translated code, which grows with every load.
SIZE_T HeapBytes() {
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    heaps.resize(GetProcessHeaps(DWORD(heaps.size()), heaps.data()));
    SIZE_T bytes = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
        HeapUnlock(heap);
    }
    return bytes;
}

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// LoadLibrary, the factory, one chart, FreeLibrary; true when all of it worked
// and the DLL is gone afterwards.
bool LoadDrawUnload(const std::string& path, const std::string& chart) {
    HMODULE module = LoadLibraryW(Wide(path).c_str());
    if (!module) return false;
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
    CLSID clsid;
    IClassFactory* factory = nullptr;
    IDraw* draw = nullptr;
    bool ok = getClassObject && SUCCEEDED(CLSIDFromProgID(g_progId.c_str(), &clsid)) &&
              SUCCEEDED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) &&
              SUCCEEDED(factory->CreateInstance(nullptr, __uuidof(IDraw), reinterpret_cast<void**>(&draw))) &&
              DrawOnce(draw, chart, false);
    if (draw) draw->Release();
    if (factory) factory->Release();
    FreeLibrary(module);
    return ok && !Loaded(module);
}

int Unload(const std::string& path, int cycles, const std::string& chart) {
    std::vector<Worker> lone{{0, 2, 0, false}};
    RunThreads(lone);
    Check(lone[0].wrong == 0, "a thread that ends without leaving its apartment drew its charts");

    IDraw* draw = CreateDraw();
    const HMODULE module = ModuleOf(draw);
    Check(DrawOnce(draw, chart, true), "CoCreateInstance draws " + chart);
    CoFreeUnusedLibrariesEx(0, 0);
    Check(Loaded(module), "CoFreeUnusedLibraries keeps the DLL while an object lives");
    if (draw) draw->Release();
    CoFreeUnusedLibrariesEx(0, 0);
    Check(module && !Loaded(module), "CoFreeUnusedLibraries unloads the DLL once nothing holds it");
    draw = CreateDraw();
    Check(Loaded(ModuleOf(draw)) && DrawOnce(draw, chart, true), "a later CoCreateInstance loads it again, same bytes");
    if (draw) draw->Release();
    CoFreeUnusedLibrariesEx(0, 0);
    Check(!Loaded(module), "unloaded again");

    const int tenth = std::max(1, cycles / 10);
    SIZE_T early = 0;
    int wrong = 0;
    for (int i = 0; i < cycles; ++i) {
        if (!LoadDrawUnload(path, chart)) ++wrong;
        if (i + 1 == tenth) early = HeapBytes();
    }
    const SIZE_T late = HeapBytes();
    Check(wrong == 0, std::to_string(cycles) + " cycles of LoadLibrary, draw, FreeLibrary (" + std::to_string(wrong) +
                          " failed)");
    // The first tenth of the cycles warms what the process keeps whatever it loads;
    // a few hundred bytes a cycle stay in the system's and the threads library's
    // bookkeeping, while libstdc++'s exception pool alone was 73 kB a cycle.
    const long long growth = (static_cast<long long>(late) - static_cast<long long>(early)) / 1024;
    Check(early > 0 && growth < 1024, "heap memory in use grew by " + std::to_string(growth) + " kB (from " +
                                          std::to_string(early / 1024) + " kB) over the last " +
                                          std::to_string(cycles - tenth) + " cycles");
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: lifetime PROGID threads THREADS ROUNDS LINUXDIR FILE.chart... |\n"
                     "       lifetime PROGID unload DLLPATH CYCLES LINUXDIR FILE.chart\n");
        return 2;
    }
    g_progId = Wide(argv[1]);
    const std::string mode = argv[2];
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    int result = -1;  // the number of failed checks once a mode has run
    if (mode == "threads" && argc >= 7) {
        g_linuxDir = argv[5];
        g_charts.assign(argv + 6, argv + argc);
        result = Threads(std::atoi(argv[3]), std::atoi(argv[4]));
    } else if (mode == "unload" && argc == 7) {
        g_linuxDir = argv[5];
        g_charts = {argv[6]};
        result = Unload(argv[3], std::atoi(argv[4]), argv[6]);
    }
    CoUninitialize();
    if (result < 0) return 2;
    std::printf("client done\n");
    std::fflush(stdout);
    return result;
}
