// The function tables against the published interfaces (idraw_members.txt and
// idraw2_members.txt, one line per member: name | DISPID | access | type), entry
// by entry and in order.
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

std::vector<Published> ReadPublished(const std::string& file) {
    std::ifstream in(PV_SOURCE_DIR "/tests/automation/" + file);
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

// The entries of `table` are the published members in order, each property's get
// directly before its put.
void ExpectPublishedMembers(const std::vector<Published>& published, std::span<const FuncDesc> table) {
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

TEST(MemberTable, MatchesThePublishedInterfaceInFunctionTableOrder) {
    const std::vector<Published> published = ReadPublished("idraw_members.txt");
    ASSERT_EQ(published.size(), 204u);
    const std::span<const FuncDesc> table = DrawFunctionTable();
    ASSERT_EQ(table.size(), 341u);
    ExpectPublishedMembers(published, table);
}

// IDraw2's table is IDraw's, entry for entry (the same accessors), then its own
// members as published, with DISPIDs from 1000 up.
TEST(MemberTable, IDraw2IsIDrawFollowedByItsPublishedMembers) {
    const std::span<const FuncDesc> idraw = DrawFunctionTable();
    const std::span<const FuncDesc> idraw2 = Draw2FunctionTable();
    ASSERT_GT(idraw2.size(), idraw.size());
    for (std::size_t i = 0; i < idraw.size(); ++i) {
        SCOPED_TRACE(std::string(idraw[i].Name));
        EXPECT_EQ(idraw2[i].Name, idraw[i].Name);
        EXPECT_EQ(idraw2[i].MemberId, idraw[i].MemberId);
        EXPECT_EQ(idraw2[i].Kind, idraw[i].Kind);
        EXPECT_EQ(idraw2[i].Call, idraw[i].Call);
        EXPECT_LT(idraw[i].MemberId, 1000);
    }
    const std::span<const FuncDesc> own = idraw2.subspan(idraw.size());
    ExpectPublishedMembers(ReadPublished("idraw2_members.txt"), own);
    for (const FuncDesc& f : own) EXPECT_GE(f.MemberId, 1000) << f.Name;
}

TEST(MemberTable, EveryTypeTravelsAsItsVariantType) {
    const std::map<std::string_view, VARTYPE> expected{
        {"I4", VT_I4}, {"I8", VT_I8}, {"UI2", VT_UI2}, {"R4", VT_R4}, {"R8", VT_R8},
        {"BOOL", VT_BOOL}, {"BSTR", VT_BSTR}, {"VARIANT", VT_VARIANT}, {"OLE_COLOR", VT_UI4},
        {"TxGridStyle", VT_I4}, {"TxPointStyle", VT_I4}, {"TxGraphType", VT_I4},
        {"TxTextAlign", VT_I4}, {"TxStackedTextAlign", VT_I4}, {"TxImageFormat", VT_I4}};
    for (const FuncDesc& f : Draw2FunctionTable()) {
        SCOPED_TRACE(std::string(f.Name));
        for (const TypeDesc& p : f.Params) EXPECT_EQ(p.vt, expected.at(p.Name));
        if (f.Result.vt != VT_VOID) {
            EXPECT_EQ(f.Result.vt, expected.at(f.Result.Name));
        }
    }
}

// Over both interfaces: the object's IDispatch serves IDraw2, so scripts find
// IDraw's members and IDraw2's by name.
TEST(MemberTable, NamesAndDispidsAreUniqueAndFoundByName) {
    const TypeInfo& info = DrawTypeInfo();
    std::set<std::string_view> names;
    std::set<DISPID> ids;
    for (const FuncDesc& f : Draw2FunctionTable()) {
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
    EXPECT_EQ(names.size(), ReadPublished("idraw_members.txt").size() + ReadPublished("idraw2_members.txt").size());
}

}  // namespace
}  // namespace pv
