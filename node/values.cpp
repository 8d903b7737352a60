/*
 * Converts values between JavaScript and automation in both directions and turns a failed call
 * into the error JavaScript sees. ToVariant first switches on the N-API type (undefined, boolean,
 * number, bigint, string). Any other value is tried as a Date, then as a Uint8Array, and anything
 * left throws a CallFailure of kind Argument. FromVariant switches on the VARIANT type, and every
 * type it does not list is read as an integer. ErrorOf builds the error object and Throw raises
 * it, so a failure found in C++ reaches script as an ordinary exception.
 */
#include "node/values.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/text/utf.h"

namespace pv::node {
namespace {

// Automation dates count days from 30 December 1899 in local time; before it the
// time of day still counts forwards from the day's start (-1.25 is 29 December, 6:00).
double AutomationDate(const Napi::Date& date) {
    const auto object = date.As<Napi::Object>();
    const double offsetMinutes =
        object.Get("getTimezoneOffset").As<Napi::Function>().Call(object, {}).As<Napi::Number>().DoubleValue();
    // ValueOf is UTC milliseconds since 1970. Subtracting the offset (in minutes, times 60000)
    // shifts the value to local time, dividing by 86400000 gives days, and 25569 is the day count
    // of 1 January 1970 on the automation scale.
    const double days = (date.ValueOf() - offsetMinutes * 60000.0) / 86400000.0 + 25569.0;
    if (days >= 0) return days;
    // For 29 December 1899 at 6:00 local time, days is -0.75. whole is -1 and the fraction (-0.75
    // - -1) is 0.25, so -1 - 0.25 gives -1.25.
    const double whole = std::floor(days);
    return whole - (days - whole);
}

Variant NumberVariant(double v) {
    // Only whole values inside the int32 range become I4. 3.0 gives I4 3, while 2.5, 3e9, NaN and
    // Infinity stay R8, because NaN fails the equality and Infinity fails the range.
    if (std::trunc(v) == v && v >= std::numeric_limits<std::int32_t>::min() &&
        v <= std::numeric_limits<std::int32_t>::max())
        return Variant(std::int32_t(v));
    return Variant(v);
}

Variant BigIntVariant(const Napi::BigInt& value) {
    bool lossless = false;
    // Int64Value clears lossless for any bigint outside the int64 range, for example 2n ** 63n,
    // and that case throws instead of truncating.
    const std::int64_t v = value.Int64Value(&lossless);
    if (!lossless) throw CallFailure(FailureKind::Argument, "Overflow: bigint too large", DISP_E_OVERFLOW);
    return Variant(v);
}

Variant BytesVariant(const Napi::Uint8Array& bytes) {
    // Data points at the array's first element (the view's byte offset already applied), and
    // ElementLength bounds the copy range.
    const std::uint8_t* data = bytes.Data();
    return Variant(SafeArray{1, {data, data + bytes.ElementLength()}});
}

bool IsBytes(const Napi::Value& value) {
    // A Node Buffer is a Uint8Array and passes. Int8Array, Uint8ClampedArray and the wider typed
    // arrays do not, and ToVariant then reports them as a type mismatch.
    return value.IsTypedArray() && value.As<Napi::TypedArray>().TypedArrayType() == napi_uint8_array;
}

}  // namespace

std::string TypeName(const Napi::Value& value) {
    switch (value.Type()) {
    case napi_undefined: return "undefined";
    case napi_null: return "null";
    case napi_boolean: return "boolean";
    case napi_number: return "number";
    case napi_string: return "string";
    case napi_symbol: return "symbol";
    case napi_bigint: return "bigint";
    case napi_function: return "function";
    default: break;
    }
    // napi_object covers arrays, typed arrays, dates and plain objects alike, so the checks below
    // tell them apart.
    if (value.IsArray()) return "array";
    if (value.IsTypedArray()) return "typed array";
    return "object";
}

Variant ToVariant(const Napi::Value& value) {
    switch (value.Type()) {
    case napi_undefined: return Variant();
    case napi_boolean: return Variant(value.As<Napi::Boolean>().Value());
    case napi_number: return NumberVariant(value.As<Napi::Number>().DoubleValue());
    case napi_bigint: return BigIntVariant(value.As<Napi::BigInt>());
    case napi_string: return Variant(BSTR(value.As<Napi::String>().Utf16Value()));
    default: break;
    }
    // null has its own N-API type and so reaches this point. It is neither a Date nor bytes, so it
    // throws "Type mismatch: null has no automation type", and so do symbols, functions and plain
    // objects.
    if (value.IsDate()) return Variant(AutomationDate(value.As<Napi::Date>()));
    if (IsBytes(value)) return BytesVariant(value.As<Napi::Uint8Array>());
    throw CallFailure(FailureKind::Argument, "Type mismatch: " + TypeName(value) + " has no automation type",
                      DISP_E_TYPEMISMATCH);
}

Napi::Value FromVariant(Napi::Env env, const Variant& value) {
    switch (value.vt()) {
    case VT_EMPTY: return env.Undefined();
    // Any non-zero BOOL, not only -1, reads as true.
    case VT_BOOL: return Napi::Boolean::New(env, value.Integer() != 0);
    case VT_R4:
    case VT_R8: return Napi::Number::New(env, value.Real());
    case VT_BSTR: return Napi::String::New(env, value.Text());
    case VT_ARRAY | VT_UI1: {
        const auto& bytes = value.Array().Bytes;
        // Buffer::Copy gives JavaScript its own bytes, so the returned Buffer does not share
        // storage with the Variant.
        return Napi::Buffer<std::uint8_t>::Copy(env, bytes.data(), bytes.size());
    }
    case VT_I8: {
        constexpr std::int64_t exact = std::int64_t(1) << 53;
        // Values up to 2^53 in magnitude stay numbers. 2^53 + 1, for example, returns a BigInt so
        // that no digit is rounded away.
        if (value.Integer() > exact || value.Integer() < -exact) return Napi::BigInt::New(env, value.Integer());
        return Napi::Number::New(env, double(value.Integer()));
    }
    // Every other type (the smaller integers included) arrives as Integer() converted to a double.
    default: return Napi::Number::New(env, double(value.Integer()));
    }
}

Napi::Error ErrorOf(Napi::Env env, const CallFailure& failure, std::string_view member) {
    // Only FailureKind::Member gives a plain Error; every other kind gives a TypeError.
    Napi::Error error = failure.Kind == FailureKind::Member ? Napi::Error::New(env, failure.what())
                                                            : Napi::TypeError::New(env, failure.what());
    error.Set("member", Napi::String::New(env, std::string(member)));
    // The cast through uint32 shows a negative HRESULT as its unsigned 32-bit value.
    error.Set("status", Napi::Number::New(env, double(std::uint32_t(failure.Status))));
    if (!failure.Source.empty()) error.Set("source", Napi::String::New(env, failure.Source));
    return error;
}

void Throw(Napi::Env env, const CallFailure& failure, std::string_view member) {
    // The error is thrown as a C++ exception, which node-addon-api turns into a pending JavaScript
    // exception when the callback returns.
    throw ErrorOf(env, failure, member);
}

}  // namespace pv::node
