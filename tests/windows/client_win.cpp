// A C++ automation client of the DLL, run under Wine by tools/windows/test.sh:
//   client PROGID charts OUTDIR FILE.chart...   render chart files (picture comparison)
//   client PROGID checks DLLPATH WORKDIR        byte arrays, BMPHandle, two objects,
//                                               the class factory and the failures
// Prints one line per check ("ok ..." or "FAIL ...") and ends with "client done";
// the exit status is the number of failed checks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/windows/chartscript.h"

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string Narrow(const wchar_t* s) {
    std::string out;
    for (; s && *s; ++s) out += *s < 0x80 ? char(*s) : '?';
    return out;
}

std::string Hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

// One VARIANT that frees itself.
struct Var : VARIANT {
    Var() { VariantInit(this); }
    explicit Var(const std::wstring& s) : Var() {
        vt = VT_BSTR;
        bstrVal = SysAllocStringLen(s.data(), UINT(s.size()));
    }
    explicit Var(const wchar_t* s) : Var(std::wstring(s)) {}
    explicit Var(LONG v) : Var() { vt = VT_I4, lVal = v; }
    explicit Var(double v) : Var() { vt = VT_R8, dblVal = v; }
    explicit Var(bool v) : Var() { vt = VT_BOOL, boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; }
    ~Var() { VariantClear(this); }
    Var(const Var&) = delete;
    Var& operator=(const Var&) = delete;
};

struct Outcome {
    HRESULT hr = S_OK;
    std::string description;
    UINT argErr = ~0u;
};

// Calls a member by name; `args` in call order, a put's value last.
Outcome Call(IDispatch* object, const std::wstring& name, WORD flags, std::vector<VARIANT*> args,
             VARIANT* result = nullptr) {
    Outcome out;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    DISPID id = 0;
    out.hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(out.hr)) return out;
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(**it);
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &putId : nullptr, UINT(reversed.size()),
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    EXCEPINFO excep{};
    out.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &excep, &out.argErr);
    if (out.hr == DISP_E_EXCEPTION) {
        out.description = Narrow(excep.bstrDescription);
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
    }
    return out;
}

Outcome Put(IDispatch* object, const std::wstring& name, VARIANT&& value) {
    return Call(object, name, DISPATCH_PROPERTYPUT, {&value});
}

IDispatch* Create(const std::wstring& progId) {
    CLSID clsid;
    IDispatch* object = nullptr;
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid))) return nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- charts

int Charts(const std::wstring& progId, const std::string& outdir, int count, char** files) {
    for (int i = 0; i < count; ++i) {
        const std::string chart = files[i];
        IDispatch* draw = Create(progId);
        Check(draw != nullptr, "create for " + chart);
        if (!draw) continue;
        for (const pv::charts::Step& step : pv::charts::ReadChart(chart)) {
            std::vector<Var*> owned;
            for (const auto& a : step.Args) {
                if (auto* s = std::get_if<std::u16string>(&a)) owned.push_back(new Var(std::wstring(s->begin(), s->end())));
                else if (auto* n = std::get_if<std::int32_t>(&a)) owned.push_back(new Var(LONG(*n)));
                else if (auto* r = std::get_if<double>(&a)) owned.push_back(new Var(*r));
                else owned.push_back(new Var(std::get<bool>(a)));
            }
            std::vector<VARIANT*> args(owned.begin(), owned.end());
            const Outcome o = Call(draw, Wide(step.Member), step.Put ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD, args);
            if (FAILED(o.hr)) Check(false, chart + ": " + step.Member + " " + Hex(o.hr) + " " + o.description);
            for (Var* v : owned) delete v;
        }
        for (const auto& [format, extension] : pv::charts::kFormats) {
            Var path(Wide(outdir + "\\" + pv::charts::StemOf(chart) + "." + extension));
            const Outcome o = Call(draw, Wide(std::string("Save") + format + pv::charts::KindOf(chart)),
                                   DISPATCH_METHOD, {&path});
            Check(SUCCEEDED(o.hr), chart + " saved as " + extension + " " + o.description);
        }
        draw->Release();
    }
    std::printf("client done\n");
    return failures;
}

// ---- checks

void ByteArrays(IDispatch* draw, const std::string& workdir) {
    for (const char* format : {"PNG", "GIF", "BMP", "JPG"}) {
        Var bytes;
        const Outcome got = Call(draw, Wide(std::string(format) + "Pie"), DISPATCH_PROPERTYGET, {}, &bytes);
        const std::string file = workdir + "\\bytes." + format;
        Var path(Wide(file));
        const Outcome saved = Call(draw, Wide(std::string("Save") + format + "Pie"), DISPATCH_METHOD, {&path});
        bool same = SUCCEEDED(got.hr) && SUCCEEDED(saved.hr) && bytes.vt == (VT_ARRAY | VT_UI1) &&
                    SafeArrayGetDim(bytes.parray) == 1;
        LONG lower = 0, upper = -1;
        if (same) {
            SafeArrayGetLBound(bytes.parray, 1, &lower);
            SafeArrayGetUBound(bytes.parray, 1, &upper);
            const std::vector<unsigned char> onDisk = ReadFile(file);
            void* data = nullptr;
            SafeArrayAccessData(bytes.parray, &data);
            same = lower == 1 && std::size_t(upper) == onDisk.size() && !onDisk.empty() &&
                   std::memcmp(data, onDisk.data(), onDisk.size()) == 0;
            SafeArrayUnaccessData(bytes.parray);
        }
        Check(same, std::string(format) + "Pie is a byte array 1.." + std::to_string(upper) +
                        " with the bytes of Save" + format + "Pie");
    }
}

void BitmapHandles(IDispatch* draw, const std::wstring& progId) {
    const bool wide = sizeof(void*) == 8;
    std::vector<HBITMAP> handles;
    for (int i = 0; i < 2; ++i) {
        Var type(LONG(0));
        Var handle;
        const Outcome o = Call(draw, L"BMPHandle", DISPATCH_PROPERTYGET | DISPATCH_METHOD, {&type}, &handle);
        Check(SUCCEEDED(o.hr) && handle.vt == (wide ? VT_I8 : VT_I4),
              std::string("BMPHandle is ") + (wide ? "I8" : "I4"));
        handles.push_back(reinterpret_cast<HBITMAP>(wide ? INT_PTR(handle.llVal) : INT_PTR(handle.lVal)));
    }
    Check(handles[0] != handles[1], "BMPHandle gives a new handle each call");
    draw->AddRef();
    draw->Release();
    for (HBITMAP h : handles) {
        BITMAP bitmap{};
        Check(GetObjectW(h, sizeof bitmap, &bitmap) == sizeof bitmap && bitmap.bmWidth == 420 &&
                  bitmap.bmHeight == 300,
              "the handle is a GDI bitmap of the chart's size");
        Check(DeleteObject(h) != 0, "the caller deletes the handle");
    }
}

void TwoObjects(IDispatch* first, const std::wstring& progId) {
    IDispatch* second = Create(progId);
    Var width;
    Check(second && SUCCEEDED(Call(second, L"Width", DISPATCH_PROPERTYGET, {}, &width).hr) && width.vt == VT_I4 &&
              width.lVal != 420,
          "a second object does not see the first one's Width");
    if (second) second->Release();
}

void Failures(IDispatch* draw) {
    Var path(L"C:\\no\\such\\folder\\x.gif");
    Outcome o = Call(draw, L"SaveGIFPie", DISPATCH_METHOD, {&path});
    Check(o.hr == DISP_E_EXCEPTION && o.description.rfind("Cannot create file \"C:\\no\\such\\folder\\x.gif\". ", 0) == 0,
          "unwritable path: " + o.description);
    Var type(LONG(7)), format(LONG(0)), text;
    o = Call(draw, L"Base64Out", DISPATCH_METHOD, {&type, &format}, &text);
    Check(o.hr == DISP_E_EXCEPTION && o.description == "Invalid graph type.", "graph type 7: " + o.description);
    o = Put(draw, L"Width", Var(std::wstring(L"wide")));
    Check(o.hr == DISP_E_TYPEMISMATCH && o.argErr == 0, "text for a number: " + Hex(o.hr));
    Var noArray;
    noArray.vt = VT_ARRAY | VT_UI1;
    SAFEARRAYBOUND bound{1, 0};
    noArray.parray = SafeArrayCreate(VT_UI1, 1, &bound);
    o = Call(draw, L"Title", DISPATCH_PROPERTYPUT, {&noArray});
    Check(o.hr == DISP_E_TYPEMISMATCH, "a byte array for a text: " + Hex(o.hr));
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
    DISPID id = 0;
    Check(draw->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id) == DISP_E_UNKNOWNNAME, "unknown member name");
    CLSID clsid;
    Check(CLSIDFromProgID(L"Plotvane64.NoSuchClass", &clsid) == CO_E_CLASSSTRING, "unknown ProgID");
}

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using NoArgumentFn = HRESULT(STDAPICALLTYPE*)();

void ClassFactory(const std::wstring& progId, const std::string& dll) {
    HMODULE module = LoadLibraryW(Wide(dll).c_str());
    Check(module != nullptr, "LoadLibrary " + dll);
    if (!module) return;
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
    auto canUnloadNow = reinterpret_cast<NoArgumentFn>(GetProcAddress(module, "DllCanUnloadNow"));
    Check(getClassObject && canUnloadNow && GetProcAddress(module, "DllRegisterServer") &&
              GetProcAddress(module, "DllUnregisterServer"),
          "the four exports by their plain names");
    if (!getClassObject || !canUnloadNow) return;

    void* factory = &factory;
    Check(getClassObject(IID_IDispatch, IID_IClassFactory, &factory) == CLASS_E_CLASSNOTAVAILABLE && !factory,
          "DllGetClassObject with a foreign class ID");
    CLSID clsid;
    CLSIDFromProgID(progId.c_str(), &clsid);
    IClassFactory* classFactory = nullptr;
    Check(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&classFactory)) == S_OK && classFactory,
          "DllGetClassObject gives the factory");
    void* other = nullptr;
    Check(getClassObject(clsid, IID_IDispatch, &other) == E_NOINTERFACE && !other,
          "the factory has no IDispatch");
    if (!classFactory) return;
    Check(canUnloadNow() == S_OK, "DllCanUnloadNow: S_OK with no object");
    IDispatch* draw = nullptr;
    classFactory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&draw));
    Check(draw && canUnloadNow() == S_FALSE, "DllCanUnloadNow: S_FALSE while an object lives");
    if (draw) draw->Release();
    Check(canUnloadNow() == S_OK, "DllCanUnloadNow: S_OK after the release");
    classFactory->LockServer(TRUE);
    Check(canUnloadNow() == S_FALSE, "DllCanUnloadNow: S_FALSE while locked");
    classFactory->LockServer(FALSE);
    Check(canUnloadNow() == S_OK, "DllCanUnloadNow: S_OK after the unlock");
    IUnknown* aggregated = nullptr;
    Check(classFactory->CreateInstance(reinterpret_cast<IUnknown*>(classFactory), IID_IUnknown,
                                       reinterpret_cast<void**>(&aggregated)) == CLASS_E_NOAGGREGATION,
          "no aggregation");
    classFactory->Release();
}

std::string ErrorRecord() {
    IErrorInfo* record = nullptr;
    if (GetErrorInfo(0, &record) != S_OK || !record) return "(no error record)";
    BSTR text = nullptr;
    record->GetDescription(&text);
    std::string out = Narrow(text);
    SysFreeString(text);
    record->Release();
    return out;
}

// A registry write that fails: with the class key volatile, its non-volatile
// subkeys cannot be made. E_FAIL and a record naming the key; registering again
// once the key is gone restores everything.
void FailingRegistryWrite(const std::wstring& progId, const std::string& dll) {
    HMODULE module = LoadLibraryW(Wide(dll).c_str());
    auto registerServer = reinterpret_cast<NoArgumentFn>(GetProcAddress(module, "DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<NoArgumentFn>(GetProcAddress(module, "DllUnregisterServer"));
    CLSID clsid;
    wchar_t* clsidText = nullptr;
    if (!registerServer || !unregisterServer || FAILED(CLSIDFromProgID(progId.c_str(), &clsid)) ||
        FAILED(StringFromCLSID(clsid, &clsidText)))
        return Check(false, "registration exports and class ID");
    const std::wstring classKey = std::wstring(L"CLSID\\") + clsidText;
    CoTaskMemFree(clsidText);
    Check(unregisterServer() == S_OK, "DllUnregisterServer");
    HKEY key = nullptr;
    const LONG made = RegCreateKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr);
    Check(made == ERROR_SUCCESS, "a volatile class key");
    if (made != ERROR_SUCCESS) return;
    RegCloseKey(key);
    const HRESULT hr = registerServer();
    const std::string message = ErrorRecord();
    Check(hr == E_FAIL && message.rfind("Cannot write registry key \"HKEY_CLASSES_ROOT\\CLSID\\", 0) == 0,
          "failing registry write: " + Hex(hr) + " " + message);
    RegDeleteKeyW(HKEY_CLASSES_ROOT, classKey.c_str());
    Check(registerServer() == S_OK, "registering again after the failure");
}

// A copy of the DLL whose type library cannot be read (its "MSFT" header spoilt):
// registration fails before writing anything.
void MissingTypeLibrary(const std::string& dll, const std::string& workdir) {
    const std::string copy = workdir + "\\NoTypeLib.dll";
    std::vector<unsigned char> bytes = ReadFile(dll);
    const std::string header = "MSFT";
    auto at = std::search(bytes.begin(), bytes.end(), header.begin(), header.end());
    const bool found = at != bytes.end() && std::search(at + 1, bytes.end(), header.begin(), header.end()) == bytes.end();
    Check(found, "one type library header in the DLL");
    if (!found) return;
    std::copy_n("NONE", 4, at);
    std::ofstream(copy, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    HMODULE module = LoadLibraryW(Wide(copy).c_str());
    auto registerServer = module ? reinterpret_cast<NoArgumentFn>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
    if (!registerServer) return Check(false, "load the copy");
    const HRESULT hr = registerServer();
    const std::string message = ErrorRecord();
    Check(hr == E_FAIL && message.rfind("Cannot load the type library", 0) == 0,
          "missing type library: " + Hex(hr) + " " + message);
}

int Checks(const std::wstring& progId, const std::string& dll, const std::string& workdir) {
    IDispatch* draw = Create(progId);
    Check(draw != nullptr, "CoCreateInstance by ProgID");
    if (!draw) return failures;
    IUnknown* dual = nullptr;
    Check(draw->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&dual)) == S_OK, "IUnknown");
    if (dual) dual->Release();
    Put(draw, L"Width", Var(LONG(420)));
    Put(draw, L"Height", Var(LONG(300)));
    Var name(std::wstring(L"North")), value(120.0), colour(std::wstring(L"FF0000"));
    Call(draw, L"AddData", DISPATCH_METHOD, {&name, &value, &colour});
    ByteArrays(draw, workdir);
    BitmapHandles(draw, progId);
    TwoObjects(draw, progId);
    Failures(draw);
    ITypeInfo* info = nullptr;
    Check(draw->GetTypeInfo(0, 0, &info) == S_OK && info, "GetTypeInfo from the embedded type library");
    if (info) info->Release();
    draw->Release();
    ClassFactory(progId, dll);
    MissingTypeLibrary(dll, workdir);
    FailingRegistryWrite(progId, dll);
    std::printf("client done\n");
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: client PROGID charts OUTDIR FILE.chart... | client PROGID checks DLL WORKDIR\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring progId = Wide(argv[1]);
    const std::string mode = argv[2];
    int result = 2;
    try {
        if (mode == "charts") result = Charts(progId, argv[3], argc - 4, argv + 4);
        else if (mode == "checks" && argc == 5) result = Checks(progId, argv[3], argv[4]);
    } catch (const std::exception& e) {
        std::printf("FAIL %s\n", e.what());
        result = 1;
    }
    CoUninitialize();
    return result;
}
