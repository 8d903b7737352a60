// What every host does between its own values and the member table: the report
// of a failed call, names to DISPIDs, and bulk calls (one member called for each
// row of columns, every row coerced as a single call's arguments are before the
// first is added). The hosts differ only in how they read their own values.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/client.h"

namespace pv {

// How a host reports a failure (the Python host: Error, MemberError, ArgumentError).
enum class FailureKind {
    Member,    // the member itself failed; the message is its own
    Name,      // an unknown name, or a name used in a way the member does not allow
    Argument,  // a wrong argument count, a value of no automation type, or out of range
};

class CallFailure : public std::runtime_error {
public:
    CallFailure(FailureKind kind, const std::string& message, HRESULT status, BSTR source = {})
        : std::runtime_error(message), Kind(kind), Status(status), Source(std::move(source)) {}

    FailureKind Kind;
    HRESULT Status;  // the member's status, or the DISP_E_ code of the dispatch fault
    BSTR Source;     // ProgID of the failing object, for member failures
};

// The failure of a call of `member` that returned `r` (not ok).
CallFailure FailureOf(const InvokeResult& r, std::string_view member);

const TypeInfo& InfoOf(IDispatch& object);

// The DISPIDs of names[0] and of its parameters names[1...]; throws CallFailure
// (Name) listing every unknown name.
std::vector<DISPID> IdsOfNames(IDispatch& object, std::span<const BSTR> names);

// The one member a name stands for, as GetIDsOfNames finds it.
DISPID IdOfName(IDispatch& object, std::string_view name);

// One argument of a bulk call: a column of values, or one value for every row.
class Column {
public:
    Column(std::string argument, bool single) : argument_(std::move(argument)), single_(single) {}
    virtual ~Column() = default;

    bool Single() const { return single_; }
    const std::string& Argument() const { return argument_; }
    // The number of rows (1 for a single value).
    virtual std::size_t Size() const = 0;
    // Row `i` as the Variant the host would pass for it in a single call; throws
    // CallFailure (Argument) for a value of no automation type.
    virtual Variant Item(std::size_t i) const = 0;

private:
    std::string argument_;
    bool single_;
};

// The arguments of every row of a bulk call of `method`, row after row, each
// coerced to its parameter's type. Throws CallFailure (Argument) naming `call`,
// the argument and the row ("add_data: values[2]: Type mismatch"), or both
// columns when their lengths differ.
std::vector<Variant> BulkRows(const FuncDesc& method, std::string_view call, std::span<const Column* const> columns);

// Calls the method's accessor once per row of `rows` (from BulkRows), as Invoke
// would; stops at the first failure and returns it as Invoke reports one.
InvokeResult CallRows(IDispatch& object, const FuncDesc& method, std::span<const Variant> rows);

}  // namespace pv
