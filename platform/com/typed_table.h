// The function table of a dual interface, made at compile time from its FuncDesc
// table: one slot per accessor, in table order, typed as the type library
// declares it (arguments in order, an [out, retval] pointer last) with the
// system's calling convention. A slot turns its typed arguments into the values
// Invoke would have coerced them to and calls the same accessor, so both paths
// share conversions, defaults and errors. The seven IUnknown/IDispatch slots in
// front are the server's (server_win.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <utility>

#include "platform/com/dispatch.h"
#include "platform/com/wire.h"

// The standard calling convention of the component runtime: stdcall on 32-bit Windows.
#if defined(_WIN32) && !defined(_WIN64)
#define PV_STDCALL __attribute__((stdcall))
#else
#define PV_STDCALL
#endif

namespace pv {

// An interface pointer of a typed table points at Vtable; Inner is the object
// whose accessors the slots call, Outer the server object that owns this face.
struct TypedFace {
    const void* const* Vtable;
    IDispatch* Inner;
    void* Outer;
};

// A slot as stored in a table; callers cast it to its typed signature.
using TypedSlotFn = void (*)();

// How each automation type travels through a slot: the C type, the value an
// argument of it becomes, and how a result is stored through its pointer.
template <VARTYPE vt>
struct Wire;

template <class T, VARTYPE vt>
struct ScalarWire {
    using Type = T;
    static Variant In(T v) { return Variant(v); }
    static void Clear(T* out) { *out = T(); }
    static HRESULT Out(const Variant& v, T* out) {
        if constexpr (vt == VT_R4 || vt == VT_R8) *out = T(v.Real());
        else *out = T(v.Integer());
        return S_OK;
    }
};

template <> struct Wire<VT_I4> : ScalarWire<std::int32_t, VT_I4> {};
template <> struct Wire<VT_I8> : ScalarWire<std::int64_t, VT_I8> {};
template <> struct Wire<VT_UI2> : ScalarWire<std::uint16_t, VT_UI2> {};
template <> struct Wire<VT_UI4> : ScalarWire<std::uint32_t, VT_UI4> {};
template <> struct Wire<VT_R4> : ScalarWire<float, VT_R4> {};
template <> struct Wire<VT_R8> : ScalarWire<double, VT_R8> {};

// VARIANT_BOOL: any non-zero value is true, as the coercion Invoke does takes it.
template <>
struct Wire<VT_BOOL> : ScalarWire<std::int16_t, VT_BOOL> {
    static Variant In(std::int16_t v) { return Variant(v != 0); }
};

template <>
struct Wire<VT_BSTR> {
    using Type = WireText;
    static Variant In(const char16_t* v) { return Variant(FromWireText(v)); }
    static void Clear(WireText* out) { *out = nullptr; }
    static HRESULT Out(const Variant& v, WireText* out) { return ToWireText(v.Text(), out); }
};

// A VARIANT is only ever a result here ([out, retval] VARIANT*).
template <>
struct Wire<VT_VARIANT> {
    using Type = WireVariant;
    static void Clear(WireVariant* out) { InitWireVariant(out); }
    static HRESULT Out(const Variant& v, WireVariant* out) { return ToWireVariant(v, out); }
};

// No result: such a slot has no pointer parameter at the end.
template <>
struct Wire<VT_VOID> {
    using Type = void;
};

template <const auto& Table, std::size_t I, class Params = std::make_index_sequence<Table[I].Params.size()>>
struct TypedSlot;

template <const auto& Table, std::size_t I, std::size_t... K>
struct TypedSlot<Table, I, std::index_sequence<K...>> {
    static constexpr const FuncDesc& F = Table[I];
    static constexpr VARTYPE R = F.Result.vt;
    template <std::size_t k>
    using In = typename Wire<F.Params[k].vt>::Type;

    // Runs the accessor on arguments already turned into Variants; stores the result.
    template <class Out>
    static HRESULT Run(TypedFace* self, std::array<Variant, sizeof...(K)>&& args, Out* result) {
        Variant value;
        const HRESULT hr = F.Call(*self->Inner, args, value);
        if constexpr (R == VT_VOID) return hr;
        else return Failed(hr) ? hr : Wire<R>::Out(value, result);
    }

    static HRESULT PV_STDCALL WithResult(TypedFace* self, In<K>... args, typename Wire<R>::Type* result) {
        if (!self || !result) return E_POINTER;
        Wire<R>::Clear(result);
        try {
            return Run(self, {Wire<F.Params[K].vt>::In(args)...}, result);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    static HRESULT PV_STDCALL WithoutResult(TypedFace* self, In<K>... args) {
        if (!self) return E_POINTER;
        try {
            return Run<void>(self, {Wire<F.Params[K].vt>::In(args)...}, nullptr);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    static TypedSlotFn Pointer() {
        if constexpr (R == VT_VOID) return reinterpret_cast<TypedSlotFn>(&WithoutResult);
        else return reinterpret_cast<TypedSlotFn>(&WithResult);
    }
};

template <const auto& Table, std::size_t... I>
std::array<TypedSlotFn, sizeof...(I)> MakeTypedSlots(std::index_sequence<I...>) {
    return {TypedSlot<Table, I>::Pointer()...};
}

// The accessor slots of `Table` (a constexpr array of FuncDesc), in table order.
template <const auto& Table>
std::array<TypedSlotFn, std::size(Table)> MakeTypedSlots() {
    return MakeTypedSlots<Table>(std::make_index_sequence<std::size(Table)>{});
}

}  // namespace pv
