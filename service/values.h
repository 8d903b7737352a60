// JSON values as the automation types, mapped as a script host maps its own:
// true/false to BOOL, an integer to I4 (I8 when larger), any other number to R8,
// a string to BSTR, null to EMPTY. Lists and objects have no automation type.
#pragma once

#include <simdjson.h>

#include <vector>

#include "automation/hostcalls.h"

namespace pv::service {

// Throws CallFailure (Argument) for a value of no automation type.
Variant ToVariant(simdjson::dom::element value);

// A value as a bulk call's argument: a list is a column, anything else one
// value for every row.
class JsonColumn final : public Column {
public:
    JsonColumn(std::string argument, simdjson::dom::element value);

    std::size_t Size() const override { return Single() ? 1 : items_.size(); }
    Variant Item(std::size_t i) const override;

private:
    simdjson::dom::element value_;
    std::vector<simdjson::dom::element> items_;  // a list's items: the list itself is walked, not indexed
};

}  // namespace pv::service
