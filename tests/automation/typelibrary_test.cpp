#include <gtest/gtest.h>

#include <set>
#include <string>

#include "automation/draw.h"
#include "automation/typelibrary.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

struct TypeLibraryCase {
    const Deliverable* Build;
    std::string Library, CoclassLine, HandleLine;
};

TEST(TypeLibrary, EachDeliverableHasItsNamesGuidsAndHandleWidth) {
    const TypeLibraryCase cases[] = {
        {&kPlotvane64, "library Plotvane64",
         "  [uuid(6B434E45-EAD3-46D4-9901-E34E45D4B167), version(3.1), helpstring(\"draw Object\")]",
         "    [id(83), propget] HRESULT BMPHandle([in] TxGraphType GraphType, [out, retval] hyper* Value);"},
        {&kPlotvane32, "library Plotvane32",
         "  [uuid(6750D22B-3317-465C-92CF-1302C85BBA22), version(3.1), helpstring(\"Draw Object\")]",
         "    [id(83), propget] HRESULT BMPHandle([in] TxGraphType GraphType, [out, retval] long* Value);"},
    };
    for (const TypeLibraryCase& c : cases) {
        const std::string idl = DrawTypeLibraryIdl(*c.Build);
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
        for (const FuncDesc& f : DrawFunctionTable()) {
            const std::string head = "[id(" + std::to_string(f.MemberId) + ")";
            at = idl.find(head, at);
            ASSERT_NE(at, std::string::npos) << f.Name;
            EXPECT_EQ(idl.compare(idl.find("HRESULT ", at) + 8, f.Name.size() + 1, std::string(f.Name) + "("), 0)
                << f.Name;
            ++at;
        }
    }
}

TEST(TypeLibrary, TheTwoDeliverablesShareNoGuid) {
    std::set<std::u16string> seen;
    for (const Deliverable* d : {&kPlotvane64, &kPlotvane32}) {
        for (const GUID& g : {d->LibId, d->IDraw, d->Draw}) EXPECT_TRUE(seen.insert(GuidToString(g)).second);
        for (const GUID& g : d->EnumerationIds) EXPECT_TRUE(seen.insert(GuidToString(g)).second);
    }
}

}  // namespace
}  // namespace pv
