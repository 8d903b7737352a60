// BSTR and VARIANT are the system's: what a typed accessor hands out is freed by
// the client's SysFreeString and VariantClear.
#include <cstring>

#include "platform/com/wire.h"

// System headers last: their macros (RGB, S_OK, ...) would clash with our own names.
#include <windows.h>
#include <oleauto.h>

namespace pv {
namespace {

VARIANT* System(WireVariant* v) { return reinterpret_cast<VARIANT*>(v); }

// Copies the bytes into a new one-dimensional VT_UI1 safe array with the same lower bound. If the
// data cannot be locked, the array is destroyed so nothing leaks.
HRESULT ByteArray(const SafeArray& bytes, VARIANT& out) {
    SAFEARRAYBOUND bound{ULONG(bytes.Bytes.size()), LONG(bytes.LowerBound)};
    SAFEARRAY* array = SafeArrayCreate(VT_UI1, 1, &bound);
    if (!array) return E_OUTOFMEMORY;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
        SafeArrayDestroy(array);
        return E_OUTOFMEMORY;
    }
    // Skipped for an empty array, whose data pointer need not be usable.
    if (!bytes.Bytes.empty()) std::memcpy(data, bytes.Bytes.data(), bytes.Bytes.size());
    SafeArrayUnaccessData(array);
    V_VT(&out) = VT_ARRAY | VT_UI1;
    V_ARRAY(&out) = array;
    return S_OK;
}

}  // namespace

BSTR FromWireText(const char16_t* text) {
    const auto* s = reinterpret_cast<const OLECHAR*>(text);
    // SysStringLen reads the stored length, so embedded zeros survive.
    return text ? BSTR(text, SysStringLen(const_cast<OLECHAR*>(s))) : BSTR();
}

HRESULT ToWireText(const BSTR& text, WireText* out) {
    *out = reinterpret_cast<WireText>(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), UINT(text.size())));
    return *out ? S_OK : E_OUTOFMEMORY;
}

void FreeWireText(WireText text) { SysFreeString(reinterpret_cast<::BSTR>(text)); }

void InitWireVariant(WireVariant* out) { VariantInit(System(out)); }

HRESULT ToWireVariant(const Variant& value, WireVariant* wire) {
    VARIANT& out = *System(wire);
    // Initialised first so that every early return leaves a VT_EMPTY VARIANT the caller can clear.
    VariantInit(&out);
    switch (value.vt()) {
    case VT_EMPTY: return S_OK;
    case VT_I2: V_I2(&out) = SHORT(value.Integer()); break;
    case VT_I4: V_I4(&out) = LONG(value.Integer()); break;
    case VT_I8: V_I8(&out) = LONGLONG(value.Integer()); break;
    case VT_UI1: V_UI1(&out) = BYTE(value.Integer()); break;
    case VT_UI2: V_UI2(&out) = USHORT(value.Integer()); break;
    case VT_UI4: V_UI4(&out) = ULONG(value.Integer()); break;
    case VT_R4: V_R4(&out) = FLOAT(value.Real()); break;
    case VT_R8: V_R8(&out) = value.Real(); break;
    // Any non-zero stored value becomes VARIANT_TRUE.
    case VT_BOOL: V_BOOL(&out) = value.Integer() ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_BSTR:
        // The new text is written straight into the BSTR slot; on failure vt is still VT_EMPTY.
        if (const HRESULT hr = ToWireText(value.Text(), reinterpret_cast<WireText*>(&V_BSTR(&out))); FAILED(hr))
            return hr;
        break;
    // ByteArray sets vt itself, so this case returns before the shared assignment below.
    case VT_ARRAY | VT_UI1: return ByteArray(value.Array(), out);
    default: return DISP_E_TYPEMISMATCH;
    }
    // Set last, after the payload is in place, so a failed case never claims a type it lacks.
    V_VT(&out) = value.vt();
    return S_OK;
}

}  // namespace pv
