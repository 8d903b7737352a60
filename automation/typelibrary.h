// The type library of IDraw and IDraw2 as IDL text, written from the member
// tables. The Windows build compiles it with widl and embeds the result as the
// library's type-library resource 1; registration hands that to the system. The Linux
// build's write_idl writes it for both Windows builds.
#pragma once

#include <string>

#include "automation/draw.h"

namespace pv {

// Library, enumerations, the dual interfaces IDraw and IDraw2 : IDraw (each with
// its own accessors in function-table order) and the coclass Draw, whose default
// is IDraw2, with the names and GUIDs of `deliverable` (either build's, on any machine).
std::string DrawTypeLibraryIdl(const Deliverable& deliverable);

}  // namespace pv
