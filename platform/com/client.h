// The caller's side of late binding, as a script host does it: look a name up,
// lay out the arguments and invoke. Hosts and tests share it.
#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"

namespace pv {

struct InvokeResult {
    HRESULT hr = S_OK;
    Variant Value;
    ExcepInfo Excep;      // filled when hr is DISP_E_EXCEPTION
    unsigned ArgErr = 0;  // call position of a bad argument (named ones count after the positional)

    bool ok() const { return Succeeded(hr); }
};

// Named arguments: each parameter DISPID with its value.
using NamedArgs = std::vector<std::pair<DISPID, Variant>>;

// Calls member `id` with `args` in call order (first argument first) and named
// arguments after them. A property put passes the value as its only argument.
InvokeResult InvokeMember(IDispatch& object, DISPID id, std::uint16_t flags,
                          std::span<const Variant> args, const NamedArgs& named = {});

// The same by name; an unknown name gives DISP_E_UNKNOWNNAME.
InvokeResult InvokeByName(IDispatch& object, std::u16string_view name, std::uint16_t flags,
                          std::span<const Variant> args = {});

}  // namespace pv
