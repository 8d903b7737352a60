// The arguments of a bulk call (addData, addPoints, addGroupedData): each is a
// column, an Array or a typed array read in place, or one value for every row.
#pragma once

#include <napi.h>

#include <string>

#include "automation/hostcalls.h"

namespace pv::node {

class JsColumn final : public Column {
public:
    // Throws CallFailure (Argument) naming `call` and `argument` when `source` is
    // no column. Lives within the call that made it (it holds the value's handle).
    JsColumn(const std::string& call, std::string argument, Napi::Value source, bool single = false);

    std::size_t Size() const override { return size_; }
    Variant Item(std::size_t i) const override;

private:
    void Locate() const;
    Variant TypedItem(std::size_t i) const;

    Napi::Value source_;
    bool typed_ = false;
    mutable const std::uint8_t* data_ = nullptr;  // a typed array's first item, found by Locate
    napi_typedarray_type type_ = napi_float64_array;
    std::size_t size_ = 1;
};

}  // namespace pv::node
