// A C++ automation client of the DLL, run under Wine by tools/windows/test.sh:
//   client PROGID charts OUTDIR FILE.chart...   render chart files (picture comparison),
//                                               each also as a typed PNG get of IDraw
//                                               (STEM.typed.png) and a typed SVG get of
//                                               IDraw2 (STEM.typed.svg)
//   client PROGID checks DLLPATH WORKDIR        byte arrays, BMPHandle, two objects,
//                                               the class factory and the failures, and
//                                               IDraw and IDraw2 themselves: typed calls,
//                                               the type library's Invoke, another apartment
//   client PROGID all DLLPATH WORKDIR DESCRIPTION OUTDIR FILE.chart...
//                                               the registration read back through the
//                                               registry API, then checks and charts: all
//                                               in one process, where each costs minutes
//                                               (32-bit Wine under an emulator)
// It is built against the DLL's own IDL header (widl -h), as a compiled client is.
// Prints one line per check ("ok ..." or "FAIL ...") and ends with "client done";
// the exit status is the number of failed checks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/windows/client.h"

namespace {

// ---- charts

// The chart's PNG through IDraw's typed get of its kind, written as STEM.typed.png.
void TypedPng(IDispatch* draw, const std::string& chart, const std::string& outdir) {
    IDraw* typed = nullptr;
    Var bytes;
    // The && chain stops at the first failure, so PngOf is never called through a null pointer and
    // the array type is read only after a successful get.
    const HRESULT hr = draw->QueryInterface(__uuidof(IDraw), reinterpret_cast<void**>(&typed));
    const bool got = SUCCEEDED(hr) && SUCCEEDED(PngOf(typed, pv::charts::KindOf(chart), &bytes)) &&
                     bytes.vt == (VT_ARRAY | VT_UI1);
    Check(got, chart + ": typed PNG get");
    // The interface is released before the bytes are written; the Var still holds the array, and
    // its destructor frees it.
    if (typed) typed->Release();
    if (!got) return;
    void* data = nullptr;
    SafeArrayAccessData(bytes.parray, &data);
    // The length written is the element count of the array's first bound, so the file holds
    // exactly the bytes the get returned.
    std::ofstream(outdir + "\\" + pv::charts::StemOf(chart) + ".typed.png", std::ios::binary)
        .write(static_cast<const char*>(data), std::streamsize(bytes.parray->rgsabound[0].cElements));
    SafeArrayUnaccessData(bytes.parray);
}

// The chart's SVG through IDraw2's typed get of its kind, written as UTF-8 to STEM.typed.svg.
void TypedSvg(IDispatch* draw, const std::string& chart, const std::string& outdir) {
    IDraw2* typed = nullptr;
    // Starting from null lets the SysFreeString at the end run on both paths, since freeing a null
    // BSTR does nothing.
    BSTR text = nullptr;
    const HRESULT hr = draw->QueryInterface(__uuidof(IDraw2), reinterpret_cast<void**>(&typed));
    const bool got = SUCCEEDED(hr) && SUCCEEDED(SvgOf(typed, pv::charts::KindOf(chart), &text));
    Check(got, chart + ": typed SVG get of IDraw2");
    if (typed) typed->Release();
    if (got)
        std::ofstream(outdir + "\\" + pv::charts::StemOf(chart) + ".typed.svg", std::ios::binary)
            << pv::ToUtf8(TextOf(text));
    SysFreeString(text);
}

// Each chart file gets its own fresh object, so no state carries from one chart to the next.
int Charts(const std::wstring& progId, const std::string& outdir, int count, char** files) {
    for (int i = 0; i < count; ++i) {
        const std::string chart = files[i];
        IDispatch* draw = Create(progId);
        Check(draw != nullptr, "create for " + chart);
        if (!draw) continue;
        // The steps are replayed first, so the typed PNG and SVG and every saved file show the
        // finished chart.
        Replay(draw, chart);
        TypedPng(draw, chart, outdir);
        TypedSvg(draw, chart, outdir);
        // Each member name is built as "Save", then the format, then the chart's kind: with format
        // "PNG" and kind "Pie" the call is SavePNGPie.
        for (const auto& [format, extension] : pv::charts::kFormats) {
            Var path(Wide(outdir + "\\" + pv::charts::StemOf(chart) + "." + extension));
            const Outcome o = Call(draw, Wide(std::string("Save") + format + pv::charts::KindOf(chart)),
                                   DISPATCH_METHOD, {&path});
            Check(SUCCEEDED(o.hr), chart + " saved as " + extension + " " + o.description);
        }
        draw->Release();
    }
    // The global count includes every earlier failure, so in "all" mode this total also covers the
    // registration and checks.
    return failures;
}

// ---- checks

void ByteArrays(IDispatch* draw, const std::string& workdir) {
    // For each format, the get ("PNGPie", "GIFPie", ...) must return exactly the bytes its Save
    // counterpart writes to WORKDIR\bytes.FORMAT.
    for (const char* format : {"PNG", "GIF", "BMP", "JPG"}) {
        Var bytes;
        const Outcome got = Call(draw, Wide(std::string(format) + "Pie"), DISPATCH_PROPERTYGET, {}, &bytes);
        const std::string file = workdir + "\\bytes." + format;
        Var path(Wide(file));
        const Outcome saved = Call(draw, Wide(std::string("Save") + format + "Pie"), DISPATCH_METHOD, {&path});
        bool same = SUCCEEDED(got.hr) && SUCCEEDED(saved.hr) && bytes.vt == (VT_ARRAY | VT_UI1) &&
                    SafeArrayGetDim(bytes.parray) == 1;
        // Upper starts at -1 so a failed get shows "1..-1" in the check's text instead of an unset
        // number.
        LONG lower = 0, upper = -1;
        if (same) {
            SafeArrayGetLBound(bytes.parray, 1, &lower);
            SafeArrayGetUBound(bytes.parray, 1, &upper);
            const std::vector<unsigned char> onDisk = FileBytes(file);
            void* data = nullptr;
            SafeArrayAccessData(bytes.parray, &data);
            // A lower bound of 1 makes the upper bound equal the element count: an array 1..N
            // holds N bytes, which must match the file's size and contents.
            same = lower == 1 && std::size_t(upper) == onDisk.size() && !onDisk.empty() &&
                   std::memcmp(data, onDisk.data(), onDisk.size()) == 0;
            SafeArrayUnaccessData(bytes.parray);
        }
        Check(same, std::string(format) + "Pie is a byte array 1.." + std::to_string(upper) +
                        " with the bytes of Save" + format + "Pie");
    }
}

void BitmapHandles(IDispatch* draw, const std::wstring& progId) {
    // A 64-bit build must return the handle as VT_I8 and a 32-bit one as VT_I4, matching the
    // pointer size.
    const bool wide = sizeof(void*) == 8;
    std::vector<HBITMAP> handles;
    for (int i = 0; i < 2; ++i) {
        Var type(LONG(0));
        Var handle;
        // Get and method flags are combined, so the server has to accept a parameterized property
        // called either way; argument 0 is the type.
        const Outcome o = Call(draw, L"BMPHandle", DISPATCH_PROPERTYGET | DISPATCH_METHOD, {&type}, &handle);
        Check(SUCCEEDED(o.hr) && handle.vt == (wide ? VT_I8 : VT_I4),
              std::string("BMPHandle is ") + (wide ? "I8" : "I4"));
        // The integer is widened to the pointer size before the cast, so a 32-bit value is not
        // misread as a 64-bit handle.
        handles.push_back(reinterpret_cast<HBITMAP>(wide ? INT_PTR(handle.llVal) : INT_PTR(handle.lVal)));
    }
    Check(handles[0] != handles[1], "BMPHandle gives a new handle each call");
    // The handles are only examined after this AddRef and Release on the object.
    draw->AddRef();
    draw->Release();
    for (HBITMAP h : handles) {
        BITMAP bitmap{};
        // 420 by 300 are the Width and Height that Checks puts before calling this.
        Check(GetObjectW(h, sizeof bitmap, &bitmap) == sizeof bitmap && bitmap.bmWidth == 420 &&
                  bitmap.bmHeight == 300,
              "the handle is a GDI bitmap of the chart's size");
        // The caller owns each handle; a non-zero DeleteObject confirms it was a live GDI object.
        Check(DeleteObject(h) != 0, "the caller deletes the handle");
    }
}

void TwoObjects(IDispatch* first, const std::wstring& progId) {
    IDispatch* second = Create(progId);
    Var width;
    // The first object's Width was set to 420, so a second object still reporting 420 would mean
    // the two share state; a null second stops the chain before Call.
    Check(second && SUCCEEDED(Call(second, L"Width", DISPATCH_PROPERTYGET, {}, &width).hr) && width.vt == VT_I4 &&
              width.lVal != 420,
          "a second object does not see the first one's Width");
    if (second) second->Release();
}

void Failures(IDispatch* draw) {
    Var path(L"C:\\no\\such\\folder\\x.gif");
    Outcome o = Call(draw, L"SaveGIFPie", DISPATCH_METHOD, {&path});
    // rfind with position 0 is a prefix test: the message must start with this text, whatever
    // follows.
    Check(o.hr == DISP_E_EXCEPTION && o.description.rfind("Cannot create file \"C:\\no\\such\\folder\\x.gif\". ", 0) == 0,
          "unwritable path: " + o.description);
    Var type(LONG(7)), format(LONG(0)), text;
    // Graph type 7 is passed to be rejected; the check needs Invoke to report DISP_E_EXCEPTION
    // with exactly this description.
    o = Call(draw, L"Base64Out", DISPATCH_METHOD, {&type, &format}, &text);
    Check(o.hr == DISP_E_EXCEPTION && o.description == "Invalid graph type.", "graph type 7: " + o.description);
    o = Put(draw, L"Width", Var(std::wstring(L"wide")));
    // argErr 0 indexes Invoke's reversed argument array; the put's value is its only entry, so the
    // server blamed that argument.
    Check(o.hr == DISP_E_TYPEMISMATCH && o.argErr == 0, "text for a number: " + Hex(o.hr));
    Var noArray;
    noArray.vt = VT_ARRAY | VT_UI1;
    // SAFEARRAYBOUND lists the element count first, so this is a one-element byte array with lower
    // bound 0; the Var's destructor frees it.
    SAFEARRAYBOUND bound{1, 0};
    noArray.parray = SafeArrayCreate(VT_UI1, 1, &bound);
    o = Call(draw, L"Title", DISPATCH_PROPERTYPUT, {&noArray});
    Check(o.hr == DISP_E_TYPEMISMATCH, "a byte array for a text: " + Hex(o.hr));
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
    DISPID id = 0;
    // GetIDsOfNames is called directly because Call would not expose the status distinctly from a
    // later Invoke failure.
    Check(draw->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id) == DISP_E_UNKNOWNNAME, "unknown member name");
    CLSID clsid;
    // An unregistered ProgID must fail as an invalid class string before any object is attempted.
    Check(CLSIDFromProgID(L"Plotvane64.NoSuchClass", &clsid) == CO_E_CLASSSTRING, "unknown ProgID");
}

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
using NoArgumentFn = HRESULT(STDAPICALLTYPE*)();

void ClassFactory(const std::wstring& progId, const std::string& dll) {
    // The DLL is loaded by its path so its exports can be called directly, bypassing
    // CoCreateInstance.
    HMODULE module = LoadLibraryW(Wide(dll).c_str());
    Check(module != nullptr, "LoadLibrary " + dll);
    if (!module) return;
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
    auto canUnloadNow = reinterpret_cast<NoArgumentFn>(GetProcAddress(module, "DllCanUnloadNow"));
    Check(getClassObject && canUnloadNow && GetProcAddress(module, "DllRegisterServer") &&
              GetProcAddress(module, "DllUnregisterServer"),
          "the four exports by their plain names");
    // The remaining steps call these two exports, so they stop here if either is missing.
    if (!getClassObject || !canUnloadNow) return;

    // The out-pointer is made non-null on purpose, so the check proves the failing call sets it to
    // null.
    void* factory = &factory;
    // IID_IDispatch stands in for a class ID this DLL does not serve.
    Check(getClassObject(IID_IDispatch, IID_IClassFactory, &factory) == CLASS_E_CLASSNOTAVAILABLE && !factory,
          "DllGetClassObject with a foreign class ID");
    CLSID clsid;
    CLSIDFromProgID(progId.c_str(), &clsid);
    IClassFactory* classFactory = nullptr;
    Check(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&classFactory)) == S_OK && classFactory,
          "DllGetClassObject gives the factory");
    void* other = nullptr;
    // Asking DllGetClassObject for IDispatch with the right class ID must fail, since the factory
    // offers only the factory interfaces.
    Check(getClassObject(clsid, IID_IDispatch, &other) == E_NOINTERFACE && !other,
          "the factory has no IDispatch");
    if (!classFactory) return;
    // S_OK here needs every object from this DLL to be released; Checks releases its own object
    // before calling this.
    Check(canUnloadNow() == S_OK, "DllCanUnloadNow: S_OK with no object");
    IDispatch* draw = nullptr;
    classFactory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&draw));
    // One live object must keep the DLL loaded; Release then returns the count to zero.
    Check(draw && canUnloadNow() == S_FALSE, "DllCanUnloadNow: S_FALSE while an object lives");
    if (draw) draw->Release();
    Check(canUnloadNow() == S_OK, "DllCanUnloadNow: S_OK after the release");
    // A server lock counts like an object: S_FALSE while held, S_OK once unlocked.
    classFactory->LockServer(TRUE);
    Check(canUnloadNow() == S_FALSE, "DllCanUnloadNow: S_FALSE while locked");
    classFactory->LockServer(FALSE);
    Check(canUnloadNow() == S_OK, "DllCanUnloadNow: S_OK after the unlock");
    IUnknown* aggregated = nullptr;
    // Any non-null outer unknown with IID_IUnknown requests aggregation, which the factory must
    // refuse with CLASS_E_NOAGGREGATION.
    Check(classFactory->CreateInstance(reinterpret_cast<IUnknown*>(classFactory), IID_IUnknown,
                                       reinterpret_cast<void**>(&aggregated)) == CLASS_E_NOAGGREGATION,
          "no aggregation");
    classFactory->Release();
}

std::string ErrorRecord() {
    IErrorInfo* record = nullptr;
    // GetErrorInfo takes and clears the thread's record, and returns S_FALSE when there is none,
    // so each call reads a given record once.
    if (GetErrorInfo(0, &record) != S_OK || !record) return "(no error record)";
    BSTR text = nullptr;
    record->GetDescription(&text);
    // Narrow of a null description gives an empty string, so a record without text yields "".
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
    // The registration is removed first so the class key can be recreated as volatile.
    Check(unregisterServer() == S_OK, "DllUnregisterServer");
    HKEY key = nullptr;
    // REG_OPTION_VOLATILE makes the key memory-only; the registry refuses non-volatile subkeys
    // beneath it, which is the failure this sets up.
    const LONG made = RegCreateKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr);
    Check(made == ERROR_SUCCESS, "a volatile class key");
    if (made != ERROR_SUCCESS) return;
    // Only the key's existence matters, so the handle is closed at once.
    RegCloseKey(key);
    const HRESULT hr = registerServer();
    // The record is read straight after the failing call, before anything else can replace it.
    const std::string message = ErrorRecord();
    Check(hr == E_FAIL && message.rfind("Cannot write registry key \"HKEY_CLASSES_ROOT\\CLSID\\", 0) == 0,
          "failing registry write: " + Hex(hr) + " " + message);
    // The volatile key is removed so the second registration can write everything anew.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, classKey.c_str());
    Check(registerServer() == S_OK, "registering again after the failure");
}

// A copy of the DLL whose type library cannot be read (its "MSFT" header spoilt):
// registration fails before writing anything.
void MissingTypeLibrary(const std::string& dll, const std::string& workdir) {
    const std::string copy = workdir + "\\NoTypeLib.dll";
    // The copy is patched in memory and written to WORKDIR, leaving the original DLL untouched.
    std::vector<unsigned char> bytes = FileBytes(dll);
    const std::string header = "MSFT";
    auto at = std::search(bytes.begin(), bytes.end(), header.begin(), header.end());
    // Exactly one "MSFT" is required: after the first match, a second search starting one byte
    // later must find nothing.
    const bool found = at != bytes.end() && std::search(at + 1, bytes.end(), header.begin(), header.end()) == bytes.end();
    Check(found, "one type library header in the DLL");
    if (!found) return;
    // Overwriting those four bytes with "NONE" leaves the file's size and everything else
    // unchanged.
    std::copy_n("NONE", 4, at);
    std::ofstream(copy, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The copy lives at another path, so it loads as a separate module from the original DLL.
    HMODULE module = LoadLibraryW(Wide(copy).c_str());
    auto registerServer = module ? reinterpret_cast<NoArgumentFn>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
    if (!registerServer) return Check(false, "load the copy");
    const HRESULT hr = registerServer();
    const std::string message = ErrorRecord();
    Check(hr == E_FAIL && message.rfind("Cannot load the type library", 0) == 0,
          "missing type library: " + Hex(hr) + " " + message);
}

// ---- IDraw itself: the typed table a compiled client calls

std::vector<unsigned char> BytesOf(const VARIANT& v) {
    // Anything but a one-dimensional byte array yields an empty vector, which the callers treat as
    // no bytes.
    if (v.vt != (VT_ARRAY | VT_UI1) || SafeArrayGetDim(v.parray) != 1) return {};
    void* data = nullptr;
    SafeArrayAccessData(v.parray, &data);
    const auto* p = static_cast<const unsigned char*>(data);
    // The element count of the single bound sets the length, whatever the lower bound is.
    std::vector<unsigned char> bytes(p, p + v.parray->rgsabound[0].cElements);
    SafeArrayUnaccessData(v.parray);
    return bytes;
}

// Two VARIANTs of one type with one value (byte arrays compared byte for byte).
bool SameVariant(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) return false;
    if (a.vt == (VT_ARRAY | VT_UI1)) return BytesOf(a) == BytesOf(b);
    // Texts are compared by character count and then by raw bytes, so embedded nulls count and no
    // locale rules apply.
    if (a.vt == VT_BSTR) return SysStringLen(a.bstrVal) == SysStringLen(b.bstrVal) &&
                                std::memcmp(a.bstrVal, b.bstrVal, SysStringByteLen(a.bstrVal)) == 0;
    // VarCmp with locale and flags 0 covers the remaining scalar types; VARCMP_EQ is returned as a
    // plain value, so it is cast to compare.
    return VarCmp(const_cast<VARIANT*>(&a), const_cast<VARIANT*>(&b), 0, 0) == static_cast<HRESULT>(VARCMP_EQ);
}

bool SupportsErrorInfo(IUnknown* object, REFIID iid) {
    ISupportErrorInfo* support = nullptr;
    if (FAILED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)))) return false;
    // Only S_OK counts as support; S_FALSE or any failure means no.
    const bool yes = support->InterfaceSupportsErrorInfo(iid) == S_OK;
    support->Release();
    return yes;
}

// Typed puts, gets and AddData, a byte array, a failure with its record, null pointers.
void EarlyBinding() {
    IDraw* draw = nullptr;
    const HRESULT created = CoCreateInstance(__uuidof(Draw), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IDraw),
                                             reinterpret_cast<void**>(&draw));
    Check(created == S_OK && draw, "CoCreateInstance asking for IDraw itself: " + Hex(created));
    if (!draw) return;
    LONG width = 0;
    // 70000 does not fit 16 bits, so the get must return 70000 % 65536 = 4464.
    const bool widthKept = draw->put_Width(70000) == S_OK && draw->get_Width(&width) == S_OK;
    Check(widthKept && width == 70000 % 65536, "typed Width put and get (low 16 bits kept): " + std::to_string(width));
    BSTR colour = SysAllocString(L"00ff00");
    BSTR text = nullptr;
    const bool colourKept = draw->put_BGColor(colour) == S_OK && draw->get_BGColor(&text) == S_OK;
    // The colour is put in lower case and must read back as "00FF00" in upper case.
    Check(colourKept && Narrow(text) == "00FF00", "typed BGColor put and get: " + Narrow(text));
    SysFreeString(text);
    VARIANT_BOOL shown = VARIANT_FALSE;
    // Putting 1 must read back as VARIANT_TRUE (-1), so any non-zero value is stored as true.
    Check(draw->put_ShowLabel(1) == S_OK && draw->get_ShowLabel(&shown) == S_OK && shown == VARIANT_TRUE,
          "typed BOOL: any non-zero is true, read back as -1");
    BSTR name = SysAllocString(L"North");
    LONG count = 0;
    // The second AddData passes null for both texts; the count of 2 shows it was still added.
    Check(draw->AddData(name, 120.0, colour) == S_OK && draw->AddData(nullptr, 30.0, nullptr) == S_OK &&
              draw->get_DataCount(&count) == S_OK && count == 2,
          "typed AddData, a null BSTR taken as empty text");
    BSTR read = nullptr;
    // Index 1 is the second item added, the one with the null name, so its name must read back as
    // an empty, non-null BSTR.
    Check(draw->get_ReadName(1, &read) == S_OK && read && SysStringLen(read) == 0, "the null name reads back empty");
    SysFreeString(read);
    SysFreeString(name);
    SysFreeString(colour);
    // Width goes back to 420 from 4464 so the chart rendered next has its usual size.
    draw->put_Width(420);
    Var typedBytes, lateBytes;
    const HRESULT got = draw->get_PNGPie(&typedBytes);
    IDispatch* asDispatch = nullptr;
    draw->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&asDispatch));
    // The typed get and the late-bound one must produce identical byte arrays from the same
    // object.
    const Outcome viaInvoke = Call(asDispatch, L"PNGPie", DISPATCH_PROPERTYGET, {}, &lateBytes);
    Check(got == S_OK && viaInvoke.hr == S_OK && !BytesOf(typedBytes).empty() && SameVariant(typedBytes, lateBytes),
          "typed PNGPie: the same byte array as through Invoke");
    if (asDispatch) asDispatch->Release();

    BSTR bad = SysAllocString(L"C:\\no\\such\\folder\\x.gif");
    // Clearing the thread's record first ensures the record read afterwards comes from SaveGIFPie.
    SetErrorInfo(0, nullptr);
    const HRESULT failed = draw->SaveGIFPie(bad);
    SysFreeString(bad);
    const std::string message = ErrorRecord();
    // Through the vtable the failure is E_UNEXPECTED with the message in the error record, where
    // Invoke gave DISP_E_EXCEPTION.
    Check(failed == E_UNEXPECTED && message.rfind("Cannot create file \"C:\\no\\such\\folder\\x.gif\". ", 0) == 0,
          "typed SaveGIFPie to a bad path: " + Hex(failed) + " " + message);
    Check(SupportsErrorInfo(draw, __uuidof(IDraw)), "ISupportErrorInfo: yes for IDraw");
    // The BSTR points at itself, a non-null value, so the check proves the failing call sets the
    // result to null.
    BSTR none = reinterpret_cast<BSTR>(&none);
    // Graph type 9 is not a known value; it is cast to the enum so the typed call compiles.
    const HRESULT graphType = draw->Base64Out(static_cast<TxGraphType>(9), ifPNG, &none);
    Check(graphType == E_UNEXPECTED && none == nullptr && ErrorRecord() == "Invalid graph type.",
          "typed Base64Out with an unknown graph type: E_UNEXPECTED, no result, the message");
    Check(draw->get_Width(nullptr) == E_POINTER && draw->get_Title(nullptr) == E_POINTER &&
              draw->get_PNGPie(nullptr) == E_POINTER,
          "a null out-pointer gives E_POINTER");
    draw->Release();
}

// The vtable part of a dual interface's type information (its dispatch part refers to it).
ITypeInfo* VtablePart(ITypeInfo* info) {
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // Only a dispatch description is redirected; any other kind is returned unchanged.
    const bool dispatchPart = attr->typekind == TKIND_DISPATCH;
    info->ReleaseTypeAttr(attr);
    if (!dispatchPart) return info;
    HREFTYPE ref = 0;
    ITypeInfo* vtablePart = nullptr;
    // Impl type -1 of a dual interface's dispatch part is its vtable part; if that lookup fails
    // the result stays null.
    if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &ref))) info->GetRefTypeInfo(ref, &vtablePart);
    // On this path the caller's reference is consumed, whether or not the vtable part was found.
    info->Release();
    return vtablePart;
}

// The interface `iid` as the type library behind the object's GetTypeInfo describes it.
ITypeInfo* InterfaceInfo(IDispatch* draw, REFIID iid) {
    ITypeInfo* described = nullptr;
    if (FAILED(draw->GetTypeInfo(0, 0, &described))) return nullptr;
    ITypeLib* library = nullptr;
    UINT index = 0;
    HRESULT hr = described->GetContainingTypeLib(&library, &index);
    // Only the containing library is needed, so the described type is released at once.
    described->Release();
    if (FAILED(hr)) return nullptr;
    ITypeInfo* info = nullptr;
    // The interface is looked up by its GUID in the same library, since GetTypeInfo describes a
    // single interface.
    hr = library->GetTypeInfoOfGuid(iid, &info);
    library->Release();
    return SUCCEEDED(hr) ? VtablePart(info) : nullptr;
}

// A call through ITypeInfo::Invoke on an IDraw or IDraw2 pointer, which calls the
// slot the type library names, as VB and .NET clients do.
Outcome TypeInfoCall(ITypeInfo* info, IUnknown* draw, MEMBERID id, WORD flags, std::vector<VARIANT*> args,
                     VARIANT* result) {
    DispArgs dispArgs(args, flags);
    EXCEPINFO excep{};
    Outcome out;
    // Given vtable information, ITypeInfo::Invoke converts the arguments and calls the slot the
    // library names on the pointer passed.
    out.hr = info->Invoke(draw, id, flags, &dispArgs.params, result, &excep, &out.argErr);
    // On success the EXCEPINFO stays zeroed, so the description is empty and freeing null strings
    // does nothing.
    out.description = Narrow(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    return out;
}

// Every parameterless get the interface declares itself, through ITypeInfo::Invoke
// on one object's pointer of that interface and through IDispatch::Invoke on
// another; CreateGUID (new each call) is left out. At least `least` are compared.
// Returns how many differ.
int CompareGets(ITypeInfo* info, IUnknown* typed, IDispatch* late, const std::string& what, int least) {
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    const WORD functions = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    int compared = 0, differing = 0;
    for (WORD i = 0; i < functions; ++i) {
        FUNCDESC* f = nullptr;
        info->GetFuncDesc(i, &f);
        BSTR name = nullptr;
        info->GetDocumentation(f->memid, &name, nullptr, nullptr, nullptr);
        // A parameterless get is a property get whose only parameter is the retval.
        const bool parameterless = f->invkind == INVOKE_PROPERTYGET && f->cParams == 1 &&
                                   (f->lprgelemdescParam[0].paramdesc.wParamFlags & PARAMFLAG_FRETVAL);
        const MEMBERID id = f->memid;
        // The member id is copied out before the description is released, since f is invalid
        // afterwards.
        info->ReleaseFuncDesc(f);
        if (!parameterless || Narrow(name) == "CreateGUID") {
            SysFreeString(name);
            continue;
        }
        Var viaType, viaDispatch;
        const Outcome a = TypeInfoCall(info, typed, id, DISPATCH_PROPERTYGET, {}, &viaType);
        EXCEPINFO excep{};
        DISPPARAMS none{};
        // The same member id is used on the IDispatch side, as the two calls are meant to reach
        // one member.
        const HRESULT b = late->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &viaDispatch, &excep, nullptr);
        // A failure is the same when its message is; its result is then undefined.
        const bool same = a.hr == b && (b == DISP_E_EXCEPTION ? a.description == Narrow(excep.bstrDescription)
                                                               : SameVariant(viaType, viaDispatch));
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        ++compared;
        if (!same) {
            ++differing;
            std::printf("  differs: %s %s %s\n", Narrow(name).c_str(), Hex(a.hr).c_str(), Hex(b).c_str());
        }
        SysFreeString(name);
    }
    // Besides no differences, at least `least` gets must have run, so a truncated type library
    // cannot pass.
    Check(differing == 0 && compared >= least,
          what + ": " + std::to_string(compared) + " parameterless gets through ITypeInfo::Invoke equal IDispatch::Invoke");
    return differing;
}

struct Step {
    const wchar_t* member;
    WORD flags;
    // Arguments are split by type and recombined through order, consuming texts and numbers left
    // to right.
    std::vector<std::wstring> texts;  // the text arguments, in call order
    std::vector<double> numbers;      // the numeric ones, in call order
    // For AddData the order t, n, t yields "North", 120.5, "FF0000".
    std::vector<char> order;          // 't' (text) or 'n' (number) for each argument, in call order
};

// Puts and methods with arguments: each through ITypeInfo::Invoke on one object and
// through IDispatch::Invoke on another; then every get of both must agree.
void TypeLibraryInvoke(IDispatch* seed) {
    ITypeInfo* info = InterfaceInfo(seed, __uuidof(IDraw));
    Check(info != nullptr, "the IDraw type information beside GetTypeInfo's");
    if (!info) return;
    IDraw* typed = nullptr;
    IDispatch* twin = nullptr;
    // Both objects start fresh, so their gets must agree before any step runs.
    CoCreateInstance(__uuidof(Draw), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IDraw), reinterpret_cast<void**>(&typed));
    CoCreateInstance(__uuidof(Draw), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&twin));
    if (!typed || !twin) return Check(false, "two objects for the type library comparison");
    // 101 is the smallest number of parameterless gets the IDraw description must offer to pass.
    CompareGets(info, typed, twin, "IDraw, fresh objects", 101);

    const Step steps[] = {
        {L"Width", DISPATCH_PROPERTYPUT, {}, {70000}, {'n'}},
        {L"Title", DISPATCH_PROPERTYPUT, {L"Typed title"}, {}, {'t'}},
        {L"BGColor", DISPATCH_PROPERTYPUT, {L"12AB34"}, {}, {'t'}},
        {L"LineGraphTextColor", DISPATCH_PROPERTYPUT, {L"not a colour"}, {}, {'t'}},
        {L"ShowGrid", DISPATCH_PROPERTYPUT, {}, {1}, {'n'}},
        {L"StartAngle", DISPATCH_PROPERTYPUT, {}, {12.75}, {'n'}},
        {L"YTop", DISPATCH_PROPERTYPUT, {}, {1e300}, {'n'}},
        {L"GridStyle", DISPATCH_PROPERTYPUT, {}, {7}, {'n'}},
        {L"PointStyle", DISPATCH_PROPERTYPUT, {}, {3}, {'n'}},
        {L"StackedTextAlign", DISPATCH_PROPERTYPUT, {}, {4}, {'n'}},
        {L"DateTimeFormat", DISPATCH_PROPERTYPUT, {}, {2}, {'n'}},
        {L"AddData", DISPATCH_METHOD, {L"North", L"FF0000"}, {120.5}, {'t', 'n', 't'}},
        {L"AddPoint", DISPATCH_METHOD, {L"00FF00", L"Line A"}, {1, 2}, {'n', 'n', 't', 't'}},
        {L"AddText", DISPATCH_METHOD, {L"note"}, {5, 6, 45}, {'t', 'n', 'n', 'n'}},
        {L"AddExtraLine", DISPATCH_METHOD, {L"bad"}, {1, 2, 3, 4, 2, 2}, {'n', 'n', 'n', 'n', 'n', 'n', 't'}},
        {L"AddMarker", DISPATCH_METHOD, {L"0000FF"}, {1, 2, 6, 9}, {'n', 'n', 'n', 'n', 't'}},
        {L"SetImageMapParams", DISPATCH_METHOD, {L"map"}, {-1, 0, 5}, {'t', 'n', 'n', 'n'}},
        {L"AddGroupedData", DISPATCH_METHOD, {L"G", L"N", L"FFFF00"}, {4}, {'t', 't', 'n', 't'}},
        {L"DummyGraph", DISPATCH_METHOD, {}, {1}, {'n'}},
    };
    for (const Step& step : steps) {
        std::vector<Var*> owned;
        std::size_t t = 0, n = 0;
        for (char kind : step.order)
            owned.push_back(kind == 't' ? new Var(step.texts[t++]) : new Var(step.numbers[n++]));
        std::vector<VARIANT*> args(owned.begin(), owned.end());
        LPOLESTR names[] = {const_cast<LPOLESTR>(step.member)};
        DISPID id = 0;
        // The id comes from the twin's IDispatch and is used on both paths, relying on the two
        // using the same member ids.
        twin->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        Var ignored1, ignored2;
        const Outcome viaType = TypeInfoCall(info, typed, id, step.flags, args,
                                             step.flags == DISPATCH_PROPERTYPUT ? nullptr : &ignored1);
        const Outcome viaDispatch = Call(twin, step.member, step.flags, args,
                                         step.flags == DISPATCH_PROPERTYPUT ? nullptr : &ignored2);
        Check(viaType.hr == S_OK && viaDispatch.hr == S_OK,
              "through the type library and through Invoke: " + Narrow(step.member) + " " + Hex(viaType.hr));
        // The Vars are deleted only after both calls have used the same arguments.
        for (Var* v : owned) delete v;
    }
    // Both objects have had the same steps, including the odd colour and out-of-range values, so
    // every get must again agree.
    CompareGets(info, typed, twin, "IDraw, after the puts and methods", 101);
    Var graphType(LONG(9)), format(LONG(0)), text;
    // The member is reached by its number directly, with graph type 9 expected to fail as it does
    // through Invoke.
    const Outcome failed = TypeInfoCall(info, typed, 204, DISPATCH_METHOD, {&graphType, &format}, &text);
    Check(failed.hr == DISP_E_EXCEPTION && failed.description == "Invalid graph type.",
          "a failing member through the type library: " + Hex(failed.hr) + " " + failed.description);
    typed->Release();
    twin->Release();
    info->Release();
}

// ---- IDraw2: the members it adds, through its typed table and its type information

// A text get of IDraw2 and the same member through IDispatch::Invoke: the same
// status, and the same text when it succeeds.
bool SameTextGet(IDraw2* typed, HRESULT (STDMETHODCALLTYPE IDraw2::*get)(BSTR*), IDispatch* late,
                 const wchar_t* name) {
    // The self-pointing sentinel shows whether a failing get clears its out-pointer to null.
    BSTR text = reinterpret_cast<BSTR>(&text);
    SetErrorInfo(0, nullptr);
    const HRESULT hr = (typed->*get)(&text);
    // The record is read only on failure, right after the typed call and before Invoke can set
    // another.
    const std::string record = hr == S_OK ? "" : ErrorRecord();
    Var expected;
    const Outcome o = Call(late, name, DISPATCH_PROPERTYGET, {}, &expected);
    // When Invoke succeeds, the typed get must succeed with the same text; when Invoke fails, the
    // typed get must fail with E_UNEXPECTED, a null result and a record equal to Invoke's message.
    const bool same = SUCCEEDED(o.hr)
                          ? hr == S_OK && expected.vt == VT_BSTR && TextOf(text) == TextOf(expected.bstrVal)
                          : hr == E_UNEXPECTED && text == nullptr && record == o.description;
    Check(same, "typed " + Narrow(name) + " gives what Invoke gives: " + Hex(hr) + " " + o.description);
    // The text is freed only on success, when it is the server's string and not the sentinel.
    if (hr == S_OK) SysFreeString(text);
    return same;
}

void EarlyBinding2() {
    IDraw2* draw = nullptr;
    const HRESULT created = CoCreateInstance(__uuidof(Draw), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IDraw2),
                                             reinterpret_cast<void**>(&draw));
    Check(created == S_OK && draw, "CoCreateInstance asking for IDraw2: " + Hex(created));
    if (!draw) return;
    IDraw* base = nullptr;
    draw->QueryInterface(__uuidof(IDraw), reinterpret_cast<void**>(&base));
    // Both pointers must be the same address: IDraw2 extends IDraw, so one table serves both.
    Check(base && static_cast<void*>(base) == static_cast<void*>(draw), "IDraw and IDraw2 are one table");
    if (base) base->Release();
    // IDraw's members through IDraw2's table.
    BSTR name = SysAllocString(L"North"), colour = SysAllocString(L"FF0000");
    LONG count = 0;
    Check(draw->put_Width(420) == S_OK && draw->AddData(name, 120.0, colour) == S_OK &&
              draw->get_DataCount(&count) == S_OK && count == 1,
          "IDraw's members through IDraw2");
    SysFreeString(name);
    SysFreeString(colour);

    const struct {
        double put, expected;
    } scales[] = {{2, 2}, {0.25, 1}, {9, 4}, {3, 3}, {std::nan(""), 3}, {1, 1}};
    for (const auto& c : scales) {
        double scale = 0;
        const bool kept = draw->put_Scale(c.put) == S_OK && draw->get_Scale(&scale) == S_OK;
        Check(kept && scale == c.expected, "typed Scale " + std::to_string(c.put) + " reads back " + std::to_string(scale));
    }
    VARIANT_BOOL alt = VARIANT_FALSE;
    // IMAlt must start false, then a put of 1 must read back as VARIANT_TRUE.
    Check(draw->get_IMAlt(&alt) == S_OK && alt == VARIANT_FALSE && draw->put_IMAlt(1) == S_OK &&
              draw->get_IMAlt(&alt) == S_OK && alt == VARIANT_TRUE,
          "typed IMAlt: false at first, any non-zero is true");

    IDispatch* late = nullptr;
    draw->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&late));
    SameTextGet(draw, &IDraw2::get_SVGPie, late, L"SVGPie");
    SameTextGet(draw, &IDraw2::get_SVGBar, late, L"SVGBar");
    SameTextGet(draw, &IDraw2::get_AltText, late, L"AltText");
    SameTextGet(draw, &IDraw2::get_DataTableHTML, late, L"DataTableHTML");
    if (late) late->Release();

    BSTR bad = SysAllocString(L"C:\\no\\such\\folder\\x.svg");
    SetErrorInfo(0, nullptr);
    const HRESULT failed = draw->SaveSVGPie(bad);
    SysFreeString(bad);
    const std::string message = ErrorRecord();
    // Only the presence of a record is checked here, not its wording.
    Check(failed == E_UNEXPECTED && !message.empty() && message != "(no error record)",
          "typed SaveSVGPie to a bad path: " + Hex(failed) + " " + message);
    Check(SupportsErrorInfo(draw, __uuidof(IDraw2)), "ISupportErrorInfo: yes for IDraw2");
    Check(draw->get_SVGPie(nullptr) == E_POINTER && draw->get_Scale(nullptr) == E_POINTER,
          "IDraw2: a null out-pointer gives E_POINTER");
    draw->Release();
}

// IDraw2's own members through ITypeInfo::Invoke on an IDraw2 pointer and through
// IDispatch::Invoke on another object, before and after puts of its properties;
// the object's GetTypeInfo describes IDraw2, its default interface.
void TypeLibraryInvoke2(IDispatch* seed) {
    ITypeInfo* described = nullptr;
    TYPEATTR* attr = nullptr;
    // The && chain skips GetTypeAttr when GetTypeInfo fails, so attr stays null and is not
    // released.
    const bool got = SUCCEEDED(seed->GetTypeInfo(0, 0, &described)) && SUCCEEDED(described->GetTypeAttr(&attr));
    Check(got && attr->guid == __uuidof(IDraw2), "GetTypeInfo describes IDraw2");
    if (attr) described->ReleaseTypeAttr(attr);
    if (described) described->Release();

    ITypeInfo* info = InterfaceInfo(seed, __uuidof(IDraw2));
    IDraw2* typed = nullptr;
    IDispatch* twin = nullptr;
    CoCreateInstance(__uuidof(Draw), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IDraw2), reinterpret_cast<void**>(&typed));
    CoCreateInstance(__uuidof(Draw), nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&twin));
    if (!info || !typed || !twin) return Check(false, "IDraw2's type information and two objects");
    // SVG x 4, Scale, AltText, DataTableHTML, IMAlt.
    CompareGets(info, typed, twin, "IDraw2, fresh objects", 8);
    const std::pair<const wchar_t*, double> puts[] = {{L"Scale", 2.5}, {L"IMAlt", 1.0}};
    for (const auto& [member, value] : puts) {
        // Both puts pass a VT_R8, so IMAlt's 1.0 must be converted to a boolean on both paths.
        Var viaType(value);
        LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
        DISPID id = 0;
        twin->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        const Outcome a = TypeInfoCall(info, typed, id, DISPATCH_PROPERTYPUT, {&viaType}, nullptr);
        const Outcome b = Put(twin, member, Var(value));
        Check(a.hr == S_OK && b.hr == S_OK, "IDraw2 put through the type library and through Invoke: " + Narrow(member));
    }
    // After the same puts on both objects, every IDraw2 get must again agree.
    CompareGets(info, typed, twin, "IDraw2, after its puts", 8);
    typed->Release();
    twin->Release();
    info->Release();
}

// ---- Another apartment: the object made in this single-threaded apartment is
// called from a thread of the multithreaded one through the automation marshaller.

struct ApartmentCalls {
    // The stream carries the marshalled IDraw to the worker and is consumed when unmarshalled
    // there.
    IStream* stream = nullptr;
    std::vector<unsigned char> expectedPng;
    // Results are only read after the worker thread has ended, so the vector needs no lock.
    std::vector<std::string> results;  // "ok ..." or "FAIL ...", printed by the main thread
};

void Note(ApartmentCalls& calls, bool ok, const std::string& what) {
    calls.results.push_back(std::string(ok ? "ok " : "FAIL ") + what);
}

DWORD WINAPI OtherApartment(void* parameter) {
    auto& calls = *static_cast<ApartmentCalls*>(parameter);
    // The worker joins the multithreaded apartment, so every call on the proxy crosses to the main
    // thread's apartment.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IDraw* draw = nullptr;
    // CoGetInterfaceAndReleaseStream releases the stream as well, so it can be used only once.
    const HRESULT hr = CoGetInterfaceAndReleaseStream(calls.stream, __uuidof(IDraw), reinterpret_cast<void**>(&draw));
    Note(calls, hr == S_OK && draw, "IDraw unmarshalled in another apartment: " + Hex(hr));
    if (draw) {
        LONG height = 0;
        Note(calls, draw->put_Height(333) == S_OK && draw->get_Height(&height) == S_OK && height == 333,
             "another apartment: typed put and get");
        BSTR version = nullptr;
        const HRESULT gotVersion = draw->get_Version(&version);
        // rfind at 0 checks that the version text begins with this prefix.
        Note(calls, gotVersion == S_OK && Narrow(version).rfind("Plotvane 3.1.1.0", 0) == 0,
             "another apartment: Version " + Narrow(version));
        SysFreeString(version);
        Var bytes;
        // Height returns to 300 so the PNG matches the one rendered at 420 by 300 before
        // marshalling.
        draw->put_Height(300);
        Note(calls, draw->get_PNGPie(&bytes) == S_OK && BytesOf(bytes) == calls.expectedPng,
             "another apartment: PNGPie byte array");
        // The failure status crosses as it is. The error-information record stays in
        // the object's apartment under Wine 8, whose channel does not carry it; the
        // message crosses in Invoke's EXCEPINFO, which the proxy marshals.
        BSTR bad = SysAllocString(L"C:\\no\\such\\folder\\y.png");
        const HRESULT failed = draw->SavePNGPie(bad);
        SysFreeString(bad);
        Note(calls, failed == E_UNEXPECTED, "another apartment: typed SavePNGPie to a bad path: " + Hex(failed));
        Var path(L"C:\\no\\such\\folder\\y.png");
        const Outcome viaInvoke = Call(draw, L"SavePNGPie", DISPATCH_METHOD, {&path});
        Note(calls, viaInvoke.hr == DISP_E_EXCEPTION &&
                        viaInvoke.description.rfind("Cannot create file \"C:\\no\\such\\folder\\y.png\". ", 0) == 0,
             "another apartment: the failure's message through Invoke: " + viaInvoke.description);
        draw->Release();
    }
    // Every Note is made before CoUninitialize, so the main thread sees all of them once the
    // thread ends.
    CoUninitialize();
    return 0;
}

void Apartments() {
    IDraw* draw = nullptr;
    CoCreateInstance(__uuidof(Draw), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IDraw), reinterpret_cast<void**>(&draw));
    if (!draw) return Check(false, "an IDraw object for the apartment checks");
    // The reference PNG needs the same size and data the worker later renders through the proxy.
    draw->put_Width(420);
    draw->put_Height(300);
    BSTR name = SysAllocString(L"North"), colour = SysAllocString(L"FF0000");
    draw->AddData(name, 120.0, colour);
    SysFreeString(name);
    SysFreeString(colour);
    ApartmentCalls calls;
    Var bytes;
    // The PNG is taken directly, in this apartment, as the reference for the worker's get through
    // the proxy.
    draw->get_PNGPie(&bytes);
    calls.expectedPng = BytesOf(bytes);
    const HRESULT marshalled = CoMarshalInterThreadInterfaceInStream(__uuidof(IDraw), draw, &calls.stream);
    Check(marshalled == S_OK, "IDraw marshalled for another apartment: " + Hex(marshalled));
    if (marshalled == S_OK) {
        HANDLE thread = CreateThread(nullptr, 0, OtherApartment, &calls, 0, nullptr);
        // This apartment serves the calls from the other one while it waits.
        while (MsgWaitForMultipleObjects(1, &thread, FALSE, 120000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        // A zero wait distinguishes a finished thread from the loop's timeout.
        Check(WaitForSingleObject(thread, 0) == WAIT_OBJECT_0, "the other apartment's thread finished");
        CloseHandle(thread);
        // Each stored line is rechecked here, dropping its "ok"/"FAIL" word so the text is not
        // printed twice.
        for (const std::string& line : calls.results) Check(line.rfind("ok ", 0) == 0, line.substr(line.find(' ') + 1));
        // Six Notes are made when unmarshalling succeeds: unmarshalling, put and get, Version,
        // PNGPie, and the two failures.
        Check(calls.results.size() == 6, "every call from the other apartment was made");
    }
    draw->Release();
}

int Checks(const std::wstring& progId, const std::string& dll, const std::string& workdir) {
    IDispatch* draw = Create(progId);
    Check(draw != nullptr, "CoCreateInstance by ProgID");
    if (!draw) return failures;
    IUnknown* dual = nullptr;
    Check(draw->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&dual)) == S_OK, "IUnknown");
    if (dual) dual->Release();
    // These puts give the 420 by 300 chart with one item that ByteArrays, BitmapHandles and
    // TwoObjects rely on.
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
    EarlyBinding();
    TypeLibraryInvoke(draw);
    EarlyBinding2();
    TypeLibraryInvoke2(draw);
    Apartments();
    // This object is released before ClassFactory, whose DllCanUnloadNow checks need no object
    // alive.
    draw->Release();
    ClassFactory(progId, dll);
    MissingTypeLibrary(dll, workdir);
    // This runs last because it unregisters and re-registers the server; registration is back in
    // place once it ends.
    FailingRegistryWrite(progId, dll);
    return failures;
}

// ---- registration, read back through the registry API

std::wstring RegistryText(const std::wstring& key, const wchar_t* name = nullptr) {
    wchar_t data[1024] = {};
    // The buffer is zeroed and one character is kept out of the size, so a value filling the rest
    // still ends in a terminator.
    DWORD size = sizeof data - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return L"(missing)";
    return data;
}

bool KeyExists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

std::wstring Braced(const GUID& g) {
    wchar_t text[40] = {};
    // A braced GUID is 38 characters plus its terminator, so 40 is enough.
    StringFromGUID2(g, text, 40);
    return text;
}

void Registration(const std::wstring& progId, const std::wstring& description) {
    const std::wstring classKey = L"CLSID\\" + Braced(__uuidof(Draw));
    const std::wstring server = RegistryText(classKey + L"\\InprocServer32");
    const auto expect = [](const std::wstring& got, const std::wstring& wanted, const std::string& what) {
        Check(got == wanted, what + ": " + Narrow(got.c_str()));
    };
    expect(RegistryText(classKey), description, "CLSID default is the description");
    // The server path must be a short 8.3 path: it contains a '~' and no space.
    Check(server.find(L'~') != std::wstring::npos && server.find(L' ') == std::wstring::npos,
          "InprocServer32 is the short path: " + Narrow(server.c_str()));
    expect(RegistryText(classKey + L"\\InprocServer32", L"ThreadingModel"), L"Both", "ThreadingModel");
    expect(RegistryText(classKey + L"\\ProgID"), progId, "ProgID");
    expect(RegistryText(progId), description, "ProgID description");
    expect(RegistryText(progId + L"\\Clsid"), Braced(__uuidof(Draw)), "ProgID Clsid");
    expect(RegistryText(classKey + L"\\Version"), L"3.1", "Version");
    // The class's TypeLib value is the library's ID, used to find its version 3.1 key.
    const std::wstring libId = RegistryText(classKey + L"\\TypeLib");
    Check(KeyExists(L"TypeLib\\" + libId + L"\\3.1"), "type library registered: " + Narrow(libId.c_str()));
    Check(KeyExists(L"Interface\\" + Braced(__uuidof(IDraw))), "IDraw registered for marshalling");
    Check(KeyExists(L"Interface\\" + Braced(__uuidof(IDraw2))), "IDraw2 registered for marshalling");
}

}  // namespace

int main(int argc, char** argv) {
    // Every mode needs at least PROGID, a mode and one more argument.
    if (argc < 4) {
        std::fprintf(stderr, "usage: client PROGID charts OUTDIR FILE.chart... | client PROGID checks DLL WORKDIR |\n"
                     "       client PROGID all DLL WORKDIR DESCRIPTION OUTDIR FILE.chart...\n");
        return 2;
    }
    // The main thread is a single-threaded apartment, which Apartments needs for its message loop
    // to serve the other thread's calls.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring progId = Wide(argv[1]);
    const std::string mode = argv[2];
    // Left at -1 when no mode matches its arguments, then turned into exit status 2.
    int result = -1;  // the number of failed checks once a mode has run
    try {
        if (mode == "charts") {
            // The chart files are everything after OUTDIR.
            result = Charts(progId, argv[3], argc - 4, argv + 4);
        } else if (mode == "checks" && argc == 5) {
            result = Checks(progId, argv[3], argv[4]);
        } else if (mode == "all" && argc >= 7) {
            Registration(progId, Wide(argv[5]));
            // Its return is unused: failures accumulate globally, and Charts returns the total.
            Checks(progId, argv[3], argv[4]);
            result = Charts(progId, argv[6], argc - 7, argv + 7);
        }
        // "client done" appears only when a mode has run to its end.
        if (result >= 0) std::printf("client done\n");
        else result = 2;
    } catch (const std::exception& e) {
        std::printf("FAIL %s\n", e.what());
        result = 1;
    }
    CoUninitialize();
    return result;
}
