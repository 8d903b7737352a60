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

// What the member lines themselves say: the name, and for an output its kind and format.
struct MemberLine {
    std::string_view Name, Kind, Format;
};

consteval std::string_view FormatName(std::string_view format) { return format.substr(2); }  // ifPNG: PNG

#define PV_PROPERTY(Name, ...) MemberLine{#Name, {}, {}},
#define PV_READONLY(Name, ...) MemberLine{#Name, {}, {}},
#define PV_GETTER(Name, ...) MemberLine{#Name, {}, {}},
#define PV_METHOD(Name, ...) MemberLine{#Name, {}, {}},
#define PV_IMAGE(Name, Id, Kind, Format) MemberLine{#Name, #Kind, FormatName(#Format)},
#define PV_SAVE(Name, Id, Kind, Format) MemberLine{#Name, #Kind, FormatName(#Format)},
#define PV_SVG(Name, Id, Kind) MemberLine{#Name, #Kind, "SVG"},
#define PV_SAVE_SVG(Name, Id, Kind) MemberLine{#Name, #Kind, "SVG"},
#define PV_HELP(...)
#define PV_HELP_DEFAULT(...)
#define PV_HELP_RANGE(...)

constexpr MemberLine kMembers[] = {
#include "automation/members.def"
#include "automation/members2.def"
};

#undef PV_PROPERTY
#undef PV_READONLY
#undef PV_GETTER
#undef PV_METHOD
#undef PV_IMAGE
#undef PV_SAVE
#undef PV_SVG
#undef PV_SAVE_SVG
#undef PV_HELP
#undef PV_HELP_DEFAULT
#undef PV_HELP_RANGE
#define PV_PROPERTY(...)
#define PV_READONLY(...)
#define PV_GETTER(...)
#define PV_METHOD(...)
#define PV_IMAGE(...)
#define PV_SAVE(...)
#define PV_SVG(...)
#define PV_SAVE_SVG(...)
#define PV_HELP(Name, Group, Text) MemberHelp{#Name, MemberGroup::Group, Text, {}, false, 0, 0, {}, {}},
#define PV_HELP_DEFAULT(Name, Group, Default, Text) \
    MemberHelp{#Name, MemberGroup::Group, Text, #Default, false, 0, 0, {}, {}},
#define PV_HELP_RANGE(Name, Group, Default, Minimum, Maximum, Text) \
    MemberHelp{#Name, MemberGroup::Group, Text, #Default, true, Minimum, Maximum, {}, {}},

constexpr MemberHelp kHelpLines[] = {
#include "automation/members.def"
#include "automation/members2.def"
};

// A help text fit for every place it goes: a sentence or two of printable ASCII
// without the characters IDL and JSON would have to escape.
consteval bool Printable(std::string_view text) {
    if (text.empty() || text.back() != '.') return false;
    return std::ranges::all_of(text, [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
}

consteval bool EveryMemberHasItsHelpLine() {
    if (std::size(kMembers) != std::size(kHelpLines)) return false;
    for (std::size_t i = 0; i < std::size(kMembers); ++i) {
        const MemberHelp& help = kHelpLines[i];
        if (help.Name != kMembers[i].Name || !Printable(help.Text)) return false;
        if (help.Ranged && !(help.Minimum < help.Maximum)) return false;
    }
    return true;
}

static_assert(EveryMemberHasItsHelpLine(),
              "each member of members.def and members2.def is followed by its own help line, "
              "one or two sentences of printable ASCII without double quotes or backslashes");

constexpr auto kHelp = [] {
    std::array<MemberHelp, std::size(kHelpLines)> all{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = kHelpLines[i];
        all[i].Kind = kMembers[i].Kind;
        all[i].Format = kMembers[i].Format;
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
