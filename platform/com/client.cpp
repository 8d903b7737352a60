/*
 * Lays call-order arguments out the way DispParams expects, calls Invoke, and maps the
 * bad-argument index it reports back to call order. InvokeByName resolves the member name to an id
 * first.
 */
#include "platform/com/client.h"

namespace pv {

InvokeResult InvokeMember(IDispatch& object, DISPID id, std::uint16_t flags,
                          std::span<const Variant> args, const NamedArgs& named) {
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    std::vector<Variant> laid;
    std::vector<DISPID> names;
    std::vector<unsigned> callPosition;  // of each laid-out argument
    // The value of a put travels as the named argument DISPID_PROPERTYPUT.
    std::size_t positional = args.size();
    // For a put of (a, v), laid becomes [v, a], names becomes [DISPID_PROPERTYPUT] and
    // callPosition becomes [1, 0].
    if (put && positional > 0) {
        --positional;
        laid.push_back(args[positional]);
        names.push_back(DISPID_PROPERTYPUT);
        callPosition.push_back(unsigned(positional));
    }
    for (std::size_t k = 0; k < named.size(); ++k) {
        laid.push_back(named[k].second);
        names.push_back(named[k].first);
        callPosition.push_back(unsigned(args.size() + k));
    }
    // The remaining positional arguments go in reverse order, so the first argument ends up last
    // in laid.
    for (std::size_t i = positional; i-- > 0;) {
        laid.push_back(args[i]);
        callPosition.push_back(unsigned(i));
    }

    InvokeResult r;
    unsigned argErr = 0;
    r.hr = object.Invoke(id, IID_NULL, 0, flags, DispParams{laid, names}, &r.Value, &r.Excep, &argErr);
    // Invoke reports an index into laid, and callPosition turns it back into call order: index 1
    // in the example above means argument 0. An index outside laid leaves ArgErr at 0.
    if (argErr < callPosition.size()) r.ArgErr = callPosition[argErr];
    return r;
}

InvokeResult InvokeByName(IDispatch& object, std::u16string_view name, std::uint16_t flags,
                          std::span<const Variant> args) {
    DISPID id = DISPID_UNKNOWN;
    // Only the member name is resolved, never any parameter names.
    const HRESULT hr = object.GetIDsOfNames(IID_NULL, {&name, 1}, 0, {&id, 1});
    // On a lookup failure Invoke is never called, and the result carries only that HRESULT.
    if (Failed(hr)) {
        InvokeResult r;
        r.hr = hr;
        return r;
    }
    return InvokeMember(object, id, flags, args);
}

}  // namespace pv
