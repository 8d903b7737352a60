// The help lines of members.def and members2.def as a table, joined at compile
// time with the members they follow: every member has exactly one help line,
// right after it, or the library does not compile.
#include "automation/memberhelp.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "automation/draw.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

// A line of the member files: a member (its name, and for an output its kind and
// format) or the help line that follows it.
struct Line {
    std::string_view Name, Kind, Format;
    MemberHelp Help;
};

consteval std::string_view FormatName(std::string_view format) { return format.substr(2); }  // ifPNG: PNG

#define PV_PROPERTY(Name, ...) Line{#Name, {}, {}, {}},
#define PV_READONLY(Name, ...) Line{#Name, {}, {}, {}},
#define PV_GETTER(Name, ...) Line{#Name, {}, {}, {}},
#define PV_METHOD(Name, ...) Line{#Name, {}, {}, {}},
#define PV_IMAGE(Name, Id, Kind, Format) Line{#Name, #Kind, FormatName(#Format), {}},
#define PV_SAVE(Name, Id, Kind, Format) Line{#Name, #Kind, FormatName(#Format), {}},
#define PV_SVG(Name, Id, Kind) Line{#Name, #Kind, "SVG", {}},
#define PV_SAVE_SVG(Name, Id, Kind) Line{#Name, #Kind, "SVG", {}},
#define PV_HELP(Name, Group, Text) \
    Line{{}, {}, {}, MemberHelp{#Name, MemberGroup::Group, Text, {}, false, 0, 0, {}, {}}},
#define PV_HELP_DEFAULT(Name, Group, Default, Text) \
    Line{{}, {}, {}, MemberHelp{#Name, MemberGroup::Group, Text, #Default, false, 0, 0, {}, {}}},
#define PV_HELP_RANGE(Name, Group, Default, Minimum, Maximum, Text) \
    Line{{}, {}, {}, MemberHelp{#Name, MemberGroup::Group, Text, #Default, true, Minimum, Maximum, {}, {}}},

constexpr Line kLines[] = {
#include "automation/members.def"
#include "automation/members2.def"
};

constexpr std::size_t kMemberCount = std::size(kLines) / 2;

// A help text fit for every place it goes: a sentence or two of printable ASCII
// without the characters IDL and JSON would have to escape.
consteval bool Printable(std::string_view text) {
    if (text.empty() || text.back() != '.') return false;
    return std::ranges::all_of(text, [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
}

// Members and help lines alternate, each help line naming the member before it.
consteval bool EveryMemberHasItsHelpLine() {
    if (std::size(kLines) % 2 != 0) return false;
    for (std::size_t i = 0; i < kMemberCount; ++i) {
        const Line& member = kLines[2 * i];
        const MemberHelp& help = kLines[2 * i + 1].Help;
        if (member.Name.empty() || help.Name != member.Name || !Printable(help.Text)) return false;
        if (help.Ranged && !(help.Minimum < help.Maximum)) return false;
    }
    return true;
}

static_assert(EveryMemberHasItsHelpLine(),
              "each member of members.def and members2.def is followed by its own help line, "
              "one or two sentences of printable ASCII without double quotes or backslashes");

constexpr auto kHelp = [] {
    std::array<MemberHelp, kMemberCount> all{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = kLines[2 * i + 1].Help;
        all[i].Kind = kLines[2 * i].Kind;
        all[i].Format = kLines[2 * i].Format;
    }
    return all;
}();

// The value of an enumeration's member by name, over every enumeration.
bool EnumerationValue(std::string_view name, std::int32_t& value) {
    for (const Enumeration& e : kEnumerations)
        for (const EnumValue& v : e.Values)
            if (v.Name == name) {
                value = v.Value;
                return true;
            }
    return false;
}

// A default literal as a value: "text", true or false, an enumeration value's name, or a number.
Variant Literal(std::string_view literal) {
    if (literal.size() >= 2 && literal.front() == '"') return BSTR(FromUtf8(literal.substr(1, literal.size() - 2)));
    if (literal == "true" || literal == "false") return literal == "true";
    std::int32_t value = 0;
    if (EnumerationValue(literal, value)) return value;
    double number = 0;
    std::from_chars(literal.data(), literal.data() + literal.size(), number);
    return number;
}

}  // namespace

std::string_view GroupTitle(MemberGroup group) {
    switch (group) {
    case MemberGroup::Data: return "Data";
    case MemberGroup::Pie: return "Pie";
    case MemberGroup::Bars: return "Bars";
    case MemberGroup::Axes: return "Axes";
    case MemberGroup::LineGraph: return "Line graph";
    case MemberGroup::Texts: return "Texts and fonts";
    case MemberGroup::Legend: return "Legend";
    case MemberGroup::ImageMap: return "Image map";
    case MemberGroup::Output: return "Output";
    case MemberGroup::Web: return "Web";
    }
    return "Other";
}

std::span<const MemberHelp> DrawMemberHelp() { return kHelp; }

const MemberHelp* HelpOf(std::string_view name) {
    const auto found = std::ranges::find(kHelp, name, &MemberHelp::Name);
    return found == kHelp.end() ? nullptr : &*found;
}

Variant DefaultValue(const MemberHelp& help) {
    if (help.Default.empty()) return {};
    const auto get = std::ranges::find_if(Draw2FunctionTable(), [&](const FuncDesc& f) {
        return f.Name == help.Name && f.Kind == InvokeKind::PropertyGet;
    });
    const Variant literal = Literal(help.Default);
    Variant value;
    return get != Draw2FunctionTable().end() && ChangeType(literal, get->Result.vt, value) == S_OK ? value : literal;
}

}  // namespace pv
