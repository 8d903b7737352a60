/*
 * Builds one JSON Schema string for a chart document from the Draw2 function table. Accessors
 * filters that table by invoke kind and drops refused names. Puts, Calls and Get then walk those
 * lists and write into a single JsonWriter through EntrySchema, TypeSchema and Describe. The
 * writer is sequential, so each Text key must be followed by exactly one value, and the order of
 * the Start and End calls fixes the nesting.
 */
#include "service/schema.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "automation/draw.h"
#include "automation/memberhelp.h"
#include "platform/text/utf.h"
#include "service/jsonwriter.h"
#include "service/refusals.h"

namespace pv::service {
namespace {

// A linear search on the exact name; it returns null when the type is no listed enumeration, so
// TypeSchema falls through to the variant checks.
const Enumeration* EnumerationNamed(std::string_view name) {
    const auto found = std::ranges::find_if(kEnumerations, [&](const Enumeration& e) { return e.Name == name; });
    return found == std::end(kEnumerations) ? nullptr : &*found;
}

void TypeSchema(JsonWriter& json, const TypeDesc& type) {
    json.StartObject();
    // Enumerations are checked before vt, so an enumeration X with values A=0 and B=1 gives
    // "enum": [0, 1] and the description "X: A 0 B 1".
    if (const Enumeration* e = EnumerationNamed(type.Name)) {
        json.Field("type", "integer");
        json.Text("enum");
        json.StartArray();
        for (const EnumValue& v : e->Values) json.Int(v.Value);
        json.EndArray();
        std::string names = std::string(e->Name) + ":";
        for (const EnumValue& v : e->Values) names += " " + std::string(v.Name) + " " + std::to_string(v.Value);
        json.Field("description", names);
    } else if (type.vt == VT_BSTR) {
        json.Field("type", "string");
    } else if (type.vt == VT_BOOL) {
        json.Field("type", "boolean");
    } else if (type.vt == VT_R4 || type.vt == VT_R8) {
        json.Field("type", "number");
    } else if (type.vt == (VT_ARRAY | VT_UI1)) {
        json.Field("type", "string");
        json.Field("contentEncoding", "base64");
    } else if (type.vt != VT_VARIANT) {
        json.Field("type", "integer");
    }
    json.EndObject();
}

// A parameter of a call: its type, or a list of them (a bulk call).
void ArgumentSchema(JsonWriter& json, const TypeDesc& type) {
    json.StartObject();
    // With anyOf, a bulk argument is either one value or an array whose items each match that same
    // type.
    json.Text("anyOf");
    json.StartArray();
    TypeSchema(json, type);
    json.StartObject();
    json.Field("type", "array");
    json.Text("items");
    TypeSchema(json, type);
    json.EndObject();
    json.EndArray();
    json.EndObject();
}

// The member's help, then what kind of accessor it is.
std::string Describe(const FuncDesc& f) {
    const char* kind = f.Kind == InvokeKind::PropertyGet ? "get" : f.Kind == InvokeKind::PropertyPut ? "put" : "method";
    // HelpOf's result is dereferenced directly, so every name that reaches here needs a help
    // entry.
    std::string text = std::string(HelpOf(f.Name)->Text) + " (" + kind + ", DISPID " + std::to_string(f.MemberId);
    if (!f.ParamNames.empty()) text += ", parameters " + std::string(f.ParamNames);
    if (f.Result.vt != VT_VOID) text += ", result " + std::string(f.Result.Name);
    return text + ")";
}

// Whole numbers without a fraction, as a reader expects of an integer's bounds.
void Number(JsonWriter& json, double v) {
    // Only whole values below 2^53 in magnitude convert to int64 exactly, so 3.0 is written as 3,
    // while 2.5 and 1e20 stay doubles.
    if (v == std::trunc(v) && std::fabs(v) < 0x1p53) json.Int64(std::int64_t(v));
    else json.Double(v);
}

void Value(JsonWriter& json, const Variant& value) {
    // Any type not named here is written as a 64-bit integer, and a boolean is true for any
    // nonzero integer.
    if (value.vt() == VT_BOOL) json.Bool(value.Integer() != 0);
    else if (value.vt() == VT_BSTR) json.Text(ToUtf8(value.Text()));
    else if (value.vt() == VT_R4 || value.vt() == VT_R8) Number(json, value.Real());
    else json.Int64(value.Integer());
}

// "default", "minimum" and "maximum" of a property that has them.
void DefaultAndRange(JsonWriter& json, const MemberHelp& help) {
    // An empty Variant means the property has no default, so the key is left out.
    if (const Variant value = DefaultValue(help); !value.IsEmpty()) {
        json.Text("default");
        Value(json, value);
    }
    if (help.Ranged) {
        json.Text("minimum");
        Number(json, help.Minimum);
        json.Text("maximum");
        Number(json, help.Maximum);
    }
}

// [name, arguments...] of one accessor, arguments in order; `bulk`: each may be a list.
void EntrySchema(JsonWriter& json, std::string_view name, const FuncDesc& f, bool bulk) {
    json.StartObject();
    json.Field("type", "array");
    json.Field("description", Describe(f));
    json.Text("prefixItems");
    json.StartArray();
    json.StartObject();
    json.Field("const", name);
    json.EndObject();
    // Puts pass bulk as false, so each of their arguments takes exactly one value.
    for (const TypeDesc& t : f.Params) bulk ? ArgumentSchema(json, t) : TypeSchema(json, t);
    json.EndArray();
    // minItems and maxItems are equal, which fixes the length: a method with two parameters needs
    // exactly three items, the name and then both arguments.
    json.Text("minItems");
    json.Uint64(1 + f.Params.size());
    json.Text("maxItems");
    json.Uint64(1 + f.Params.size());
    json.EndObject();
}

std::vector<const FuncDesc*> Accessors(InvokeKind kind) {
    std::vector<const FuncDesc*> found;
    for (const FuncDesc& f : Draw2FunctionTable())
        if (f.Kind == kind && !Refused(f.Name)) found.push_back(&f);
    return found;
}

void Puts(JsonWriter& json) {
    for (const FuncDesc* f : Accessors(InvokeKind::PropertyPut)) {
        json.Text(f->Name);
        json.StartObject();
        json.Text("allOf");
        json.StartArray();
        // Params[0] is the value being put, so each put must have at least one parameter. The
        // one-member allOf wraps its type so the description, default and range can sit beside it.
        TypeSchema(json, f->Params[0]);
        json.EndArray();
        json.Field("description", Describe(*f));
        DefaultAndRange(json, *HelpOf(f->Name));
        json.EndObject();
    }
}

void Calls(JsonWriter& json) {
    json.Text("calls");
    json.StartObject();
    json.Field("type", "array");
    json.Field("description", "Methods with their arguments, or a property and one value (a put), in order; a list as an argument calls the method once for each item.");
    json.Text("items");
    json.StartObject();
    json.Text("anyOf");
    json.StartArray();
    for (const FuncDesc* f : Accessors(InvokeKind::Func)) {
        EntrySchema(json, f->Name, *f, true);
        // AddPoint is offered a second time as AddPoints, with the same arguments and description.
        if (f->Name == "AddPoint") EntrySchema(json, "AddPoints", *f, true);
    }
    for (const FuncDesc* f : Accessors(InvokeKind::PropertyPut)) EntrySchema(json, f->Name, *f, false);
    json.EndArray();
    json.EndObject();
    json.EndObject();
}

// The gets without arguments, each name with its description.
void NameList(JsonWriter& json, const std::vector<const FuncDesc*>& gets) {
    json.StartObject();
    json.Text("anyOf");
    json.StartArray();
    for (const FuncDesc* f : gets) {
        // A get with arguments cannot be named bare; Get lists it only as an entry inside the
        // array form.
        if (!f->Params.empty()) continue;
        json.StartObject();
        json.Field("const", f->Name);
        json.Field("description", Describe(*f));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void Get(JsonWriter& json) {
    const std::vector<const FuncDesc*> gets = Accessors(InvokeKind::PropertyGet);
    json.Text("get");
    json.StartObject();
    json.Field("description", "One member whose result is the answer, or a list of them (a JSON array of results).");
    json.Text("anyOf");
    json.StartArray();
    // "get" is either one bare name, or an array that mixes bare names, gets with arguments and
    // methods with a result.
    NameList(json, gets);
    json.StartObject();
    json.Field("type", "array");
    json.Text("items");
    json.StartObject();
    json.Text("anyOf");
    json.StartArray();
    NameList(json, gets);
    for (const FuncDesc* f : gets)
        if (!f->Params.empty()) EntrySchema(json, f->Name, *f, false);
    for (const FuncDesc* f : Accessors(InvokeKind::Func))
        if (f->Result.vt != VT_VOID) EntrySchema(json, f->Name, *f, false);
    json.EndArray();
    json.EndObject();
    json.EndObject();
    json.EndArray();
    json.EndObject();
}

}  // namespace

std::string MembersSchema() {
    JsonWriter json;
    json.StartObject();
    json.Field("$schema", "https://json-schema.org/draft/2020-12/schema");
    json.Field("title", "Plotvane chart document");
    json.Field("description", "Puts (members of the Draw object, by name, in document order), then \"calls\", then \"get\". Names match without regard to case.");
    json.Field("type", "object");
    json.Text("properties");
    json.StartObject();
    Puts(json);
    Calls(json);
    Get(json);
    json.EndObject();
    // Only "get" is required, and additionalProperties false rejects any key that is not a put,
    // "calls" or "get".
    json.Text("required");
    json.StartArray();
    json.Text("get");
    json.EndArray();
    json.Text("additionalProperties");
    json.Bool(false);
    json.EndObject();
    return json.Result();
}

}  // namespace pv::service
