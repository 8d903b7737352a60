// The IDraw function table, generated from members.def. Every accessor catches
// whatever its member raises and turns it into E_UNEXPECTED with an
// error-information record (message, ProgID, IDraw), so nothing escapes into a
// script host.
#include <array>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "automation/conversions.h"
#include "automation/draw.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

Tdraw& Self(IDispatch& object) { return static_cast<Tdraw&>(object); }

HRESULT Fail(BSTR message) {
    SetErrorInfo({IID_IDraw, BSTR(kProgID), std::move(message)});
    return E_UNEXPECTED;
}

template <class Body>
HRESULT Guarded(Body&& body) {
    try {
        body();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return Fail(u"Out of memory.");
    } catch (const std::exception& e) {
        return Fail(FromUtf8(e.what()));
    } catch (...) {
        return Fail(u"Unexpected error.");
    }
}

template <class T>
using Plain = std::remove_cvref_t<T>;

template <class... A>
inline constexpr std::array<TypeDesc, sizeof...(A)> kParamTypes{VarTraits<Plain<A>>::Type...};

template <class R>
constexpr TypeDesc ResultType() {
    if constexpr (std::is_void_v<R>) return {};
    else return VarTraits<Plain<R>>::Type;
}

consteval std::size_t WordCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != ' ' && (i == 0 || s[i - 1] == ' ')) ++n;
    return n;
}

// An accessor served by a member function of Tdraw: arguments and result are
// typed by its signature.
template <auto Handler>
struct Served;

template <class R, class... A, R (Tdraw::*Handler)(A...)>
struct Served<Handler> {
    static HRESULT Call(IDispatch& self, std::span<const Variant> args, Variant& result) {
        return Guarded([&] { Run(Self(self), args, result, std::index_sequence_for<A...>{}); });
    }

    template <std::size_t... I>
    static void Run(Tdraw& d, std::span<const Variant> args, Variant& result, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>)
            (d.*Handler)(VarTraits<Plain<A>>::From(args[I])...);
        else
            result = VarTraits<Plain<R>>::To((d.*Handler)(VarTraits<Plain<A>>::From(args[I])...));
    }

    static consteval FuncDesc Describe(std::string_view name, DISPID id, InvokeKind kind,
                                       std::string_view paramNames) {
        if (WordCount(paramNames) != sizeof...(A)) throw "parameter names do not match the handler";
        return {name, id, kind, paramNames, kParamTypes<A...>, ResultType<R>(), &Call};
    }
};

#define PV_GET_ENTRY(Name, Id, Conv, Field)                                                    \
    FuncDesc{#Name, Id, InvokeKind::PropertyGet, "", {}, VarTraits<Conv::Wire>::Type,          \
             [](IDispatch& self, std::span<const Variant>, Variant& result) {                  \
                 return Guarded([&] { result = VarTraits<Conv::Wire>::To(Conv::Get(Self(self).Field)); }); \
             }},
#define PV_PUT_ENTRY(Name, Id, Conv, Field)                                                    \
    FuncDesc{#Name, Id, InvokeKind::PropertyPut, "Value", kParamTypes<Conv::Wire>, {},         \
             [](IDispatch& self, std::span<const Variant> args, Variant&) {                    \
                 return Guarded([&] { Conv::Put(Self(self).Field, VarTraits<Conv::Wire>::From(args[0])); }); \
             }},

#define PV_PROPERTY(Name, Id, Conv, Field) PV_GET_ENTRY(Name, Id, Conv, Field) PV_PUT_ENTRY(Name, Id, Conv, Field)
#define PV_READONLY(Name, Id, Conv, Field) PV_GET_ENTRY(Name, Id, Conv, Field)
#define PV_GETTER(Name, Id, Params) Served<&Tdraw::Name>::Describe(#Name, Id, InvokeKind::PropertyGet, Params),
#define PV_METHOD(Name, Id, Params) Served<&Tdraw::Name>::Describe(#Name, Id, InvokeKind::Func, Params),
#define PV_IMAGE(Name, Id, Kind, Format)                                                       \
    FuncDesc{#Name, Id, InvokeKind::PropertyGet, "", {}, VarTraits<Variant>::Type,             \
             [](IDispatch& self, std::span<const Variant>, Variant& result) {                  \
                 return Guarded([&] { result = Self(self).ImageBytes(TOutputKind::Kind, Format); }); \
             }},
#define PV_SAVE(Name, Id, Kind, Format)                                                        \
    FuncDesc{#Name, Id, InvokeKind::Func, "FileName", kParamTypes<BSTR>, {},                    \
             [](IDispatch& self, std::span<const Variant> args, Variant&) {                    \
                 return Guarded([&] { Self(self).SaveImage(TOutputKind::Kind, Format, args[0].Text()); }); \
             }},

constexpr FuncDesc kFunctionTable[] = {
#include "automation/members.def"
};

#undef PV_PROPERTY
#undef PV_READONLY
#undef PV_GETTER
#undef PV_METHOD
#undef PV_IMAGE
#undef PV_SAVE
#define PV_PROPERTY(...) +1
#define PV_READONLY(...) +1
#define PV_GETTER(...) +1
#define PV_METHOD(...) +1
#define PV_IMAGE(...) +1
#define PV_SAVE(...) +1

constexpr std::size_t kMemberCount = 0
#include "automation/members.def"
    ;

static_assert(kMemberCount == 204, "IDraw has 204 members");
static_assert(std::size(kFunctionTable) == 341, "IDraw has 341 accessors");

}  // namespace

std::span<const FuncDesc> DrawFunctionTable() { return kFunctionTable; }

std::span<const TypedSlotFn> DrawTypedSlots() {
    static const auto slots = MakeTypedSlots<kFunctionTable>();
    return slots;
}

const TypeInfo& DrawTypeInfo() {
    static const TypeInfo info(kFunctionTable);
    return info;
}

}  // namespace pv
