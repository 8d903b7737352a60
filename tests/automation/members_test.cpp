// The function table against the published interface (idraw_members.txt, one
// line per member: name | DISPID | access | type), entry by entry and in order.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "automation/draw.h"

namespace pv {
namespace {

struct Published {
    std::string name, dispid, access, type;
};

std::vector<Published> ReadPublished() {
    std::ifstream in(PV_SOURCE_DIR "/tests/automation/idraw_members.txt");
    std::vector<Published> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, '|');) cells.push_back(cell);
        cells.resize(4);
        rows.push_back({cells[0], cells[1], cells[2], cells[3]});
    }
    return rows;
}

// "Name TYPE, Name TYPE" from a table entry.
std::string Arguments(const FuncDesc& f) {
    std::string text;
    std::stringstream names{std::string(f.ParamNames)};
    for (const TypeDesc& p : f.Params) {
        std::string name;
        names >> name;
        text += (text.empty() ? "" : ", ") + name + " " + std::string(p.Name);
    }
    return text;
}

// One member as the published list writes it, from its consecutive table entries.
Published Describe(std::span<const FuncDesc> entries) {
    const FuncDesc& f = entries[0];
    Published p{std::string(f.Name), std::to_string(f.MemberId), "", ""};
    const std::string result(f.Result.Name);
    if (entries.size() == 2) {
        p.access = "get/put";
        p.type = result;
    } else if (f.Kind == InvokeKind::PropertyGet) {
        p.access = "get";
        p.type = f.Params.empty() ? result : Arguments(f) + " -> " + result;
    } else {
        p.access = "method";
        p.type = Arguments(f) + (result.empty() ? "" : " -> " + result);
    }
    return p;
}

TEST(MemberTable, MatchesThePublishedInterfaceInFunctionTableOrder) {
    const std::vector<Published> published = ReadPublished();
    ASSERT_EQ(published.size(), 204u);
    const std::span<const FuncDesc> table = DrawFunctionTable();
    ASSERT_EQ(table.size(), 341u);

    std::size_t at = 0;
    for (const Published& expected : published) {
        SCOPED_TRACE(expected.name);
        ASSERT_LT(at, table.size());
        std::size_t count = 1;
        if (expected.access == "get/put") {
            // The get directly before the put; the put takes one value of the get's type.
            ASSERT_LT(at + 1, table.size());
            const FuncDesc& get = table[at];
            const FuncDesc& put = table[at + 1];
            EXPECT_EQ(get.Kind, InvokeKind::PropertyGet);
            EXPECT_EQ(put.Kind, InvokeKind::PropertyPut);
            EXPECT_EQ(put.Name, get.Name);
            EXPECT_EQ(put.MemberId, get.MemberId);
            EXPECT_TRUE(get.Params.empty());
            ASSERT_EQ(put.Params.size(), 1u);
            EXPECT_EQ(put.Params[0].Name, get.Result.Name);
            EXPECT_EQ(put.Params[0].vt, get.Result.vt);
            EXPECT_EQ(put.Result.vt, VT_VOID);
            count = 2;
        }
        const Published actual = Describe(table.subspan(at, count));
        EXPECT_EQ(actual.name, expected.name);
        EXPECT_EQ(actual.dispid, expected.dispid);
        EXPECT_EQ(actual.access, expected.access);
        EXPECT_EQ(actual.type, expected.type);
        at += count;
    }
    EXPECT_EQ(at, table.size());
}

TEST(MemberTable, EveryTypeTravelsAsItsVariantType) {
    const std::map<std::string_view, VARTYPE> expected{
        {"I4", VT_I4}, {"I8", VT_I8}, {"UI2", VT_UI2}, {"R4", VT_R4}, {"R8", VT_R8},
        {"BOOL", VT_BOOL}, {"BSTR", VT_BSTR}, {"VARIANT", VT_VARIANT}, {"OLE_COLOR", VT_UI4},
        {"TxGridStyle", VT_I4}, {"TxPointStyle", VT_I4}, {"TxGraphType", VT_I4},
        {"TxTextAlign", VT_I4}, {"TxStackedTextAlign", VT_I4}, {"TxImageFormat", VT_I4}};
    for (const FuncDesc& f : DrawFunctionTable()) {
        SCOPED_TRACE(std::string(f.Name));
        for (const TypeDesc& p : f.Params) EXPECT_EQ(p.vt, expected.at(p.Name));
        if (f.Result.vt != VT_VOID) {
            EXPECT_EQ(f.Result.vt, expected.at(f.Result.Name));
        }
    }
}

TEST(MemberTable, NamesAndDispidsAreUniqueAndFoundByName) {
    const TypeInfo& info = DrawTypeInfo();
    std::set<std::string_view> names;
    std::set<DISPID> ids;
    for (const FuncDesc& f : DrawFunctionTable()) {
        if (f.Kind == InvokeKind::PropertyPut) continue;
        EXPECT_TRUE(names.insert(f.Name).second) << f.Name;
        EXPECT_TRUE(ids.insert(f.MemberId).second) << f.Name;
        // Script hosts spell names in any case.
        std::u16string lower;
        for (char c : f.Name) lower += char16_t(std::tolower(static_cast<unsigned char>(c)));
        std::u16string_view name = lower;
        DISPID id = 0;
        EXPECT_EQ(info.GetIDsOfNames({&name, 1}, {&id, 1}), S_OK);
        EXPECT_EQ(id, f.MemberId);
    }
    EXPECT_EQ(names.size(), 204u);
}

}  // namespace
}  // namespace pv
