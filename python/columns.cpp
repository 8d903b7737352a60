/*
 * PyColumn turns one Python argument of a bulk call into rows of Variants, read in one of three
 * ways chosen by the constructor. A single value stands for every row and keeps Size at 1. A
 * one-dimensional buffer of native-order numbers is read in place by its struct code. Any other
 * sequence that is not text is read item by item. Value dispatches in that order, and Item turns
 * an ArgumentError raised in Python into a CallFailure of kind Argument that carries the error's
 * message and hresult.
 */
#include "python/columns.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

namespace pv::python {
namespace {

// The struct code of a buffer's items when they are numbers in this machine's
// byte order, else 0 (the column is then read as a sequence, item by item).
char NumberFormat(const char* format) {
    // A null format means unsigned bytes under the buffer protocol.
    std::string_view f = format ? format : "B";
    const char native = std::endian::native == std::endian::little ? '<' : '>';
    // A prefix of '@', '=' or this machine's byte order is dropped, so "<d" on a little-endian
    // machine gives 'd', while ">d" stays two characters and gives 0.
    if (!f.empty() && (f.front() == '@' || f.front() == '=' || f.front() == native)) f.remove_prefix(1);
    // Counted or compound formats such as "2i" or "ii" are not single numbers.
    if (f.size() != 1) return 0;
    return std::string_view("bBhHiIlLqQnN?fd").find(f.front()) == std::string_view::npos ? 0 : f.front();
}

template <class T>
T Load(const char* at) {
    // memcpy reads the item whatever its alignment within the buffer.
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The item as the Variant its Python object would have made in a single call
// (float32 travels as R4, which a single call cannot pass but a column may).
Variant NumberAt(const char* at, char format) {
    switch (format) {
    case 'b': return Variant(std::int64_t(Load<signed char>(at)));
    case 'B': return Variant(std::int64_t(Load<unsigned char>(at)));
    case 'h': return Variant(std::int64_t(Load<short>(at)));
    case 'H': return Variant(std::int64_t(Load<unsigned short>(at)));
    case 'i': return Variant(std::int64_t(Load<int>(at)));
    case 'I': return Variant(std::int64_t(Load<unsigned>(at)));
    case 'l': return Variant(std::int64_t(Load<long>(at)));
    case 'q': return Variant(std::int64_t(Load<long long>(at)));
    case 'n': return Variant(std::int64_t(Load<Py_ssize_t>(at)));
    case '?': return Variant(Load<bool>(at));
    case 'f': return Variant(Load<float>(at));
    case 'd': return Variant(Load<double>(at));
    // NumberFormat returns only the listed codes, so only 'L', 'Q' and 'N' reach here.
    default: {  // 'L', 'Q', 'N': unsigned 64 bits
        const auto v = Load<unsigned long long>(at);
        // Values from 2^63 upwards have no int64, so they raise DISP_E_OVERFLOW instead of
        // wrapping to negative.
        if (v > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            Raise(Errors().ArgumentError, "Overflow: integer too large", DISP_E_OVERFLOW);
        return Variant(std::int64_t(v));
    }
    }
}

bool IsText(py::handle source) {
    return PyUnicode_Check(source.ptr()) || PyBytes_Check(source.ptr()) || PyByteArray_Check(source.ptr());
}

}  // namespace

PyColumn::PyColumn(std::string call, std::string argument, py::handle source, bool single)
    : Column(std::move(argument), single), call_(std::move(call)),
      source_(py::reinterpret_borrow<py::object>(source)) {
    if (single) return;
    // Bytes and bytearray expose buffers, but they are excluded here and rejected below as text.
    if (PyObject_CheckBuffer(source.ptr()) && !IsText(source)) {
        auto view = std::make_unique<Py_buffer>();
        if (PyObject_GetBuffer(source.ptr(), view.get(), PyBUF_STRIDES | PyBUF_FORMAT) != 0)
            throw py::error_already_set();
        // The view moves to the releasing deleter only once GetBuffer has filled it, so
        // PyBuffer_Release never runs on an empty view.
        buffer_.reset(view.release());
        format_ = NumberFormat(buffer_->format);
        if (format_ && buffer_->ndim != 1)
            Fail("a column must be one-dimensional, not of " + std::to_string(buffer_->ndim) + " dimensions");
        if (format_) {
            // Without a shape, the row count is len / itemsize, so 24 bytes of 'd' give 3 rows.
            size_ = std::size_t(buffer_->shape ? buffer_->shape[0] : buffer_->len / buffer_->itemsize);
            return;
        }
        // A buffer of non-numeric items is let go, and the object is read as a sequence instead.
        buffer_.reset();
    }
    if (IsText(source) || !PySequence_Check(source.ptr()))
        Fail("expected a sequence or a buffer of items, not " +
             std::string(py::str(source.get_type().attr("__name__"))));
    // PySequence_Size returns -1 with a Python error set when it fails.
    const Py_ssize_t n = PySequence_Size(source.ptr());
    if (n < 0) throw py::error_already_set();
    size_ = std::size_t(n);
}

void PyColumn::Release::operator()(Py_buffer* view) const {
    PyBuffer_Release(view);
    delete view;
}

void PyColumn::Fail(const std::string& what) const {
    Raise(Errors().ArgumentError, call_ + ": " + Argument() + ": " + what, DISP_E_TYPEMISMATCH);
}

Variant PyColumn::BufferItem(std::size_t i) const {
    // Without strides the items are contiguous; with stride 8, row 2 starts at byte 16, and a
    // negative stride walks backwards.
    const Py_ssize_t stride = buffer_->strides ? buffer_->strides[0] : buffer_->itemsize;
    return NumberAt(static_cast<const char*>(buffer_->buf) + Py_ssize_t(i) * stride, format_);
}

Variant PyColumn::Value(std::size_t i) const {
    if (Single()) return ToVariant(source_);
    if (buffer_) return BufferItem(i);
    // PySequence_GetItem returns a new reference, which the object takes over.
    py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(source_.ptr(), Py_ssize_t(i)));
    if (!item) throw py::error_already_set();
    return ToVariant(item);
}

Variant PyColumn::Item(std::size_t i) const {
    try {
        return Value(i);
    } catch (py::error_already_set& e) {
        // Python errors other than ArgumentError pass through unchanged.
        if (!e.matches(Errors().ArgumentError)) throw;
        // The hresult attribute is the one SetError put on the exception.
        throw CallFailure(FailureKind::Argument, py::str(e.value()).cast<std::string>(),
                          HRESULT(py::cast<std::uint32_t>(e.value().attr("hresult"))));
    }
}

}  // namespace pv::python
