/*
 * Converts between Python objects and automation values, and holds the module's exception types.
 * ToVariant maps None, bool, integers, float, str, bytes and bytearray, and raises ArgumentError
 * for anything else. FromVariant maps back by variant type. Text crosses as UTF-16 little-endian
 * with surrogatepass in both directions, so lone surrogates survive the round trip. SetError sets
 * an exception instance that carries hresult and source, and Raise also throws error_already_set.
 */
#include "python/variants.h"

#include <cstring>
#include <limits>

namespace pv::python {

ErrorTypes& Errors() {
    // The function-local static gives one set of types per process, which stays empty until module
    // initialisation fills it.
    static ErrorTypes types;
    return types;
}

void SetError(py::handle type, const std::string& message, HRESULT hr, const BSTR& source) {
    // The instance is built from the message first, so hresult and source can be attached before
    // it is set as the current error.
    py::object error = py::reinterpret_borrow<py::object>(type)(message);
    error.attr("hresult") = std::uint32_t(hr);
    error.attr("source") = FromBstr(source);
    PyErr_SetObject(type.ptr(), error.ptr());
}

void Raise(py::handle type, const std::string& message, HRESULT hr, const BSTR& source) {
    SetError(type, message, hr, source);
    throw py::error_already_set();
}

BSTR ToBstr(py::handle text) {
    // surrogatepass keeps lone surrogates, which UTF-16 text may hold.
    py::object bytes = py::reinterpret_steal<py::object>(
        PyUnicode_AsEncodedString(text.ptr(), "utf-16-le", "surrogatepass"));
    if (!bytes) throw py::error_already_set();
    char* data = nullptr;
    Py_ssize_t size = 0;
    PyBytes_AsStringAndSize(bytes.ptr(), &data, &size);
    // UTF-16 gives two bytes per unit, so "abc" encodes to 6 bytes and 3 units.
    BSTR s(std::size_t(size) / 2, u'\0');
    std::memcpy(s.data(), data, std::size_t(size));
    return s;
}

py::str FromBstr(const BSTR& text) {
    int byteOrder = -1;  // little-endian, as ToBstr wrote it
    PyObject* s = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(text.data()),
                                        Py_ssize_t(text.size() * 2), "surrogatepass", &byteOrder);
    if (!s) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

Variant ToVariant(py::handle value) {
    if (value.is_none()) return Variant();
    // Bool is tested before index because True passes PyIndex_Check and would otherwise become the
    // integer 1.
    if (PyBool_Check(value.ptr())) return Variant(value.ptr() == Py_True);
    if (PyIndex_Check(value.ptr())) {  // int and whatever stands for one (operator.index)
        py::object whole = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
        if (!whole) throw py::error_already_set();
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
        // Integers beyond 64 bits raise DISP_E_OVERFLOW.
        if (overflow) Raise(Errors().ArgumentError, "Overflow: integer too large", DISP_E_OVERFLOW);
        // Values that fit in 32 bits become int32, so -5 is int32 and 2^31 becomes int64.
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            return Variant(std::int32_t(v));
        return Variant(std::int64_t(v));
    }
    if (PyFloat_Check(value.ptr())) return Variant(PyFloat_AsDouble(value.ptr()));
    if (PyUnicode_Check(value.ptr())) return Variant(ToBstr(value));
    if (PyBytes_Check(value.ptr())) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(value.ptr()));
        return Variant(SafeArray{1, {data, data + PyBytes_GET_SIZE(value.ptr())}});
    }
    if (PyByteArray_Check(value.ptr())) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(PyByteArray_AS_STRING(value.ptr()));
        return Variant(SafeArray{1, {data, data + PyByteArray_GET_SIZE(value.ptr())}});
    }
    Raise(Errors().ArgumentError,
          "Type mismatch: " + std::string(py::str(value.get_type().attr("__name__"))) +
              " has no automation type",
          DISP_E_TYPEMISMATCH);
}

py::object FromVariant(const Variant& value) {
    switch (value.vt()) {
    case VT_EMPTY: return py::none();
    // A bool variant is read through its integer value, so any nonzero value is True.
    case VT_BOOL: return py::bool_(value.Integer() != 0);
    case VT_R4:
    case VT_R8: return py::float_(value.Real());
    case VT_BSTR: return FromBstr(value.Text());
    case VT_ARRAY | VT_UI1: {
        const auto& bytes = value.Array().Bytes;
        return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Every other type, including the integer variants, becomes a Python int through Integer.
    default: return py::int_(value.Integer());
    }
}

}  // namespace pv::python
