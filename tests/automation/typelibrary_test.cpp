/*
 * Builds the IDL text of the draw type library for the 64-bit and 32-bit deliverables and checks
 * it line by line. It checks the library and coclass lines, the BMPHandle result width, IDraw's
 * members in DrawFunctionTable order, IDraw2 holding only what it adds to IDraw, each accessor's
 * help text from HelpOf, and that no GUID repeats. WithoutMemberHelp strips the per-member help so
 * lines can be matched exactly. InterfaceBlock cuts one interface out of the text so an id can be
 * sought in one interface and not in the other.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "automation/draw.h"
#include "automation/memberhelp.h"
#include "automation/typelibrary.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

// The IDL without the members' help strings: what the interfaces are made of.
std::string WithoutMemberHelp(const std::string& idl) {
    // Only a help string directly before "] HRESULT " is removed, so the library, interface and
    // coclass attribute blocks keep theirs. [^"]* ends the match at the next quote. For example
    // [id(3), propput, helpstring("...")] HRESULT Width( becomes [id(3), propput] HRESULT Width(.
    static const std::regex help(R"(, helpstring\("[^"]*"\)\] HRESULT )");
    return std::regex_replace(idl, help, "] HRESULT ");
}

struct TypeLibraryCase {
    const Deliverable* Build;
    std::string Library, CoclassLine, HandleLine;
};

TEST(TypeLibrary, EachDeliverableHasItsNamesGuidsAndHandleWidth) {
    // The two cases differ in the coclass GUID, the case of its help string and BMPHandle's result
    // type: hyper on 64 bits, long on 32.
    const TypeLibraryCase cases[] = {
        {&kPlotvane64, "library Plotvane64",
         "  [uuid(6B434E45-EAD3-46D4-9901-E34E45D4B167), version(3.1), helpstring(\"draw Object\")]",
         "    [id(83), propget] HRESULT BMPHandle([in] TxGraphType GraphType, [out, retval] hyper* Value);"},
        {&kPlotvane32, "library Plotvane32",
         "  [uuid(6750D22B-3317-465C-92CF-1302C85BBA22), version(3.1), helpstring(\"Draw Object\")]",
         "    [id(83), propget] HRESULT BMPHandle([in] TxGraphType GraphType, [out, retval] long* Value);"},
    };
    for (const TypeLibraryCase& c : cases) {
        const std::string idl = WithoutMemberHelp(DrawTypeLibraryIdl(*c.Build));
        // The newlines on both sides make each expected text match only a whole line, never the
        // start or end of a longer one.
        EXPECT_NE(idl.find("\n" + c.Library + "\n"), std::string::npos) << c.Library;
        EXPECT_NE(idl.find("\n" + c.CoclassLine + "\n"), std::string::npos) << c.Library;
        EXPECT_NE(idl.find("\n" + c.HandleLine + "\n"), std::string::npos) << c.Library;
        EXPECT_NE(idl.find("\n    [id(35)] HRESULT AddData([in] BSTR Name, [in] double Value, [in] BSTR Colour);\n"),
                  std::string::npos);
        EXPECT_NE(idl.find("\n    [id(3), propput] HRESULT Width([in] long Value);\n"), std::string::npos);
        EXPECT_NE(idl.find("\n    [id(137)] HRESULT OLEColorToStr([in] OLE_COLOR Color, [out, retval] BSTR* Value);\n"),
                  std::string::npos);
        // Every accessor of the table is one line of the interface, in table order.
        std::size_t at = idl.find("interface IDraw : IDispatch");
        // Each search starts at the last hit, so the lines must come in table order. The closing
        // parenthesis in head keeps [id(3) from matching [id(35).
        for (const FuncDesc& f : DrawFunctionTable()) {
            const std::string head = "[id(" + std::to_string(f.MemberId) + ")";
            at = idl.find(head, at);
            ASSERT_NE(at, std::string::npos) << f.Name;
            // The name begins right after the 8 characters of "HRESULT ". Adding the opening
            // parenthesis stops a name from matching a longer one that begins with it.
            EXPECT_EQ(idl.compare(idl.find("HRESULT ", at) + 8, f.Name.size() + 1, std::string(f.Name) + "("), 0)
                << f.Name;
            // Stepping past the hit lets an entry that shares the id, as a propget and propput
            // pair do, find the following line.
            ++at;
        }
    }
}

// The text between "interface NAME" and the end of its block.
std::string InterfaceBlock(const std::string& idl, const std::string& declaration) {
    // The block starts at the newline before the declaration and stops before the first closing
    // brace at interface indent after it. A declaration that is not found gives an empty string.
    const std::size_t start = idl.find("\n  interface " + declaration + "\n");
    if (start == std::string::npos) return {};
    return idl.substr(start, idl.find("\n  };\n", start) - start);
}

// IDraw keeps exactly its accessors and identifier; IDraw2 derives from it with
// its own identifier and only the accessors it adds, and is the coclass's default.
TEST(TypeLibrary, IDraw2DerivesFromAnUnchangedIDraw) {
    for (const Deliverable* d : {&kPlotvane64, &kPlotvane32}) {
        const std::string idl = WithoutMemberHelp(DrawTypeLibraryIdl(*d));
        SCOPED_TRACE(ToUtf8(d->ProgID));
        const std::string idraw = InterfaceBlock(idl, "IDraw : IDispatch");
        const std::string idraw2 = InterfaceBlock(idl, "IDraw2 : IDraw");
        ASSERT_FALSE(idraw.empty());
        ASSERT_FALSE(idraw2.empty());
        EXPECT_LT(idl.find(idraw), idl.find(idraw2)) << "a base is declared before what derives from it";
        // Builds the opening of an interface's attribute block. IDraw's help string must close
        // right after it, while for IDraw2 only this prefix and the end of the attributes before
        // its block are checked.
        const auto attributes = [](const GUID& id) {
            return "  [uuid(" + ToUtf8(GuidToString(id)) + "), version(3.1),\n   helpstring(\"Dispatch interface for draw Object";
        };
        EXPECT_NE(idl.find(attributes(d->IDraw) + "\"), dual, oleautomation]" + idraw), std::string::npos);
        EXPECT_NE(idl.find(attributes(d->IDraw2)), std::string::npos);
        EXPECT_NE(idl.find("dual, oleautomation]" + idraw2), std::string::npos);

        // The first inherited entries of Draw2FunctionTable are taken as IDraw's. Each id must
        // appear in its own interface's block and nowhere in the other.
        const std::size_t inherited = DrawFunctionTable().size();
        const std::span<const FuncDesc> all = Draw2FunctionTable();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string head = "[id(" + std::to_string(all[i].MemberId) + ")";
            const std::string& own = i < inherited ? idraw : idraw2;
            const std::string& other = i < inherited ? idraw2 : idraw;
            EXPECT_NE(own.find(head), std::string::npos) << all[i].Name;
            EXPECT_EQ(other.find(head), std::string::npos) << all[i].Name;
        }
        // Scale's getter and setter share id 1008.
        for (const char* line : {"    [id(1000), propget] HRESULT SVGPie([out, retval] BSTR* Value);",
                                 "    [id(1007)] HRESULT SaveSVGStackedBar([in] BSTR FileName);",
                                 "    [id(1008), propget] HRESULT Scale([out, retval] double* Value);",
                                 "    [id(1008), propput] HRESULT Scale([in] double Value);",
                                 "    [id(1010), propget] HRESULT DataTableHTML([out, retval] BSTR* Value);",
                                 "    [id(1011), propput] HRESULT IMAlt([in] VARIANT_BOOL Value);"})
            EXPECT_NE(idraw2.find(std::string("\n") + line), std::string::npos) << line;
        EXPECT_NE(idl.find("  coclass Draw\n  {\n    [default] interface IDraw2;\n    interface IDraw;\n  };\n"),
                  std::string::npos);
    }
}

// Each accessor's line carries its member's help, default and range as its help string.
TEST(TypeLibrary, EveryAccessorCarriesItsMembersHelp) {
    const std::string idl = DrawTypeLibraryIdl(kPlotvane64);
    for (const FuncDesc& f : Draw2FunctionTable()) {
        SCOPED_TRACE(std::string(f.Name));
        // find returns the first line with the id. For a getter and setter sharing one, both table
        // entries therefore check the first of the two lines.
        const std::size_t at = idl.find("[id(" + std::to_string(f.MemberId) + ")");
        ASSERT_NE(at, std::string::npos);
        const std::string line = idl.substr(at, idl.find('\n', at) - at);
        EXPECT_NE(line.find(", helpstring(\"" + std::string(HelpOf(f.Name)->Text)), std::string::npos) << line;
    }
    // Width's text carries a worked wrap: 70000 minus 65536 is 4464.
    const char* lines[] = {
        "[id(3), propget, helpstring(\"Width of the picture in pixels. Outside 0 to 65535 the low 16 bits are kept "
         "(70000 becomes 4464). Default: 400. Range: 0 to 65535.\")] HRESULT Width([out, retval] long* Value);",
        "[id(7), propput, helpstring(\"Background colour of the whole picture. Six hexadecimal digits RRGGBB (a "
         "leading # or $ is allowed); text that is no colour leaves it unchanged. Default: FFFFFF.\")] HRESULT "
         "BGColor([in] BSTR Value);",
        "[id(76), propget, helpstring(\"Pen of the grid lines: gsSolid, gsDot or gsDash. Any other value leaves it "
         "unchanged. Default: gsDot.\")] HRESULT GridStyle([out, retval] TxGridStyle* Value);",
        "on every chart kind at TitleX, TitleY; empty draws none. Default: empty.\")] HRESULT Title(",
    };
    for (const char* line : lines) EXPECT_NE(idl.find(line), std::string::npos) << line;
}

TEST(TypeLibrary, TheTwoDeliverablesShareNoGuid) {
    // One set spans both deliverables, so it catches a GUID repeated within one deliverable as
    // well as one shared between them. insert's .second is false on a repeat.
    std::set<std::u16string> seen;
    for (const Deliverable* d : {&kPlotvane64, &kPlotvane32}) {
        for (const GUID& g : {d->LibId, d->IDraw, d->Draw, d->IDraw2}) EXPECT_TRUE(seen.insert(GuidToString(g)).second);
        for (const GUID& g : d->EnumerationIds) EXPECT_TRUE(seen.insert(GuidToString(g)).second);
    }
}

}  // namespace
}  // namespace pv
