// The members of IDraw2 as this host lays them out: one entry per name of the
// member table, with what its accessors allow.
#pragma once

#include <span>
#include <string>

#include "platform/com/dispatch.h"

namespace pv::node {

struct MemberEntry {
    std::string Name;  // kept for the class's property descriptors
    DISPID Id = 0;
    bool Readable = false;  // a get without arguments
    bool Writable = false;  // a put
    bool Called = false;    // a method, or a get with arguments
};

std::span<const MemberEntry> Members();

}  // namespace pv::node
