// The type library of IDraw as IDL text, written from the one member table. The
// Windows build compiles it with widl and embeds the result as the library's
// type-library resource 1; registration hands that to the system.
#pragma once

#include <string>

namespace pv {

// Library, enumerations, the dual interface IDraw in function-table order and the
// coclass Draw, with this build's names and GUIDs.
std::string DrawTypeLibraryIdl();

}  // namespace pv
