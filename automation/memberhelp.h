// The one description of every member of IDraw and IDraw2: what it does, what it
// is for, its default and the range its put keeps. Written beside each member in
// members.def and members2.def; the Python stubs, the TypeScript declarations, the
// service's JSON Schema, the type libraries and the reference page are made from it.
#pragma once

#include <span>
#include <string_view>

#include "platform/com/variant.h"

namespace pv {

// What a member is for; the reference groups members by it.
enum class MemberGroup { Data, Pie, Bars, Axes, LineGraph, Texts, Legend, ImageMap, Output, Web };

// The heading of a group: "Line graph", "Texts and fonts"...
std::string_view GroupTitle(MemberGroup group);

struct MemberHelp {
    std::string_view Name;
    MemberGroup Group = MemberGroup::Data;
    std::string_view Text;     // one or two sentences, ASCII, without double quotes or backslashes
    std::string_view Default;  // a literal (400, true, "FFFFFF", gsDot); empty: the member has none
    bool Ranged = false;       // a put keeps Minimum to Maximum as given and changes other values
    double Minimum = 0, Maximum = 0;
    std::string_view Kind;    // of a member that draws one chart kind: Pie, Bar, Line, StackedBar
    std::string_view Format;  // and its format: PNG, GIF, JPG, BMP or SVG
};

// One entry per member of IDraw2 (IDraw's first), in function-table order.
std::span<const MemberHelp> DrawMemberHelp();

// The help of the member of that name (as the table spells it), or null.
const MemberHelp* HelpOf(std::string_view name);

// The default as a get on a new object returns it (the get's type); EMPTY when
// the member has none.
Variant DefaultValue(const MemberHelp& help);

}  // namespace pv
