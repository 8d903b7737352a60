// Values as a compiled client passes them through a typed function table: text
// as a length-prefixed UTF-16 pointer (the system's BSTR), a VARIANT result as the
// system's VARIANT. Each system gives its own layout (wire_win.cpp, wire_posix.cpp).
#pragma once

#include "platform/com/variant.h"

namespace pv {

// The system's VARIANT, seen only through a pointer.
struct WireVariant;
// The system's BSTR: UTF-16 code units with their length stored in front.
using WireText = char16_t*;

// A null BSTR is the empty text, as the automation runtime treats it.
BSTR FromWireText(const char16_t* text);
// A new BSTR for the caller, who frees it (E_OUTOFMEMORY when none can be made).
HRESULT ToWireText(const BSTR& text, WireText* out);
void FreeWireText(WireText text);

// Sets *out, uninitialised before, to an empty VARIANT.
void InitWireVariant(WireVariant* out);
// Sets *out, uninitialised before, to a copy of `value`; the caller clears it.
HRESULT ToWireVariant(const Variant& value, WireVariant* out);

// VARIANTs owned by a client of a typed table on Linux (tests, benchmarks); a
// Windows client has the system's own.
WireVariant* NewWireVariant();
void DeleteWireVariant(WireVariant* value);
// The value of a VARIANT this system's server made (byte arrays and the scalars above).
Variant FromWireVariant(const WireVariant& value);

}  // namespace pv
