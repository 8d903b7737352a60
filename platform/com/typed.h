// The C++ types of interface arguments and results, and how each travels as a
// VARIANT. Accessors generated from an interface table use these to read their
// (already coerced) arguments and to wrap their results.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/com/dispatch.h"

namespace pv {

// OLE_COLOR: a 32-bit colour whose high byte may mark a system colour.
enum class OLE_COLOR : std::uint32_t {};

template <class T>
struct VarTraits;

template <>
struct VarTraits<BSTR> {
    static constexpr TypeDesc Type{VT_BSTR, "BSTR"};
    static BSTR From(const Variant& v) { return v.Text(); }
    static Variant To(BSTR v) { return Variant(std::move(v)); }
};

template <>
struct VarTraits<bool> {
    static constexpr TypeDesc Type{VT_BOOL, "BOOL"};
    static bool From(const Variant& v) { return v.Integer() != 0; }
    static Variant To(bool v) { return Variant(v); }
};

template <>
struct VarTraits<Variant> {
    static constexpr TypeDesc Type{VT_VARIANT, "VARIANT"};
    static Variant From(const Variant& v) { return v; }
    static Variant To(Variant v) { return v; }
};

// Numbers and enumerations: from the coerced integer or real, to the VARIANT of the type.
template <class T>
struct NumberConversion {
    static T From(const Variant& v) {
        if constexpr (std::is_floating_point_v<T>) return T(v.Real());
        else return T(v.Integer());
    }
    static Variant To(T v) {
        if constexpr (std::is_enum_v<T>) return Variant(std::underlying_type_t<T>(v));
        else return Variant(v);
    }
};

#define PV_VARTYPE_OF(CppType, VT, NameText)                        \
    template <>                                                     \
    struct VarTraits<CppType> : NumberConversion<CppType> {         \
        static constexpr TypeDesc Type{VT, NameText};               \
    }

PV_VARTYPE_OF(std::int32_t, VT_I4, "I4");
PV_VARTYPE_OF(std::int64_t, VT_I8, "I8");
PV_VARTYPE_OF(std::uint16_t, VT_UI2, "UI2");
PV_VARTYPE_OF(float, VT_R4, "R4");
PV_VARTYPE_OF(double, VT_R8, "R8");
PV_VARTYPE_OF(OLE_COLOR, VT_UI4, "OLE_COLOR");

}  // namespace pv
