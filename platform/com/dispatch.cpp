/*
 * Serves name lookup and Invoke from a function table. The constructor builds a case-folded name
 * index with one entry per distinct name, plus a list of every entry ordered by id and kind; both
 * are searched with binary search. Invoke picks an accessor from the flags, checks the argument
 * count, and moves each argument to its declared position with take, coercing it through
 * ChangeType. It then calls the accessor and turns an accessor failure into DISP_E_EXCEPTION
 * carrying the thread's error record. byId_ holds pointers into the table, so the table must
 * outlive the TypeInfo.
 */
#include "platform/com/dispatch.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace pv {
namespace {

// Only A to Z are folded, with no locale involved.
char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

std::string Lower(std::string_view name) {
    std::string s(name);
    std::ranges::transform(s, s.begin(), LowerChar);
    return s;
}

// Member names are ASCII: a name with any other character matches nothing.
std::optional<std::string> LowerAscii(std::u16string_view name) {
    std::string s;
    s.reserve(name.size());
    for (char16_t c : name) {
        // A NUL or any non-ASCII unit rejects the whole name, so it can match no entry.
        if (c == 0 || c > 0x7F) return std::nullopt;
        s += LowerChar(char(c));
    }
    return s;
}

// Position of a parameter name in a blank-separated list, or -1.
DISPID ParamIndex(std::string_view list, std::string_view lowerName) {
    DISPID index = 0;
    while (!list.empty()) {
        // For the list "x y color" and the name "color", the tokens x, y and color give 2. Two
        // blanks in a row produce an empty token that still takes up a position.
        const std::size_t end = std::min(list.find(' '), list.size());
        if (Lower(list.substr(0, end)) == lowerName) return index;
        list.remove_prefix(std::min(end + 1, list.size()));
        ++index;
    }
    return DISPID_UNKNOWN;
}

}  // namespace

TypeInfo::TypeInfo(std::span<const FuncDesc> functions) : functions_(functions) {
    for (const FuncDesc& f : functions) {
        std::string lower = Lower(f.Name);
        // A get and a put of one name share a single index entry. If two names differ only in
        // case, the table's first one keeps the entry and its id.
        if (std::ranges::none_of(index_, [&](const NameEntry& e) { return e.LowerName == lower; }))
            index_.push_back({std::move(lower), f.MemberId});
    }
    std::ranges::sort(index_, {}, &NameEntry::LowerName);
    for (const FuncDesc& f : functions) byId_.push_back(&f);
    // Stable, so that of two entries with one id and kind the table's first is found.
    std::ranges::stable_sort(byId_, {}, [](const FuncDesc* f) { return std::pair(f->MemberId, f->Kind); });
}

// Every call looks its member up here: a binary search, not a walk of the table.
const FuncDesc* TypeInfo::Find(DISPID id, InvokeKind kind) const {
    const auto key = [](const FuncDesc* f) { return std::pair(f->MemberId, f->Kind); };
    const auto it = std::ranges::lower_bound(byId_, std::pair(id, kind), {}, key);
    return it == byId_.end() || key(*it) != std::pair(id, kind) ? nullptr : *it;
}

HRESULT TypeInfo::GetIDsOfNames(std::span<const std::u16string_view> names,
                                std::span<DISPID> ids) const {
    // An empty request, or an ids span of a different length, fails before anything is written.
    if (names.empty() || ids.size() != names.size()) return E_INVALIDARG;
    // Every slot starts as unknown, so a name that is never found stays DISPID_UNKNOWN in the
    // output.
    std::ranges::fill(ids, DISPID_UNKNOWN);
    const auto member = LowerAscii(names[0]);
    // When the name is not ASCII, it is end and the check below returns before *member is read.
    auto it = member ? std::ranges::lower_bound(index_, *member, {}, &NameEntry::LowerName)
                     : index_.end();
    if (it == index_.end() || it->LowerName != *member) return DISP_E_UNKNOWNNAME;
    ids[0] = it->Id;
    HRESULT hr = S_OK;
    for (std::size_t i = 1; i < names.size(); ++i) {
        const auto param = LowerAscii(names[i]);
        // Parameter names are searched across every non-put accessor of the member. max keeps a
        // real position over the -1 of an accessor that lacks the name, and if two accessors give
        // different positions the larger one wins.
        for (const FuncDesc& f : functions_)
            if (param && f.MemberId == ids[0] && f.Kind != InvokeKind::PropertyPut)
                ids[i] = std::max(ids[i], ParamIndex(f.ParamNames, *param));
        // One unknown parameter name fails the call, but the other ids are still filled in.
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT TypeInfo::Invoke(IDispatch& self, DISPID id, std::uint16_t flags, const DispParams& params,
                         Variant* result, ExcepInfo* excep, unsigned* argErr) const {
    // The result is emptied first, so a failing call never leaves an earlier value behind.
    if (result) *result = Variant();
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    const FuncDesc* f = nullptr;
    if (put) {
        f = Find(id, InvokeKind::PropertyPut);
    } else {
        // Script hosts read a property, with or without arguments, as METHOD | PROPERTYGET.
        if (flags & DISPATCH_METHOD) f = Find(id, InvokeKind::Func);
        if (!f && (flags & DISPATCH_PROPERTYGET)) f = Find(id, InvokeKind::PropertyGet);
    }
    if (!f) return DISP_E_MEMBERNOTFOUND;

    const std::size_t count = params.Args.size();
    const std::size_t named = params.NamedArgs.size();
    if (named > count) return E_INVALIDARG;
    if (put && std::ranges::find(params.NamedArgs, DISPID_PROPERTYPUT) == params.NamedArgs.end())
        return DISP_E_PARAMNOTFOUND;
    // The count must match exactly, so no parameter is optional: a member declaring 2 parameters
    // called with 3 arguments fails here.
    if (count != f->Params.size()) return DISP_E_BADPARAMCOUNT;

    std::vector<Variant> ordered(count);
    std::vector<bool> filled(count);
    auto fault = [&](std::size_t argIndex, HRESULT hr) {
        if (argErr) *argErr = unsigned(argIndex);
        return hr;
    };
    auto take = [&](std::size_t argIndex, std::size_t position) {
        // A position past the end, or one already filled, fails with PARAMNOTFOUND. This catches
        // duplicate names and a named argument that collides with a positional one.
        if (position >= count || filled[position]) return DISP_E_PARAMNOTFOUND;
        filled[position] = true;
        return ChangeType(params.Args[argIndex], f->Params[position].vt, ordered[position]);
    };
    for (std::size_t i = 0; i < named; ++i) {
        const DISPID n = params.NamedArgs[i];
        // The put value goes to the last declared parameter. Any other non-negative id is taken as
        // a parameter index, and any other negative id maps to count, which take rejects.
        const std::size_t position = put && n == DISPID_PROPERTYPUT ? count - 1
                                     : n >= 0                      ? std::size_t(n)
                                                                   : count;
        if (const HRESULT hr = take(i, position); Failed(hr)) return fault(i, hr);
    }
    for (std::size_t k = 0; k < count - named; ++k) {
        // Positional arguments are stored in reverse order after the named ones. For a put
        // declaring (index, value), Args is [value, index]: value takes position 1 by name, and
        // k=0 maps Args[1] to position 0.
        const std::size_t argIndex = count - 1 - k;
        if (const HRESULT hr = take(argIndex, k); Failed(hr)) return fault(argIndex, hr);
    }

    Variant value;
    const HRESULT hr = f->Call(self, ordered, value);
    if (Failed(hr)) {
        if (excep) {
            *excep = ExcepInfo();
            excep->Scode = hr;
            if (auto info = GetErrorInfo()) {
                excep->Source = std::move(info->Source);
                excep->Description = std::move(info->Description);
            }
        }
        return DISP_E_EXCEPTION;
    }
    if (result) *result = std::move(value);
    // hr may be a success code other than S_OK, and it is passed through unchanged.
    return hr;
}

}  // namespace pv
