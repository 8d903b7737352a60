// Readable VARIANTs in test failure messages.
#pragma once

#include <ostream>

#include "platform/com/variant.h"
#include "platform/text/utf.h"

namespace pv {

// Google Test finds this PrintTo by argument-dependent lookup in pv, so a failed comparison shows
// the type code and then the value. Unlisted types print as Integer().
inline void PrintTo(const Variant& v, std::ostream* os) {
    *os << "vt " << v.vt() << ": ";
    switch (v.vt()) {
    case VT_EMPTY: *os << "(empty)"; break;
    case VT_R4:
    case VT_R8: *os << v.Real(); break;
    case VT_BSTR: *os << '"' << ToUtf8(v.Text()) << '"'; break;
    case VT_ARRAY | VT_UI1: *os << v.Array().Bytes.size() << " bytes from " << v.Array().LowerBound; break;
    default: *os << v.Integer();
    }
}

}  // namespace pv
