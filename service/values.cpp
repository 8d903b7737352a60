/*
 * Converts parsed JSON values into Variants for automation calls. It also wraps a JSON value as a
 * Column whose rows are a list's items or one value repeated.
 */
#include "service/values.h"

#include <limits>

#include "platform/text/utf.h"

namespace pv::service {
namespace {

// An integer within int32 becomes I4 and a larger one becomes I8: 2147483647 gives I4 and
// 2147483648 gives I8.
Variant Integer(std::int64_t v) {
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return Variant(std::int32_t(v));
    return Variant(v);
}

[[noreturn]] void NoType(std::string_view what) {
    throw CallFailure(FailureKind::Argument, "Type mismatch: a JSON " + std::string(what) + " has no automation type",
                      DISP_E_TYPEMISMATCH);
}

}  // namespace

Variant ToVariant(simdjson::dom::element value) {
    using simdjson::dom::element_type;
    switch (value.type()) {
    case element_type::NULL_VALUE: return Variant();
    case element_type::BOOL: return Variant(value.get_bool().value_unsafe());
    case element_type::INT64: return Integer(value.get_int64().value_unsafe());
    case element_type::UINT64:  // only integers above the largest int64 are read as these
        throw CallFailure(FailureKind::Argument, "Overflow: integer too large", DISP_E_OVERFLOW);
    case element_type::DOUBLE: return Variant(value.get_double().value_unsafe());
    case element_type::STRING: return Variant(FromUtf8(value.get_string().value_unsafe()));
    case element_type::ARRAY: NoType("list");
    default: NoType("object");
    }
}

JsonColumn::JsonColumn(std::string argument, simdjson::dom::element value)
    : Column(std::move(argument), !value.is_array()), value_(value) {
    if (Single()) return;
    const simdjson::dom::array list = value.get_array().value_unsafe();
    for (simdjson::dom::element item : list) items_.push_back(item);
}

// A single value ignores i. Each item is converted only when asked for, so a bad item in a list
// fails only when its row is read.
Variant JsonColumn::Item(std::size_t i) const { return ToVariant(Single() ? value_ : items_[i]); }

}  // namespace pv::service
