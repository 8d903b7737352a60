// The arguments of a bulk call (add_data, add_points, add_grouped_data): each is
// a column, a sequence or a one-dimensional buffer read in place (a numpy array,
// array.array, memoryview), or a single value that stands for every row.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>

#include "automation/hostcalls.h"
#include "python/variants.h"

namespace pv::python {

class PyColumn final : public Column {
public:
    // `call` and `argument` name the column in errors ("add_points: ys[3]: ...").
    PyColumn(std::string call, std::string argument, py::handle source, bool single = false);

    std::size_t Size() const override { return size_; }
    // Raises CallFailure (Argument) for an item of no automation type.
    Variant Item(std::size_t i) const override;

private:
    Variant Value(std::size_t i) const;
    Variant BufferItem(std::size_t i) const;
    [[noreturn]] void Fail(const std::string& what) const;

    std::string call_;
    py::object source_;
    std::size_t size_ = 1;
    struct Release {
        void operator()(Py_buffer* view) const;
    };
    // Held where it was filled: a buffer's shape and strides may point into it.
    std::unique_ptr<Py_buffer, Release> buffer_;
    char format_ = 0;  // struct code of a buffer's items
};

}  // namespace pv::python
