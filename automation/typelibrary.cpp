/*
 * Writes the IDL source of the Draw type library from the member function tables and the member
 * help. DrawTypeLibraryIdl lays out the library header, one enum typedef per enumeration, IDraw
 * with its whole table, IDraw2 with only the entries after IDraw's, and the coclass. Accessor
 * turns each FuncDesc into one IDL line, joining its id, get or put kind, parameter types and
 * names with a help string built from the member's text, default and range. Every name and GUID
 * comes from the Deliverable, so either build's library can be written from the same tables.
 */
#include "automation/typelibrary.h"

#include <charconv>
#include <string_view>

#include "automation/draw.h"
#include "automation/memberhelp.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

std::string Guid(const GUID& g) { return ToUtf8(GuidToString(g)); }

// The IDL type of an interface type name (enumerations are named as themselves).
std::string_view IdlType(std::string_view name) {
    struct Entry {
        std::string_view Name, Idl;
    };
    static constexpr Entry kTypes[] = {
        {"BSTR", "BSTR"},  {"BOOL", "VARIANT_BOOL"},     {"VARIANT", "VARIANT"}, {"I4", "long"},
        {"I8", "hyper"},   {"UI2", "unsigned short"},    {"R4", "float"},        {"R8", "double"},
        {"OLE_COLOR", "OLE_COLOR"},
    };
    // The returned view points either into this static table or into the caller's name, so it
    // lives as long as whichever one it came from.
    for (const Entry& e : kTypes)
        if (e.Name == name) return e.Idl;
    return name;
}

// to_chars without a format gives the shortest text that reads back to the same double, for
// example 4000.0 as "4000" and 0.5 as "0.5".
std::string Number(double v) {
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, v).ptr};
}

// A default as the object browser shows it: a text without its quotes.
std::string Shown(std::string_view literal) {
    // Requires a non-empty literal, since front() on an empty one is undefined; HelpString only
    // calls it when a default exists. "\"FFFFFF\"" becomes FFFFFF, while 400 or gsDot pass through
    // unchanged.
    if (literal == "\"\"") return "empty";
    if (literal.front() == '"') return std::string(literal.substr(1, literal.size() - 2));
    return std::string(literal);
}

// The member's help line with its default and range, as a type library's help string.
std::string HelpString(const MemberHelp& help) {
    std::string text(help.Text);
    // For example, a default of 400 with a range of 1 to 4000 appends " Default: 400. Range: 1 to
    // 4000." The result goes inside a quoted IDL helpstring.
    if (!help.Default.empty()) text += " Default: " + Shown(help.Default) + ".";
    if (help.Ranged) text += " Range: " + Number(help.Minimum) + " to " + Number(help.Maximum) + ".";
    return text;
}

std::string Accessor(const FuncDesc& f, const Deliverable& deliverable) {
    std::string line = "    [id(" + std::to_string(f.MemberId) + ")";
    if (f.Kind == InvokeKind::PropertyGet) line += ", propget";
    if (f.Kind == InvokeKind::PropertyPut) line += ", propput";
    // HelpOf's result is not checked for null, so every table name needs a help entry. A get and
    // its put share one name and so one help string.
    line += ", helpstring(\"" + HelpString(*HelpOf(f.Name)) + "\")] HRESULT " + std::string(f.Name) + "(";
    std::string_view names = f.ParamNames;
    std::string separator;
    for (const TypeDesc& param : f.Params) {
        // The parameter's name is the text up to the next space. When no space is left, find gives
        // npos and min takes the rest. For example, "Name Value" gives Name, and removing five
        // characters leaves "Value".
        const std::size_t end = std::min(names.find(' '), names.size());
        line += separator + "[in] " + std::string(IdlType(param.Name)) + " " + std::string(names.substr(0, end));
        names.remove_prefix(std::min(end + 1, names.size()));
        separator = ", ";
    }
    // BMPHandle is the one member whose type follows the word size of the build.
    const std::string_view result = f.Name == "BMPHandle" ? deliverable.HandleType : f.Result.Name;
    // The separator is still empty for a get without parameters, so the retval parameter then
    // opens the list without a comma.
    if (f.Result.vt != VT_VOID) line += separator + "[out, retval] " + std::string(IdlType(result)) + "* Value";
    return line + ");\n";
}

std::string EnumerationIdl(const Enumeration& e, const GUID& id) {
    std::string text = "  [uuid(" + Guid(id) + "), version(3.1)]\n  typedef enum " + std::string(e.Name) + " {\n";
    std::string separator;
    for (const EnumValue& v : e.Values) {
        text += separator + "    " + std::string(v.Name) + " = " + std::to_string(v.Value);
        separator = ",\n";
    }
    return text + "\n  } " + std::string(e.Name) + ";\n\n";
}

// A dual interface ("Name : Base") with its own accessors.
std::string InterfaceIdl(std::string_view declaration, const GUID& id, std::string_view help,
                         std::span<const FuncDesc> accessors, const Deliverable& deliverable) {
    std::string text = "  [uuid(" + Guid(id) + "), version(3.1),\n   helpstring(\"" + std::string(help) +
                       "\"), dual, oleautomation]\n  interface " + std::string(declaration) + "\n  {\n";
    for (const FuncDesc& f : accessors) text += Accessor(f, deliverable);
    return text + "  };\n\n";
}

}  // namespace

std::string DrawTypeLibraryIdl(const Deliverable& deliverable) {
    const std::u16string_view progId = deliverable.ProgID;
    // The library's name is the ProgID up to its first dot. Without a dot, find gives npos and the
    // whole ProgID is used.
    const std::string library = ToUtf8(progId.substr(0, progId.find(u'.')));
    std::string idl = "// Written by the build from automation/members.def and members2.def.\n"
                      "import \"oaidl.idl\";\nimport \"ocidl.idl\";\n\n"
                      "[uuid(" + Guid(deliverable.LibId) + "), version(3.1), lcid(0x0409)]\n"
                      "library " + library + "\n{\n  importlib(\"stdole2.tlb\");\n\n";
    // EnumerationIds is read in step with kEnumerations and needs at least kEnumerationCount
    // GUIDs.
    for (std::size_t i = 0; i < kEnumerationCount; ++i)
        idl += EnumerationIdl(kEnumerations[i], deliverable.EnumerationIds[i]);
    const std::span<const FuncDesc> idraw = DrawFunctionTable();
    idl += InterfaceIdl("IDraw : IDispatch", deliverable.IDraw, "Dispatch interface for draw Object", idraw,
                        deliverable);
    // IDraw2 : IDraw already inherits IDraw's members in IDL, so only the entries past IDraw's are
    // written; writing the whole joined table would declare them twice.
    idl += InterfaceIdl("IDraw2 : IDraw", deliverable.IDraw2,
                        "Dispatch interface for draw Object, with SVG, Scale and text alternatives",
                        Draw2FunctionTable().subspan(idraw.size()), deliverable);
    // IDraw2 is the default: what the object's IDispatch serves and describes.
    idl += "  [uuid(" + Guid(deliverable.Draw) + "), version(3.1), helpstring(\"" +
           ToUtf8(deliverable.DrawHelpString) +
           "\")]\n  coclass Draw\n  {\n    [default] interface IDraw2;\n    interface IDraw;\n  };\n};\n";
    return idl;
}

}  // namespace pv
