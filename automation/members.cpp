// The IDraw and IDraw2 function tables, generated from members.def and
// members2.def. Every accessor catches whatever its member raises and turns it
// into E_UNEXPECTED with an error-information record (message, ProgID and the
// interface that declares the member), so nothing escapes into a script host.
#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "automation/conversions.h"
#include "automation/draw.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

// Every accessor in these tables is handed the object the table was built for, so this downcast
// relies on that. No check is made at run time.
Tdraw& Self(IDispatch& object) { return static_cast<Tdraw&>(object); }

// Records the message with the ProgID and the interface named by the template argument, then gives
// the one failure code every accessor reports.
template <const GUID& Interface>
HRESULT Fail(BSTR message) {
    SetErrorInfo({Interface, BSTR(kProgID), std::move(message)});
    return E_UNEXPECTED;
}

// Runs the accessor's body and gives S_OK when it returns. The bad_alloc handler must stay before
// the std::exception one: bad_alloc derives from std::exception and would otherwise be reported
// with its own what() text instead of the fixed message.
template <const GUID& Interface, class Body>
HRESULT Guarded(Body&& body) {
    try {
        body();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return Fail<Interface>(u"Out of memory.");
    } catch (const std::exception& e) {
        // The what() text is taken as UTF-8 and turned into the record's UTF-16 message.
        return Fail<Interface>(FromUtf8(e.what()));
    } catch (...) {
        return Fail<Interface>(u"Unexpected error.");
    }
}

// The interface an accessor's error record names; the entries of members2.def
// are made where this means IDraw2.
constexpr const GUID& kErrorInterface = IID_IDraw;

// Strips const and references, so a parameter declared as const BSTR& looks up the same VarTraits
// as BSTR.
template <class T>
using Plain = std::remove_cvref_t<T>;

// One TypeDesc per parameter, in declaration order, used as both the table's parameter types and
// the type library's.
template <class... A>
inline constexpr std::array<TypeDesc, sizeof...(A)> kParamTypes{VarTraits<Plain<A>>::Type...};

template <class R>
constexpr TypeDesc ResultType() {
    if constexpr (std::is_void_v<R>) return {};
    else return VarTraits<Plain<R>>::Type;
}

// Counts word starts: a non-space character at position 0 or just after a space. For " Name
// Value", 'N' follows a space (1) and 'V' follows a space (2), giving 2. The empty text gives 0,
// which matches a handler without parameters.
consteval std::size_t WordCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != ' ' && (i == 0 || s[i - 1] == ' ')) ++n;
    return n;
}

// An accessor served by a member function of Tdraw: arguments and result are
// typed by its signature.
template <auto Handler, const GUID& Interface>
struct Served;

// Deduces the result and parameter types from a pointer to a Tdraw member function. A const or
// noexcept member function does not match, so the primary template stays undefined and the build
// fails.
template <class R, class... A, R (Tdraw::*Handler)(A...), const GUID& Interface>
struct Served<Handler, Interface> {
    static HRESULT Call(IDispatch& self, std::span<const Variant> args, Variant& result) {
        return Guarded<Interface>([&] { Run(Self(self), args, result, std::index_sequence_for<A...>{}); });
    }

    template <std::size_t... I>
    static void Run(Tdraw& d, std::span<const Variant> args, Variant& result, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>)
            (d.*Handler)(VarTraits<Plain<A>>::From(args[I])...);
        else
            result = VarTraits<Plain<R>>::To((d.*Handler)(VarTraits<Plain<A>>::From(args[I])...));
    }

    // Being consteval, the throw makes a mismatch between the parameter-name words and the
    // handler's arity a build error. For example, "Name Value Colour" passes only for a handler of
    // three parameters.
    static consteval FuncDesc Describe(std::string_view name, DISPID id, InvokeKind kind,
                                       std::string_view paramNames) {
        if (WordCount(paramNames) != sizeof...(A)) throw "parameter names do not match the handler";
        return {name, id, kind, paramNames, kParamTypes<A...>, ResultType<R>(), &Call};
    }
};

// Conv supplies the wire type, Get and Put. Each entry ends in a comma so the lines of a .def file
// can follow one another inside an array initialiser.
#define PV_GET_ENTRY(Name, Id, Conv, Field)                                                    \
    FuncDesc{#Name, Id, InvokeKind::PropertyGet, "", {}, VarTraits<Conv::Wire>::Type,          \
             [](IDispatch& self, std::span<const Variant>, Variant& result) {                  \
                 return Guarded<kErrorInterface>([&] { result = VarTraits<Conv::Wire>::To(Conv::Get(Self(self).Field)); }); \
             }},
#define PV_PUT_ENTRY(Name, Id, Conv, Field)                                                    \
    FuncDesc{#Name, Id, InvokeKind::PropertyPut, "Value", kParamTypes<Conv::Wire>, {},         \
             [](IDispatch& self, std::span<const Variant> args, Variant&) {                    \
                 return Guarded<kErrorInterface>([&] { Conv::Put(Self(self).Field, VarTraits<Conv::Wire>::From(args[0])); }); \
             }},

// A read-write property makes two entries with the same Id: its get first, then its put.
#define PV_PROPERTY(Name, Id, Conv, Field) PV_GET_ENTRY(Name, Id, Conv, Field) PV_PUT_ENTRY(Name, Id, Conv, Field)
#define PV_READONLY(Name, Id, Conv, Field) PV_GET_ENTRY(Name, Id, Conv, Field)
#define PV_GETTER(Name, Id, Params) Served<&Tdraw::Name, kErrorInterface>::Describe(#Name, Id, InvokeKind::PropertyGet, Params),
#define PV_METHOD(Name, Id, Params) Served<&Tdraw::Name, kErrorInterface>::Describe(#Name, Id, InvokeKind::Func, Params),
// A get whose result is what `Call` on the object gives.
#define PV_RESULT_ENTRY(Name, Id, Result, Call)                                                \
    FuncDesc{#Name, Id, InvokeKind::PropertyGet, "", {}, VarTraits<Result>::Type,              \
             [](IDispatch& self, std::span<const Variant>, Variant& result) {                  \
                 return Guarded<kErrorInterface>([&] { result = VarTraits<Result>::To(Self(self).Call); }); \
             }},
// A method of one argument, the name of the file that `Call` on the object writes.
#define PV_FILE_ENTRY(Name, Id, Call)                                                          \
    FuncDesc{#Name, Id, InvokeKind::Func, "FileName", kParamTypes<BSTR>, {},                    \
             [](IDispatch& self, std::span<const Variant> args, Variant&) {                    \
                 return Guarded<kErrorInterface>([&] { const BSTR& file = args[0].Text(); Self(self).Call; }); \
             }},
#define PV_IMAGE(Name, Id, Kind, Format) PV_RESULT_ENTRY(Name, Id, Variant, ImageBytes(TOutputKind::Kind, Format))
// The file in the call text binds to the local that PV_FILE_ENTRY declares from args[0] inside its
// lambda.
#define PV_SAVE(Name, Id, Kind, Format) PV_FILE_ENTRY(Name, Id, SaveImage(TOutputKind::Kind, Format, file))
#define PV_SVG(Name, Id, Kind) PV_RESULT_ENTRY(Name, Id, BSTR, SVGText(TOutputKind::Kind))
#define PV_SAVE_SVG(Name, Id, Kind) PV_FILE_ENTRY(Name, Id, SaveSVG(TOutputKind::Kind, file))
// The help lines are memberhelp.cpp's.
#define PV_HELP(...)
#define PV_HELP_DEFAULT(...)
#define PV_HELP_RANGE(...)

constexpr FuncDesc kFunctionTable[] = {
#include "automation/members.def"
};

namespace added {
// Shadows the outer constant: the macros name kErrorInterface unqualified, so entries expanded in
// this namespace report IID_IDraw2.
constexpr const GUID& kErrorInterface = IID_IDraw2;
constexpr FuncDesc kFunctionTable[] = {
#include "automation/members2.def"
};
}  // namespace added

template <std::size_t N, std::size_t M>
constexpr std::array<FuncDesc, N + M> Joined(const FuncDesc (&first)[N], const FuncDesc (&then)[M]) {
    std::array<FuncDesc, N + M> all{};
    // ranges::copy returns the iterator just past the last element copied; the second copy starts
    // there. With N = 341, the first own entry lands at index 341.
    std::ranges::copy(then, std::ranges::copy(first, all.begin()).out);
    return all;
}

// IDraw2 derives from IDraw: its table is IDraw's followed by its own entries.
constexpr auto kFunctionTable2 = Joined(kFunctionTable, added::kFunctionTable);

#undef PV_PROPERTY
#undef PV_READONLY
#undef PV_GETTER
#undef PV_METHOD
#undef PV_IMAGE
#undef PV_SAVE
#undef PV_SVG
#undef PV_SAVE_SVG
// Each member macro now adds one, so including members.def again sums its member lines.
#define PV_PROPERTY(...) +1
#define PV_READONLY(...) +1
#define PV_GETTER(...) +1
#define PV_METHOD(...) +1
#define PV_IMAGE(...) +1
#define PV_SAVE(...) +1

constexpr std::size_t kMemberCount = 0
#include "automation/members.def"
    ;

// A read-write property is one member but two accessors, so together with the next assertion
// members.def holds 341 - 204 = 137 of them.
static_assert(kMemberCount == 204, "IDraw has 204 members");
static_assert(std::size(kFunctionTable) == 341, "IDraw has 341 accessors");

}  // namespace

std::span<const FuncDesc> DrawFunctionTable() { return kFunctionTable; }

// Built on the first call and kept for the life of the process. Later calls return the same slots.
std::span<const TypedSlotFn> DrawTypedSlots() {
    static const auto slots = MakeTypedSlots<kFunctionTable>();
    return slots;
}

std::span<const FuncDesc> Draw2FunctionTable() { return kFunctionTable2; }

std::span<const TypedSlotFn> Draw2TypedSlots() {
    // IDraw's slots followed by IDraw2's own, the same order in which Joined lays out
    // kFunctionTable2.
    static const std::vector<TypedSlotFn> slots = [] {
        std::vector<TypedSlotFn> all(DrawTypedSlots().begin(), DrawTypedSlots().end());
        const auto own = MakeTypedSlots<added::kFunctionTable>();
        all.insert(all.end(), own.begin(), own.end());
        return all;
    }();
    return slots;
}

// Built from the joined table, so it describes the IDraw2 members as well as those inherited from
// IDraw.
const TypeInfo& DrawTypeInfo() {
    static const TypeInfo info(kFunctionTable2);
    return info;
}

}  // namespace pv
