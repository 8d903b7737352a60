#include "node/members.h"

#include <vector>

#include "automation/draw.h"

namespace pv::node {
namespace {

// The accessors of one member stand together in the table (a get before its put).
std::vector<MemberEntry> Grouped(std::span<const FuncDesc> table) {
    std::vector<MemberEntry> members;
    for (const FuncDesc& f : table) {
        if (members.empty() || members.back().Name != f.Name)
            members.push_back({std::string(f.Name), f.MemberId});
        MemberEntry& m = members.back();
        if (f.Kind == InvokeKind::PropertyPut) m.Writable = true;
        else if (f.Kind == InvokeKind::PropertyGet && f.Params.empty()) m.Readable = true;
        else m.Called = true;
    }
    return members;
}

}  // namespace

std::span<const MemberEntry> Members() {
    static const std::vector<MemberEntry> members = Grouped(Draw2FunctionTable());
    return members;
}

}  // namespace pv::node
