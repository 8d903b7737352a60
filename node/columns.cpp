/*
 * JsColumn turns a JavaScript value into one column of VARIANTs for a bulk call. The constructor
 * records the column's length: an Array's length, a typed array's element count, or 1 for a single
 * value that stands for every row. Item(i) converts row i on demand: an Array element through
 * ToVariant, a typed array item loaded straight from its buffer, or the single value every time.
 * For a typed array the buffer pointer is found only when row 0 is read, so each pass over the
 * column has to start at row 0.
 */
#include "node/columns.h"

#include <cstring>
#include <limits>

#include "node/values.h"

namespace pv::node {
namespace {

// Copying through memcpy means the read does not rely on `at` being aligned for T.
template <class T>
T Load(const std::uint8_t* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The default of 8 bytes covers float64 and both bigint kinds.
std::size_t ItemBytes(napi_typedarray_type type) {
    switch (type) {
    case napi_int8_array:
    case napi_uint8_array:
    case napi_uint8_clamped_array: return 1;
    case napi_int16_array:
    case napi_uint16_array: return 2;
    case napi_int32_array:
    case napi_uint32_array:
    case napi_float32_array: return 4;
    default: return 8;
    }
}

}  // namespace

JsColumn::JsColumn(const std::string& call, std::string argument, Napi::Value source, bool single)
    : Column(std::move(argument), single), source_(source) {
    // A single column keeps size_ at 1 and never looks at the value's shape.
    if (single) return;
    if (source.IsTypedArray()) {
        typed_ = true;
        type_ = source.As<Napi::TypedArray>().TypedArrayType();
        size_ = source.As<Napi::TypedArray>().ElementLength();
    } else if (source.IsArray()) {
        size_ = source.As<Napi::Array>().Length();
    } else {
        throw CallFailure(FailureKind::Argument,
                          call + ": " + Argument() + ": expected an array or a typed array, not " + TypeName(source),
                          DISP_E_TYPEMISMATCH);
    }
}

// Found again when the column's reading starts: a script's getter in a column
// read before this one may have transferred the array's buffer away.
void JsColumn::Locate() const {
    const auto typed = source_.As<Napi::TypedArray>();
    // The length taken in the constructor must still hold, or the reads below would run past what
    // the view now covers.
    if (typed.ElementLength() != size_)
        throw CallFailure(FailureKind::Argument, "the array changed while it was read", DISP_E_BADPARAMCOUNT);
    // data_ is mutable so that the const Item can set it here.
    data_ = static_cast<const std::uint8_t*>(typed.ArrayBuffer().Data()) + typed.ByteOffset();
}

Variant JsColumn::TypedItem(std::size_t i) const {
    // For example, item 3 of an Int16Array starts at data_ + 6.
    const std::uint8_t* at = data_ + i * ItemBytes(type_);
    switch (type_) {
    case napi_int8_array: return Variant(std::int64_t(Load<std::int8_t>(at)));
    case napi_uint8_array:
    case napi_uint8_clamped_array: return Variant(std::int64_t(Load<std::uint8_t>(at)));
    case napi_int16_array: return Variant(std::int64_t(Load<std::int16_t>(at)));
    case napi_uint16_array: return Variant(std::int64_t(Load<std::uint16_t>(at)));
    case napi_int32_array: return Variant(std::int64_t(Load<std::int32_t>(at)));
    case napi_uint32_array: return Variant(std::int64_t(Load<std::uint32_t>(at)));
    // float32 travels as R4, which a single call cannot pass but a column may.
    case napi_float32_array: return Variant(Load<float>(at));
    case napi_float64_array: return Variant(Load<double>(at));
    case napi_bigint64_array: return Variant(Load<std::int64_t>(at));
    default: {
        // The remaining kind is the unsigned bigint: a value above 9223372036854775807 has no I8
        // form and fails with an overflow.
        const auto v = Load<std::uint64_t>(at);
        if (v > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            throw CallFailure(FailureKind::Argument, "Overflow: bigint too large", DISP_E_OVERFLOW);
        return Variant(std::int64_t(v));
    }
    }
}

Variant JsColumn::Item(std::size_t i) const {
    if (Single()) return ToVariant(source_);
    if (typed_) {
        // Locate runs only for row 0, so a typed column read from any other row first has no
        // buffer pointer.
        if (i == 0) Locate();
        return TypedItem(i);
    }
    // Each element is fetched again on every read, so a getter on the array runs once per read.
    return ToVariant(source_.As<Napi::Array>().Get(std::uint32_t(i)));
}

}  // namespace pv::node
