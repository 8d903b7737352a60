// The Node.js host: the addon behind require("plotvane").
//
//   const { Draw, gtPie } = require("plotvane");
//   const d = new Draw();
//   d.Width = 400;                    // property put
//   d.AddData("North", 120, "R");     // method call
//   d.ReadName(0);                    // gets with arguments are calls
//   const png = await d.render("PNGPie");  // drawn on the thread pool
//
// Exports: Draw; each enumeration as a frozen object of its names and each of
// its values by its own name; memberTable() and memberHelp() (the interface and
// every member's help as data, for the declarations the build writes); DeleteObject and GetHandleInfo for the bitmap
// handles of BMPHandle.
#include <napi.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "automation/draw.h"
#include "automation/memberhelp.h"
#include "node/draw.h"
#include "platform/surface/surface.h"

namespace pv::node {
namespace {

Napi::String Text(Napi::Env env, std::string_view text) { return Napi::String::New(env, std::string(text)); }

void ExportEnumerations(Napi::Env env, Napi::Object exports) {
    for (const Enumeration& e : kEnumerations) {
        Napi::Object values = Napi::Object::New(env);
        for (const EnumValue& v : e.Values) {
            values.Set(Text(env, v.Name), Napi::Number::New(env, v.Value));
            exports.Set(Text(env, v.Name), Napi::Number::New(env, v.Value));
        }
        values.Freeze();
        exports.Set(Text(env, e.Name), values);
    }
}

const char* KindOf(InvokeKind kind) {
    switch (kind) {
    case InvokeKind::PropertyGet: return "get";
    case InvokeKind::PropertyPut: return "put";
    default: return "method";
    }
}

// [{name, id, kind, params: "blank-separated names", types: [type names], result}] in table order.
Napi::Value MemberTable(const Napi::CallbackInfo& info) {
    const Napi::Env env = info.Env();
    Napi::Array table = Napi::Array::New(env);
    for (const FuncDesc& f : Draw2FunctionTable()) {
        Napi::Object entry = Napi::Object::New(env);
        entry.Set("name", Text(env, f.Name));
        entry.Set("id", Napi::Number::New(env, f.MemberId));
        entry.Set("kind", KindOf(f.Kind));
        entry.Set("params", Text(env, f.ParamNames));  // blank-separated
        Napi::Array types = Napi::Array::New(env);
        for (const TypeDesc& t : f.Params) types.Set(types.Length(), Text(env, t.Name));
        entry.Set("types", types);
        entry.Set("result", Text(env, f.Result.Name));
        table.Set(table.Length(), entry);
    }
    return table;
}

// The help of every member, in table order: name, group, text, and where the
// member has them its default (a literal), minimum and maximum, kind and format.
Napi::Value MemberHelpList(const Napi::CallbackInfo& info) {
    const Napi::Env env = info.Env();
    Napi::Array all = Napi::Array::New(env);
    for (const MemberHelp& h : DrawMemberHelp()) {
        Napi::Object entry = Napi::Object::New(env);
        entry.Set("name", Text(env, h.Name));
        entry.Set("group", Text(env, GroupTitle(h.Group)));
        entry.Set("text", Text(env, h.Text));
        if (!h.Default.empty()) entry.Set("default", Text(env, h.Default));
        if (h.Ranged) {
            entry.Set("minimum", Napi::Number::New(env, h.Minimum));
            entry.Set("maximum", Napi::Number::New(env, h.Maximum));
        }
        if (!h.Kind.empty()) {
            entry.Set("kind", Text(env, h.Kind));
            entry.Set("format", Text(env, h.Format));
        }
        all.Set(all.Length(), entry);
    }
    return all;
}

// A bitmap handle from BMPHandle (a number or bigint); anything else finds nothing.
bool AsHandle(const Napi::Value& value, HBITMAP& handle) {
    if (value.IsBigInt()) {
        bool lossless = false;
        const std::uint64_t v = value.As<Napi::BigInt>().Uint64Value(&lossless);
        handle = HBITMAP(v);
        return lossless && v > 0;
    }
    if (!value.IsNumber()) return false;
    const double v = value.As<Napi::Number>().DoubleValue();
    handle = v > 0 && v < 9007199254740992.0 && std::trunc(v) == v ? HBITMAP(v) : 0;
    return handle != 0;
}

Napi::Value DeleteHandle(const Napi::CallbackInfo& info) {
    HBITMAP handle = 0;
    return Napi::Boolean::New(info.Env(), AsHandle(info[0], handle) && DeleteObject(handle));
}

Napi::Value HandleInfo(const Napi::CallbackInfo& info) {
    HBITMAP handle = 0;
    THandleInfo about;
    if (!AsHandle(info[0], handle) || !GetHandleInfo(handle, about)) return info.Env().Undefined();
    Napi::Object result = Napi::Object::New(info.Env());
    result.Set("width", about.Width);
    result.Set("height", about.Height);
    result.Set("bitsPerPixel", about.BitsPerPixel);
    return result;
}

Napi::Object Init(Napi::Env env, Napi::Object exports) {
    exports.Set("Draw", Draw::Define(env));
    ExportEnumerations(env, exports);
    exports.Set("memberTable", Napi::Function::New(env, MemberTable, "memberTable"));
    exports.Set("memberHelp", Napi::Function::New(env, MemberHelpList, "memberHelp"));
    exports.Set("DeleteObject", Napi::Function::New(env, DeleteHandle, "DeleteObject"));
    exports.Set("GetHandleInfo", Napi::Function::New(env, HandleInfo, "GetHandleInfo"));
    return exports;
}

}  // namespace
}  // namespace pv::node

static Napi::Object InitPlotvane(Napi::Env env, Napi::Object exports) { return pv::node::Init(env, exports); }

NODE_API_MODULE(plotvane, InitPlotvane)
