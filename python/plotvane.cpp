// The Python host: module `plotvane`. A Draw reaches its object only through
// GetIDsOfNames and Invoke, as a late-binding script host does:
//
//   d = plotvane.Draw()
//   d.Width = 400                 # property put
//   d.Width                       # property get
//   d.AddData("North", 120, "R")  # method call
//   d.ReadName(0)                 # gets with arguments are calls
//
// Errors:
//   plotvane.Error          a member failed; str(e) is its message, e.hresult the
//                           status (0x8000FFFF), e.source the ProgID.
//   plotvane.MemberError    (Error, AttributeError) an unknown name, or a name used
//                           in a way the member does not allow (setting Version).
//   plotvane.ArgumentError  (Error, TypeError) wrong argument count, a value of no
//                           automation type, or one out of the parameter's range.
// Each carries the DISP_E_ status as e.hresult.
//
// Bulk calls, Python additions in Python's own spelling, add many items with
// the member of one item: add_data (AddData), add_points (AddPoint) and
// add_grouped_data (AddGroupedData). Each argument is a column (columns.h); every
// row is read and coerced as a single call's arguments are before the first is
// added, so a bad item adds nothing and the error names its argument and row.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <mutex>
#include <span>

#include "automation/draw.h"
#include "automation/hostcalls.h"
#include "automation/memberhelp.h"
#include "platform/com/client.h"
#include "platform/surface/surface.h"
#include "platform/text/utf.h"
#include "python/columns.h"
#include "python/variants.h"

namespace pv::python {
namespace {

// A failed call as the module's exception (the translator below raises it).
[[noreturn]] void RaiseFailure(const InvokeResult& r, const std::string& member) { throw FailureOf(r, member); }

py::handle ErrorType(FailureKind kind) {
    switch (kind) {
    case FailureKind::Name: return Errors().MemberError;
    case FailureKind::Argument: return Errors().ArgumentError;
    default: return Errors().Error;
    }
}

// The IntEnum classes of the interface's enumerations, by name.
py::dict& EnumerationClasses() {
    static py::dict* classes = new py::dict();  // lives as long as the module
    return *classes;
}

// A result as Python sees it: values of an enumeration type as its IntEnum.
py::object ResultOf(const FuncDesc* f, const Variant& value) {
    py::object plain = FromVariant(value);
    if (!f) return plain;
    const py::str type(f->Result.Name.data(), f->Result.Name.size());
    if (!EnumerationClasses().contains(type)) return plain;
    try {
        return EnumerationClasses()[type](plain);
    } catch (py::error_already_set&) {  // a value the enumeration does not name stays a number
        return plain;
    }
}

// A Draw object with the lock that keeps one Python thread at a time on it.
struct Shared {
    ComPtr<IDispatch> object;
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();

    // Without the interpreter's lock, so that threads render their own objects
    // at once; nothing here touches Python objects.
    InvokeResult Invoke(DISPID id, std::uint16_t flags, std::span<const Variant> args, const NamedArgs& named = {}) const {
        py::gil_scoped_release unlocked;
        std::lock_guard one(*lock);
        return InvokeMember(*object, id, flags, args, named);
    }

    // One call of a method's accessor per row of arguments already coerced.
    InvokeResult CallRows(const FuncDesc& method, std::span<const Variant> rows) const {
        py::gil_scoped_release unlocked;
        std::lock_guard one(*lock);
        return pv::CallRows(*object, method, rows);
    }
};

// A member that is called rather than read: a method or a get with arguments.
struct Member {
    Shared object;
    DISPID id;
    std::string name;

    py::object Call(py::args args, py::kwargs kwargs) const {
        std::vector<Variant> positional;
        for (py::handle a : args) positional.push_back(ToVariant(a));
        NamedArgs named;
        if (kwargs.size() > 0) {
            std::vector<BSTR> names{FromUtf8(name)};
            for (auto item : kwargs) names.push_back(ToBstr(item.first));
            const std::vector<DISPID> ids = IdsOfNames(*object.object, names);
            std::size_t i = 1;
            for (auto item : kwargs) named.emplace_back(ids[i++], ToVariant(item.second));
        }
        const InvokeResult r = object.Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, positional, named);
        if (!r.ok()) RaiseFailure(r, name);
        const TypeInfo& info = InfoOf(*object.object);
        const FuncDesc* f = info.Find(id, InvokeKind::Func);
        return ResultOf(f ? f : info.Find(id, InvokeKind::PropertyGet), r.Value);
    }
};

class Draw {
public:
    Draw() : object_{Tdraw::Create()} {}

    py::object GetAttr(const std::string& name) const {
        if (name.starts_with("__")) throw py::attribute_error(name);
        const DISPID id = IdOfName(*object_.object, name);
        const FuncDesc* get = InfoOf(*object_.object).Find(id, InvokeKind::PropertyGet);
        if (!get || !get->Params.empty()) return py::cast(Member{object_, id, name});
        const InvokeResult r = object_.Invoke(id, DISPATCH_PROPERTYGET, {});
        if (!r.ok()) RaiseFailure(r, name);
        return ResultOf(get, r.Value);
    }

    void SetAttr(const std::string& name, py::handle value) {
        const DISPID id = IdOfName(*object_.object, name);
        const Variant v = ToVariant(value);
        const InvokeResult r = object_.Invoke(id, DISPATCH_PROPERTYPUT, {&v, 1});
        if (!r.ok()) RaiseFailure(r, name);
    }

    py::list Dir() const {
        py::list names;
        std::string_view last;
        for (const FuncDesc& f : InfoOf(*object_.object).Functions()) {
            if (f.Name != last) names.append(py::str(f.Name.data(), f.Name.size()));
            last = f.Name;
        }
        return names;
    }

    // Calls `member` once per row of `columns` (its arguments in order).
    void AddRows(const std::string& call, const std::string& member, const std::vector<PyColumn>& columns) {
        const FuncDesc& f = *InfoOf(*object_.object).Find(IdOfName(*object_.object, member), InvokeKind::Func);
        std::vector<const Column*> view;
        for (const PyColumn& c : columns) view.push_back(&c);
        const InvokeResult r = object_.CallRows(f, BulkRows(f, call, view));
        if (!r.ok()) RaiseFailure(r, member);
    }

private:
    Shared object_;
};

// Colours of AddData: "R" asks for the next random colour, as a single call does.
PyColumn ColoursOf(const std::string& call, py::handle colours) {
    if (colours.is_none()) return PyColumn(call, "colours", py::str("R"), true);
    return PyColumn(call, "colours", colours);
}

void AddData(Draw& d, py::handle names, py::handle values, py::handle colours) {
    const std::string call = "add_data";
    std::vector<PyColumn> columns;
    columns.emplace_back(call, "names", names);
    columns.emplace_back(call, "values", values);
    columns.push_back(ColoursOf(call, colours));
    d.AddRows(call, "AddData", columns);
}

void AddPoints(Draw& d, py::handle xs, py::handle ys, py::handle colour, py::handle name) {
    const std::string call = "add_points";
    std::vector<PyColumn> columns;
    columns.emplace_back(call, "xs", xs);
    columns.emplace_back(call, "ys", ys);
    columns.emplace_back(call, "colour", colour, true);
    columns.emplace_back(call, "name", name, true);
    d.AddRows(call, "AddPoint", columns);
}

void AddGroupedData(Draw& d, py::handle groups, py::handle names, py::handle values, py::handle colours) {
    const std::string call = "add_grouped_data";
    std::vector<PyColumn> columns;
    columns.emplace_back(call, "groups", groups);
    columns.emplace_back(call, "names", names);
    columns.emplace_back(call, "values", values);
    columns.emplace_back(call, "colours", colours);
    d.AddRows(call, "AddGroupedData", columns);
}

// The member table as plain data, for the stubs the build writes (write_stubs.py):
// (name, DISPID, kind, parameter names, parameter types, result type).
py::list MemberTable() {
    py::list table;
    for (const FuncDesc& f : Draw2FunctionTable()) {
        py::list types;
        for (const TypeDesc& t : f.Params) types.append(py::str(t.Name.data(), t.Name.size()));
        const char* kind = f.Kind == InvokeKind::PropertyGet ? "get" : f.Kind == InvokeKind::PropertyPut ? "put" : "method";
        table.append(py::make_tuple(py::str(f.Name.data(), f.Name.size()), f.MemberId, kind,
                                    py::str(f.ParamNames.data(), f.ParamNames.size()), types,
                                    py::str(f.Result.Name.data(), f.Result.Name.size())));
    }
    return table;
}

py::object TextOrNone(std::string_view text) {
    return text.empty() ? py::object(py::none()) : py::object(py::str(text.data(), text.size()));
}

// The help of every member, for the stubs and the reference page: a dict each, in
// table order (name, group, text, default literal, minimum, maximum, kind, format).
py::list MemberHelpList() {
    py::list all;
    for (const MemberHelp& h : DrawMemberHelp()) {
        py::dict entry;
        entry["name"] = py::str(h.Name.data(), h.Name.size());
        const std::string_view group = GroupTitle(h.Group);
        entry["group"] = py::str(group.data(), group.size());
        entry["text"] = py::str(h.Text.data(), h.Text.size());
        entry["default"] = TextOrNone(h.Default);
        entry["minimum"] = h.Ranged ? py::object(py::float_(h.Minimum)) : py::object(py::none());
        entry["maximum"] = h.Ranged ? py::object(py::float_(h.Maximum)) : py::object(py::none());
        entry["kind"] = TextOrNone(h.Kind);
        entry["format"] = TextOrNone(h.Format);
        all.append(entry);
    }
    return all;
}

// "3.1.1.0" of "Plotvane 3.1.1.0 (64 bit)": the package's one version.
std::string VersionNumber() {
    const std::string text = ToUtf8(kVersionText);
    const std::size_t start = text.find(' ') + 1;
    return text.substr(start, text.find(' ', start) - start);
}

// Bitmap handles from BMPHandle are ints; anything that is no handle finds nothing.
bool AsHandle(py::handle value, HBITMAP& handle) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow || v <= 0) return false;
    handle = HBITMAP(v);
    return true;
}

}  // namespace

PYBIND11_MODULE(_plotvane, m) {
    m.doc() = "Plotvane charts: plotvane.Draw() is the automation object Draw (interface IDraw2, which extends IDraw).";

    ErrorTypes& errors = Errors();
    errors.Error = PyErr_NewException("plotvane.Error", PyExc_Exception, nullptr);
    errors.MemberError = PyErr_NewException(
        "plotvane.MemberError", py::make_tuple(errors.Error, py::handle(PyExc_AttributeError)).ptr(), nullptr);
    errors.ArgumentError = PyErr_NewException(
        "plotvane.ArgumentError", py::make_tuple(errors.Error, py::handle(PyExc_TypeError)).ptr(), nullptr);
    m.attr("Error") = errors.Error;
    m.attr("MemberError") = errors.MemberError;
    m.attr("ArgumentError") = errors.ArgumentError;
    py::register_exception_translator([](std::exception_ptr failure) {
        try {
            if (failure) std::rethrow_exception(failure);
        } catch (const CallFailure& f) {
            SetError(ErrorType(f.Kind), f.what(), f.Status, f.Source);
        }
    });

    py::class_<Member>(m, "Member")
        .def("__call__", &Member::Call)
        .def("__repr__", [](const Member& f) { return "<plotvane member " + f.name + ">"; });

    py::class_<Draw>(m, "Draw")
        .def(py::init<>())
        .def("__getattr__", &Draw::GetAttr)
        .def("__setattr__", &Draw::SetAttr)
        .def("__dir__", &Draw::Dir)
        .def("__repr__", [](const Draw&) { return std::string("<plotvane.Draw>"); })
        .def("add_data", &AddData, py::arg("names"), py::arg("values"), py::arg("colours") = py::none(),
             "AddData for each item of names and values (colours: one each; None: \"R\", random).")
        .def("add_points", &AddPoints, py::arg("xs"), py::arg("ys"), py::arg("colour"), py::arg("name") = "",
             "AddPoint for each x and y, all of one line (colour and name).")
        .def("add_grouped_data", &AddGroupedData, py::arg("groups"), py::arg("names"), py::arg("values"),
             py::arg("colours"), "AddGroupedData for each item of groups, names, values and colours.");

    // The enumerations as IntEnum classes, and each value by its own name too.
    py::object intEnum = py::module_::import("enum").attr("IntEnum");
    for (const Enumeration& e : kEnumerations) {
        py::list values;
        for (const EnumValue& v : e.Values) values.append(py::make_tuple(py::str(v.Name.data(), v.Name.size()), v.Value));
        const py::str name(e.Name.data(), e.Name.size());
        py::object cls = intEnum(name, values, py::arg("module") = "plotvane");
        EnumerationClasses()[name] = cls;
        m.attr(name) = cls;
        for (const EnumValue& v : e.Values) {
            const py::str valueName(v.Name.data(), v.Name.size());
            m.attr(valueName) = cls.attr(valueName);
        }
    }
    m.attr("__version__") = VersionNumber();
    m.def("_member_table", &MemberTable, "The interface's member table (for the stubs).");
    m.def("_member_help", &MemberHelpList, "Every member's help (for the stubs and the reference).");

    for (auto [name, hr] : {std::pair{"E_UNEXPECTED", E_UNEXPECTED},
                            {"DISP_E_UNKNOWNNAME", DISP_E_UNKNOWNNAME},
                            {"DISP_E_MEMBERNOTFOUND", DISP_E_MEMBERNOTFOUND},
                            {"DISP_E_PARAMNOTFOUND", DISP_E_PARAMNOTFOUND},
                            {"DISP_E_TYPEMISMATCH", DISP_E_TYPEMISMATCH},
                            {"DISP_E_OVERFLOW", DISP_E_OVERFLOW},
                            {"DISP_E_BADPARAMCOUNT", DISP_E_BADPARAMCOUNT}})
        m.attr(name) = std::uint32_t(hr);

    m.def(
        "DeleteObject", [](py::handle handle) {
            HBITMAP h = 0;
            return AsHandle(handle, h) && DeleteObject(h);
        },
        "Frees a bitmap handle from BMPHandle; False when it is no live handle.");
    m.def(
        "GetHandleInfo", [](py::handle handle) -> py::object {
            HBITMAP h = 0;
            THandleInfo info;
            if (!AsHandle(handle, h) || !GetHandleInfo(h, info)) return py::none();
            return py::make_tuple(info.Width, info.Height, info.BitsPerPixel);
        },
        "(width, height, bits per pixel) of a live bitmap handle, else None.");
}

}  // namespace pv::python
