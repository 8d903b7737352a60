// IDispatch: late binding by name. A TypeInfo describes an interface as its
// function table (one FuncDesc per accessor, in table order) and does the work
// of GetIDsOfNames and Invoke for any object that serves that table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/errorinfo.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace pv {

inline constexpr GUID IID_IDispatch = MakeGuid("00020400-0000-0000-C000-000000000046");

using DISPID = std::int32_t;
using LCID = std::uint32_t;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 8;

// Arguments of one Invoke, laid out as the runtime lays them out: named
// arguments first (NamedArgs[i] names Args[i]), then the positional ones in
// reverse order, the last argument at Args[NamedArgs.size()].
struct DispParams {
    std::span<const Variant> Args;
    std::span<const DISPID> NamedArgs;
};

// What Invoke reports when the member itself failed (DISP_E_EXCEPTION).
struct ExcepInfo {
    BSTR Source;
    BSTR Description;
    HRESULT Scode = S_OK;  // the member's own failure status
};

enum class InvokeKind : std::uint16_t { Func = 1, PropertyGet = 2, PropertyPut = 4 };

// Type of an argument or result: the VARIANT type it travels as and the name the
// interface gives it ("BSTR", "I4", "TxGraphType", "OLE_COLOR", ...).
struct TypeDesc {
    VARTYPE vt = VT_VOID;
    std::string_view Name;
};

class IDispatch;

// Runs one accessor: `args` are already of the declared types, in declared order.
using AccessorFn = HRESULT (*)(IDispatch& self, std::span<const Variant> args, Variant& result);

// One entry of an interface's function table.
struct FuncDesc {
    std::string_view Name;        // the member's name
    DISPID MemberId = 0;
    InvokeKind Kind = InvokeKind::Func;
    std::string_view ParamNames;  // blank-separated, in order
    std::span<const TypeDesc> Params;
    TypeDesc Result;              // vt VT_VOID: none
    AccessorFn Call = nullptr;
};

class TypeInfo {
public:
    explicit TypeInfo(std::span<const FuncDesc> functions);

    std::span<const FuncDesc> Functions() const { return functions_; }
    // The accessor of a member for one kind of call, or null.
    const FuncDesc* Find(DISPID id, InvokeKind kind) const;

    // names[0] is a member name, any further names are its parameters; all are
    // compared without regard to ASCII case. An unknown name gets DISPID_UNKNOWN
    // and the call returns DISP_E_UNKNOWNNAME.
    HRESULT GetIDsOfNames(std::span<const std::u16string_view> names, std::span<DISPID> ids) const;

    // Picks the accessor from `flags`, checks the argument count, puts the
    // arguments in declared order and coerces each to its declared type, then
    // calls it. Dispatch faults return DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT,
    // DISP_E_PARAMNOTFOUND, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW (with
    // `*argErr` the index into Args of the bad argument). A failing accessor
    // gives DISP_E_EXCEPTION with its status and error-information record in
    // `*excep`. `result` may be null when the caller wants no value.
    HRESULT Invoke(IDispatch& self, DISPID id, std::uint16_t flags, const DispParams& params,
                   Variant* result, ExcepInfo* excep, unsigned* argErr) const;

private:
    struct NameEntry {
        std::string LowerName;
        DISPID Id;
    };
    std::span<const FuncDesc> functions_;
    std::vector<NameEntry> index_;  // one per member, sorted by LowerName
    std::vector<const FuncDesc*> byId_;  // every entry, sorted by id and kind
};

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(unsigned& count) = 0;
    virtual HRESULT GetTypeInfo(unsigned index, LCID lcid, const TypeInfo*& info) = 0;
    virtual HRESULT GetIDsOfNames(const GUID& riid, std::span<const std::u16string_view> names,
                                  LCID lcid, std::span<DISPID> ids) = 0;
    virtual HRESULT Invoke(DISPID id, const GUID& riid, LCID lcid, std::uint16_t flags,
                           const DispParams& params, Variant* result, ExcepInfo* excep,
                           unsigned* argErr) = 0;

protected:
    ~IDispatch() = default;
};

// IDispatch served from one TypeInfo (the object's only interface description).
template <class Base>
class DispatchFrom : public Base {
public:
    explicit DispatchFrom(const TypeInfo& info) : info_(info) {}

    HRESULT GetTypeInfoCount(unsigned& count) override {
        count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned index, LCID, const TypeInfo*& info) override {
        info = index == 0 ? &info_ : nullptr;
        return index == 0 ? S_OK : DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(const GUID& riid, std::span<const std::u16string_view> names, LCID,
                          std::span<DISPID> ids) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return info_.GetIDsOfNames(names, ids);
    }
    HRESULT Invoke(DISPID id, const GUID& riid, LCID, std::uint16_t flags, const DispParams& params,
                   Variant* result, ExcepInfo* excep, unsigned* argErr) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return info_.Invoke(*this, id, flags, params, result, excep, argErr);
    }

protected:
    ~DispatchFrom() = default;

private:
    const TypeInfo& info_;
};

}  // namespace pv
