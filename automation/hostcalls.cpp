/*
 * Turns dispatch results into CallFailure reports, resolves names to DISPIDs, and runs bulk calls.
 * BulkRows checks that the non-single columns agree in length, then coerces every cell to its
 * parameter's type into one flat row-major vector. CallRows then calls the method once per row
 * slice of that vector. Every cell is coerced before any call, so a bad value in a late row fails
 * before the first row is added.
 */
#include "automation/hostcalls.h"

#include <sstream>

#include "platform/text/utf.h"

namespace pv {
namespace {

// A failing HRESULT is negative; casting it to uint32_t prints its bit pattern, so E_FAIL reads
// 0x80004005.
std::string Hex(HRESULT hr) {
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << std::uint32_t(hr);
    return s.str();
}

CallFailure ArgumentFailure(const std::string& message, HRESULT hr) {
    return CallFailure(FailureKind::Argument, message, hr);
}

// The number of rows: that of the columns that are no single value, which must agree.
std::size_t RowCount(std::string_view call, std::span<const Column* const> columns) {
    const Column* first = nullptr;
    for (const Column* c : columns) {
        // Single columns fit any row count, so only the other columns set and check the length.
        if (c->Single()) continue;
        if (!first) first = c;
        else if (c->Size() != first->Size())
            throw ArgumentFailure(std::string(call) + ": " + c->Argument() + " has " + std::to_string(c->Size()) +
                                      " items where " + first->Argument() + " has " + std::to_string(first->Size()),
                                  DISP_E_BADPARAMCOUNT);
    }
    // With no columns, or only single ones, there are zero rows, and BulkRows returns an empty
    // vector.
    return first ? first->Size() : 0;
}

// Row `i` of a column coerced to `to`, failures named by call, argument and row.
Variant Coerced(const Column& column, std::size_t i, VARTYPE to, std::string_view call) {
    // Written only for a failure: a bulk call of 1000 points spent a quarter of its time on it.
    const auto where = [&] {
        // A single column has no row index: "add_data: colour: " rather than "add_data: values[2]:
        // ".
        return std::string(call) + ": " + column.Argument() + (column.Single() ? "" : "[" + std::to_string(i) + "]") + ": ";
    };
    Variant item;
    try {
        item = column.Item(i);
    } catch (const CallFailure& f) {
        // Keeps the column's own status and message, with the call, argument and row in front.
        throw ArgumentFailure(where() + f.what(), f.Status);
    }
    Variant out;
    const HRESULT hr = ChangeType(item, to, out);
    // Overflow is reported apart from every other coercion failure, which counts as a type
    // mismatch.
    if (hr == DISP_E_OVERFLOW) throw ArgumentFailure(where() + "Overflow", hr);
    if (Failed(hr)) throw ArgumentFailure(where() + "Type mismatch", hr);
    return out;
}

}  // namespace

CallFailure FailureOf(const InvokeResult& r, std::string_view name) {
    const std::string member(name);
    // ArgErr counts from zero and the message counts from one, so ArgErr 0 reads "(argument 1)".
    const std::string argument = " (argument " + std::to_string(r.ArgErr + 1) + ")";
    switch (r.hr) {
    case DISP_E_EXCEPTION:
        return CallFailure(FailureKind::Member, ToUtf8(r.Excep.Description), r.Excep.Scode, r.Excep.Source);
    case DISP_E_UNKNOWNNAME: return CallFailure(FailureKind::Name, "Unknown name: " + member, r.hr);
    case DISP_E_MEMBERNOTFOUND:
        return CallFailure(FailureKind::Name, "Member not found: " + member + " cannot be used this way", r.hr);
    case DISP_E_BADPARAMCOUNT: return ArgumentFailure("Invalid number of parameters: " + member, r.hr);
    case DISP_E_TYPEMISMATCH: return ArgumentFailure("Type mismatch: " + member + argument, r.hr);
    case DISP_E_OVERFLOW: return ArgumentFailure("Overflow: " + member + argument, r.hr);
    case DISP_E_PARAMNOTFOUND: return ArgumentFailure("Parameter not found: " + member, r.hr);
    default: return CallFailure(FailureKind::Member, member + " failed with status " + Hex(r.hr), r.hr);
    }
}

const TypeInfo& InfoOf(IDispatch& object) {
    const TypeInfo* info = nullptr;
    // Throws runtime_error, not CallFailure, so a host's CallFailure handler does not catch it.
    if (Failed(object.GetTypeInfo(0, 0, info)) || !info) throw std::runtime_error("no type information");
    return *info;
}

std::vector<DISPID> IdsOfNames(IDispatch& object, std::span<const BSTR> names) {
    std::vector<std::u16string_view> views(names.begin(), names.end());
    // Starts as DISPID_UNKNOWN, so after a failure each entry still holding it marks a name to
    // list.
    std::vector<DISPID> ids(names.size(), DISPID_UNKNOWN);
    const HRESULT hr = object.GetIDsOfNames(IID_NULL, views, 0, ids);
    if (Failed(hr)) {
        std::string unknown;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (ids[i] == DISPID_UNKNOWN) unknown += (unknown.empty() ? "" : ", ") + ToUtf8(names[i]);
        // The joined unknown names stand in for the member, giving e.g. "Unknown name: Foo, Bar".
        throw FailureOf(InvokeResult{.hr = hr, .Value = {}, .Excep = {}, .ArgErr = 0}, unknown);
    }
    return ids;
}

DISPID IdOfName(IDispatch& object, std::string_view name) {
    const BSTR text = FromUtf8(name);
    return IdsOfNames(object, {&text, 1})[0];
}

std::vector<Variant> BulkRows(const FuncDesc& method, std::string_view call, std::span<const Column* const> columns) {
    const std::size_t rows = RowCount(call, columns), width = columns.size();
    // The cell of row r and column c sits at r*width+c; with width 3, row 2 column 1 is index 7.
    std::vector<Variant> values(rows * width);
    for (std::size_t c = 0; c < width; ++c) {
        const Column& column = *columns[c];
        // Columns are matched to parameters by position.
        const VARTYPE type = method.Params[c].vt;
        if (column.Single()) {
            // A single value is coerced once and copied into every row.
            const Variant v = Coerced(column, 0, type, call);
            for (std::size_t r = 0; r < rows; ++r) values[r * width + c] = v;
        } else {
            for (std::size_t r = 0; r < rows; ++r) values[r * width + c] = Coerced(column, r, type, call);
        }
    }
    return values;
}

InvokeResult CallRows(IDispatch& object, const FuncDesc& method, std::span<const Variant> rows) {
    const std::size_t width = method.Params.size();
    // A method without parameters has no row width, so nothing is called and success is returned.
    if (width == 0) return {};
    Variant none;
    for (std::size_t at = 0; at < rows.size(); at += width) {
        const HRESULT hr = method.Call(object, rows.subspan(at, width), none);
        if (Failed(hr)) {
            InvokeResult r;
            // Wrapping the status as DISP_E_EXCEPTION makes FailureOf report a Member failure with
            // its Scode, Source and Description.
            r.hr = DISP_E_EXCEPTION;
            r.Excep.Scode = hr;
            if (auto info = GetErrorInfo()) {
                r.Excep.Source = std::move(info->Source);
                r.Excep.Description = std::move(info->Description);
            }
            return r;
        }
    }
    return {};
}

}  // namespace pv
