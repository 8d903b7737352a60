// Python values and VARIANTs, mapped as a script host maps them: bool <-> BOOL,
// int <-> I4 (I8 when larger), float <-> R8 (R4 read back as float), str <-> BSTR
// (UTF-16 with lone surrogates kept), bytes <-> byte array, None <-> EMPTY.
#pragma once

#include <pybind11/pybind11.h>

#include "platform/com/variant.h"

namespace pv::python {

namespace py = pybind11;

// Raises plotvane.ArgumentError for a value of no interface type.
Variant ToVariant(py::handle value);
py::object FromVariant(const Variant& value);

BSTR ToBstr(py::handle text);
py::str FromBstr(const BSTR& text);

// The exception classes of the module; SetError sets one of them as the
// interpreter's error, with its `hresult` (unsigned) and `source` set, and Raise
// throws it as py::error_already_set.
struct ErrorTypes {
    py::handle Error;          // member failures (E_UNEXPECTED with a message)
    py::handle MemberError;    // also an AttributeError: unknown or unusable name
    py::handle ArgumentError;  // also a TypeError: wrong argument count, type or range
};
ErrorTypes& Errors();
void SetError(py::handle type, const std::string& message, HRESULT hr, const BSTR& source = {});
[[noreturn]] void Raise(py::handle type, const std::string& message, HRESULT hr,
                        const BSTR& source = {});

}  // namespace pv::python
