// What the C++ automation clients of the DLL share (client_win.cpp, lifetime_win.cpp):
// checks printed one a line, VARIANTs that free themselves, calls by name through
// IDispatch, the typed gets of a chart's kind, and chart files replayed.
#pragma once

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "tests/windows/chartscript.h"

#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include PV_SERVER_HEADER

// Checks may come from several threads at once.
inline std::atomic<int> failures{0};
inline std::mutex printing;

inline void Check(bool ok, const std::string& what) {
    const std::lock_guard lock(printing);
    std::printf("%s %s\n", ok ? "ok" : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

inline std::string Narrow(const wchar_t* s) {
    std::string out;
    for (; s && *s; ++s) out += *s < 0x80 ? char(*s) : '?';
    return out;
}

inline std::string Hex(HRESULT hr) {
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

// Arguments as Invoke takes them: last first, a put's value named as such.
struct DispArgs {
    DispArgs(const std::vector<VARIANT*>& args, WORD flags) {
        for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(**it);
        const bool put = flags == DISPATCH_PROPERTYPUT;
        params = {reversed.data(), put ? &putId : nullptr, UINT(reversed.size()), put ? 1u : 0u};
    }
    DispArgs(const DispArgs&) = delete;
    DispArgs& operator=(const DispArgs&) = delete;

    std::vector<VARIANT> reversed;
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
};

// Calls a member by name; `args` in call order, a put's value last.
inline Outcome Call(IDispatch* object, const std::wstring& name, WORD flags, std::vector<VARIANT*> args,
             VARIANT* result = nullptr) {
    Outcome out;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    DISPID id = 0;
    out.hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(out.hr)) return out;
    DispArgs dispArgs(args, flags);
    EXCEPINFO excep{};
    out.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dispArgs.params, result, &excep, &out.argErr);
    if (out.hr == DISP_E_EXCEPTION) {
        out.description = Narrow(excep.bstrDescription);
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
    }
    return out;
}

inline Outcome Put(IDispatch* object, const std::wstring& name, VARIANT&& value) {
    return Call(object, name, DISPATCH_PROPERTYPUT, {&value});
}

inline IDispatch* Create(const std::wstring& progId) {
    CLSID clsid;
    IDispatch* object = nullptr;
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid))) return nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

inline std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The chart's PNG through IDraw's typed get of its kind.
inline HRESULT PngOf(IDraw* typed, const std::string& kind, VARIANT* bytes) {
    if (kind == "Pie") return typed->get_PNGPie(bytes);
    if (kind == "Bar") return typed->get_PNGBar(bytes);
    if (kind == "Line") return typed->get_PNGLine(bytes);
    return typed->get_PNGStackedBar(bytes);
}

inline std::u16string TextOf(BSTR text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

// The chart's SVG through IDraw2's typed get of its kind.
inline HRESULT SvgOf(IDraw2* typed, const std::string& kind, BSTR* text) {
    if (kind == "Pie") return typed->get_SVGPie(text);
    if (kind == "Bar") return typed->get_SVGBar(text);
    if (kind == "Line") return typed->get_SVGLine(text);
    return typed->get_SVGStackedBar(text);
}

// Replays a chart file's steps on the object through IDispatch.
inline void Replay(IDispatch* draw, const std::string& chart) {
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
}

