// VARIANT: the self-describing value that crosses a dispatch interface. Only the
// types this system's interfaces use are modelled; the value owns its text and its
// byte array, so copies are deep and nothing needs freeing by hand.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/hresult.h"

namespace pv {

using VARTYPE = std::uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_UI2 = 18;
inline constexpr VARTYPE VT_UI4 = 19;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_VOID = 24;
inline constexpr VARTYPE VT_ARRAY = 0x2000;

// Automation text: UTF-16, any content (embedded zeros and lone surrogates included).
using BSTR = std::u16string;

// VARIANT_BOOL: true is -1, false 0.
using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// A one-dimensional safe array of bytes (VT_ARRAY | VT_UI1).
struct SafeArray {
    std::int32_t LowerBound = 1;
    std::vector<std::uint8_t> Bytes;

    std::int32_t UpperBound() const { return LowerBound + std::int32_t(Bytes.size()) - 1; }
    friend bool operator==(const SafeArray&, const SafeArray&) = default;
};

class Variant {
public:
    Variant() = default;  // VT_EMPTY
    Variant(bool v) : vt_(VT_BOOL), value_(std::int64_t(v ? VARIANT_TRUE : VARIANT_FALSE)) {}
    Variant(std::int16_t v) : vt_(VT_I2), value_(std::int64_t(v)) {}
    Variant(std::int32_t v) : vt_(VT_I4), value_(std::int64_t(v)) {}
    Variant(std::int64_t v) : vt_(VT_I8), value_(v) {}
    Variant(std::uint8_t v) : vt_(VT_UI1), value_(std::int64_t(v)) {}
    Variant(std::uint16_t v) : vt_(VT_UI2), value_(std::int64_t(v)) {}
    Variant(std::uint32_t v) : vt_(VT_UI4), value_(std::int64_t(v)) {}
    Variant(float v) : vt_(VT_R4), value_(double(v)) {}
    Variant(double v) : vt_(VT_R8), value_(v) {}
    Variant(BSTR v) : vt_(VT_BSTR), value_(std::move(v)) {}
    Variant(const char16_t* v) : Variant(BSTR(v)) {}
    Variant(const char*) = delete;  // would otherwise become VT_BOOL
    Variant(SafeArray v) : vt_(VT_ARRAY | VT_UI1), value_(std::move(v)) {}

    VARTYPE vt() const { return vt_; }
    bool IsEmpty() const { return vt_ == VT_EMPTY; }

    // The value of an integer or VT_BOOL variant (VT_BOOL: -1 or 0).
    std::int64_t Integer() const { return std::get<std::int64_t>(value_); }
    // The value of a VT_R4 or VT_R8 variant (VT_R4 exactly as its float).
    double Real() const { return std::get<double>(value_); }
    const BSTR& Text() const { return std::get<BSTR>(value_); }
    const SafeArray& Array() const { return std::get<SafeArray>(value_); }

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    VARTYPE vt_ = VT_EMPTY;
    std::variant<std::monostate, std::int64_t, double, BSTR, SafeArray> value_;
};

// Coerces a value to another type as the automation runtime does:
// numbers between each other with a range check (DISP_E_OVERFLOW), reals to
// integers rounded half to even, VT_BOOL as -1/0 and any non-zero number as true,
// text to numbers by parsing (blanks around, C number notation) and numbers to
// text, "True"/"False" both ways, VT_EMPTY as 0, "" or false. Everything else,
// byte arrays to scalars and back included, is DISP_E_TYPEMISMATCH. `to` VT_VARIANT
// takes the value as it is.
HRESULT ChangeType(const Variant& from, VARTYPE to, Variant& out);

}  // namespace pv
