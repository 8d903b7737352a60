// Every member's help line: present, short, with the default a new object has,
// and with a range exactly where a put stops keeping values as given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "automation/draw.h"
#include "automation/memberhelp.h"
#include "platform/com/client.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

bool Writable(std::string_view name) {
    return std::ranges::any_of(Draw2FunctionTable(), [&](const FuncDesc& f) {
        return f.Name == name && f.Kind == InvokeKind::PropertyPut;
    });
}

const FuncDesc& PutOf(const MemberHelp& help) {
    return *std::ranges::find_if(Draw2FunctionTable(), [&](const FuncDesc& f) {
        return f.Name == help.Name && f.Kind == InvokeKind::PropertyPut;
    });
}

bool IsEnumeration(const TypeDesc& type) {
    return std::ranges::any_of(kEnumerations, [&](const Enumeration& e) { return e.Name == type.Name; });
}

// A fresh object's property after one put.
Variant AfterPut(std::string_view name, const Variant& value) {
    ComPtr<Tdraw> object = Tdraw::Create();
    const std::u16string member = FromUtf8(name);
    EXPECT_EQ(InvokeByName(*object, member, DISPATCH_PROPERTYPUT, {&value, 1}).hr, S_OK) << name;
    return InvokeByName(*object, member, DISPATCH_PROPERTYGET).Value;
}

double Number(const Variant& v) {
    Variant real;
    EXPECT_EQ(ChangeType(v, VT_R8, real), S_OK);
    return real.IsEmpty() ? std::nan("") : real.Real();
}

// Whether a put of v reads back as v.
bool Kept(std::string_view name, double v) { return Number(AfterPut(name, Variant(v))) == v; }

TEST(MemberHelp, EveryMemberHasOneShortDescriptionInTableOrder) {
    std::vector<std::string_view> names;
    for (const FuncDesc& f : Draw2FunctionTable())
        if (names.empty() || names.back() != f.Name) names.push_back(f.Name);
    ASSERT_EQ(DrawMemberHelp().size(), names.size());
    EXPECT_EQ(names.size(), 204u + 14u);
    const std::regex sentenceBreak(R"(\. [A-Z])");
    for (std::size_t i = 0; i < names.size(); ++i) {
        const MemberHelp& help = DrawMemberHelp()[i];
        SCOPED_TRACE(std::string(names[i]));
        EXPECT_EQ(help.Name, names[i]);
        EXPECT_EQ(HelpOf(names[i]), &help);
        const std::string text(help.Text);
        const auto breaks = std::distance(std::sregex_iterator(text.begin(), text.end(), sentenceBreak), {});
        EXPECT_LE(breaks + 1, 2) << "one or two sentences: " << text;
        EXPECT_GE(text.size(), 12u) << text;
    }
    EXPECT_EQ(HelpOf("Widht"), nullptr);
}

// A default exactly where a script can set the member, and it is what a new object reads.
TEST(MemberHelp, EverySettableMemberHasTheDefaultOfANewObject) {
    ComPtr<Tdraw> object = Tdraw::Create();
    for (const MemberHelp& help : DrawMemberHelp()) {
        SCOPED_TRACE(std::string(help.Name));
        ASSERT_EQ(!help.Default.empty(), Writable(help.Name));
        if (help.Default.empty()) continue;
        const Variant got = InvokeByName(*object, FromUtf8(help.Name), DISPATCH_PROPERTYGET).Value;
        EXPECT_EQ(got, DefaultValue(help)) << help.Default;
    }
}

// A range is where a put stops keeping values: its bounds are kept and the
// values just outside are not. A number without a range keeps far values, and an
// enumeration without one keeps each of its values.
TEST(MemberHelp, ARangeIsGivenExactlyWhereAPutChangesValues) {
    for (const MemberHelp& help : DrawMemberHelp()) {
        if (!Writable(help.Name)) continue;
        SCOPED_TRACE(std::string(help.Name));
        const TypeDesc& type = PutOf(help).Params[0];
        if (help.Ranged) {
            EXPECT_TRUE(Kept(help.Name, help.Minimum));
            EXPECT_TRUE(Kept(help.Name, help.Maximum));
            EXPECT_FALSE(Kept(help.Name, help.Minimum - 1));
            EXPECT_FALSE(Kept(help.Name, help.Maximum + 1));
        } else if (IsEnumeration(type)) {
            const auto e = std::ranges::find(kEnumerations, type.Name, &Enumeration::Name);
            for (const EnumValue& v : e->Values) EXPECT_TRUE(Kept(help.Name, v.Value)) << v.Name;
        } else if (type.vt == VT_I4 || type.vt == VT_R8 || type.vt == VT_R4) {
            for (double v : {-70000.0, 70000.0, 16777216.0}) EXPECT_TRUE(Kept(help.Name, v)) << v;
        } else {
            EXPECT_TRUE(type.vt == VT_BOOL || type.vt == VT_BSTR) << type.Name << " needs a range or a probe";
        }
    }
}

// The output members know the chart kind and format they draw.
TEST(MemberHelp, OutputMembersNameTheirKindAndFormat) {
    const struct {
        std::string_view Name, Kind, Format;
    } cases[] = {{"PNGPie", "Pie", "PNG"},         {"SaveJPGBar", "Bar", "JPG"},  {"GIFLine", "Line", "GIF"},
                 {"BMPStackedBar", "StackedBar", "BMP"}, {"SVGLine", "Line", "SVG"}, {"SaveSVGPie", "Pie", "SVG"},
                 {"Width", "", ""},                 {"Base64Out", "", ""}};
    for (const auto& c : cases) {
        const MemberHelp* help = HelpOf(c.Name);
        ASSERT_NE(help, nullptr) << c.Name;
        EXPECT_EQ(help->Kind, c.Kind) << c.Name;
        EXPECT_EQ(help->Format, c.Format) << c.Name;
    }
}

}  // namespace
}  // namespace pv
