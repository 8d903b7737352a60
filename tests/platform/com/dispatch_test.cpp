// GetIDsOfNames and Invoke through a small table-served object, called the way a
// script host calls (InvokeMember lays the arguments out in the runtime's order).
#include "platform/com/client.h"
#include "platform/com/typed.h"
#include "tests/platform/com/variant_print.h"

#include <gtest/gtest.h>

#include <array>

namespace pv {
namespace {

// These forward declarations let Sample's constructor use the table, whose handlers in turn cast
// to Sample.
class Sample;
const TypeInfo& SampleInfo();

// The dispatch behaviour comes from the table in SampleInfo, and this class only answers interface
// queries and counts references.
class Sample final : public DispatchFrom<IDispatch>, public RefCounted<Sample> {
public:
    Sample() : DispatchFrom(SampleInfo()) {}
    HRESULT QueryInterface(const GUID& iid, void** object) override {
        *object = iid == IID_IUnknown || iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }

    // The state read and written through the Value property.
    std::int32_t value = 0;
};

// The handlers receive the object as IDispatch&, and this cast reaches Sample's field.
Sample& Self(IDispatch& d) { return static_cast<Sample&>(d); }

constexpr std::array<TypeDesc, 1> kI4{VarTraits<std::int32_t>::Type};
constexpr std::array<TypeDesc, 2> kScaleParams{VarTraits<double>::Type, VarTraits<std::int32_t>::Type};
constexpr std::array<TypeDesc, 1> kItemParams{VarTraits<std::uint16_t>::Type};

// Each row gives the name, the DISPID, the kind, the parameter names separated by blanks, the
// parameter types, the result type and the handler. The get and put of Value share DISPID 1.
constexpr FuncDesc kSampleFunctions[] = {
    {"Value", 1, InvokeKind::PropertyGet, "", {}, VarTraits<std::int32_t>::Type,
     [](IDispatch& d, std::span<const Variant>, Variant& r) { r = Variant(Self(d).value); return S_OK; }},
    {"Value", 1, InvokeKind::PropertyPut, "Value", kI4, {},
     [](IDispatch& d, std::span<const Variant> a, Variant&) {
         Self(d).value = VarTraits<std::int32_t>::From(a[0]);
         return S_OK;
     }},
    {"Scale", 2, InvokeKind::Func, "Factor Offset", kScaleParams, VarTraits<double>::Type,
     [](IDispatch& d, std::span<const Variant> a, Variant& r) {
         r = Variant(Self(d).value * a[0].Real() + double(a[1].Integer()));
         return S_OK;
     }},
    {"Item", 3, InvokeKind::PropertyGet, "Index", kItemParams, VarTraits<BSTR>::Type,
     [](IDispatch&, std::span<const Variant> a, Variant& r) {
         // The result is a string of Index 'x' characters.
         r = Variant(BSTR(std::size_t(a[0].Integer()), u'x'));
         return S_OK;
     }},
    {"Fail", 4, InvokeKind::Func, "", {}, {},
     [](IDispatch&, std::span<const Variant>, Variant& r) {
         r = Variant(std::int32_t(1));  // a partial result must not reach the caller
         // The record set here is what Invoke places into the exception report.
         SetErrorInfo({IID_NULL, u"Sample.Object", u"It broke."});
         return E_UNEXPECTED;
     }},
};

const TypeInfo& SampleInfo() {
    // The table's type info is built on the first call and then shared.
    static const TypeInfo info(kSampleFunctions);
    return info;
}

class DispatchTest : public testing::Test {
protected:
    // The fixture owns the reference, and d borrows the object for the whole test.
    ComPtr<Sample> object = MakeComObject<Sample>();
    IDispatch& d = *object;

    InvokeResult Call(std::u16string_view name, std::uint16_t flags, std::vector<Variant> args = {}) {
        // InvokeByName resolves the name, then invokes with the arguments in declared order.
        return InvokeByName(d, name, flags, args);
    }
};

TEST_F(DispatchTest, NamesAreFoundWithoutRegardToCase) {
    // The first name is the member. The rest are its parameters, whose ids are their positions in
    // "Factor Offset", so offset is 1 and FACTOR is 0.
    std::array<std::u16string_view, 3> names{u"sCALE", u"offset", u"FACTOR"};
    std::array<DISPID, 3> ids{};
    EXPECT_EQ(d.GetIDsOfNames(IID_NULL, names, 0, ids), S_OK);
    EXPECT_EQ(ids, (std::array<DISPID, 3>{2, 1, 0}));

    std::array<std::u16string_view, 2> bad{u"Scale", u"Nope"};
    std::array<DISPID, 2> badIds{};
    EXPECT_EQ(d.GetIDsOfNames(IID_NULL, bad, 0, badIds), DISP_E_UNKNOWNNAME);
    // The known name still gets its id, the unknown one gets DISPID_UNKNOWN, and the whole call
    // reports the failure.
    EXPECT_EQ(badIds, (std::array<DISPID, 2>{2, DISPID_UNKNOWN}));

    // Only whole names match: no prefixes, no longer names, no empty name, and the accented letter
    // does not fold to 'a'.
    for (std::u16string_view name : {u"Valu", u"Values", u"", u"V\u00E1lue"}) {
        DISPID id = 0;
        EXPECT_EQ(d.GetIDsOfNames(IID_NULL, {&name, 1}, 0, {&id, 1}), DISP_E_UNKNOWNNAME);
        EXPECT_EQ(id, DISPID_UNKNOWN);
    }
    std::u16string_view value = u"value";
    DISPID id = 0;
    // Any interface id other than IID_NULL is refused.
    EXPECT_EQ(d.GetIDsOfNames(MakeGuid("00000001-0000-0000-0000-000000000000"), {&value, 1}, 0, {&id, 1}),
              DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, PutGetAndMethodWithArgumentsInDeclaredOrder) {
    EXPECT_EQ(Call(u"Value", DISPATCH_PROPERTYPUT, {u"7"}).hr, S_OK);  // text coerced to I4
    EXPECT_EQ(Call(u"Value", DISPATCH_PROPERTYGET).Value, Variant(std::int32_t(7)));
    // A script host reads with METHOD | PROPERTYGET.
    EXPECT_EQ(Call(u"value", DISPATCH_METHOD | DISPATCH_PROPERTYGET).Value, Variant(std::int32_t(7)));
    // Factor 2 is coerced to double and Offset 1.5 to I4, which rounds to 2, so 7 * 2 + 2 = 16.
    const InvokeResult r = Call(u"Scale", DISPATCH_METHOD, {std::int32_t(2), 1.5});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.Value, Variant(16.0));  // 7 * 2 + round(1.5)
    // The I4 index 3 is coerced to UI2, and the result is three 'x'.
    EXPECT_EQ(Call(u"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {std::int32_t(3)}).Value, Variant(u"xxx"));
}

TEST_F(DispatchTest, NamedArgumentsTakeTheirPositions) {
    Call(u"Value", DISPATCH_PROPERTYPUT, {std::int32_t(10)});
    // Scale(Offset:=3, Factor:=2)
    const InvokeResult r = InvokeMember(d, 2, DISPATCH_METHOD, {}, {{1, std::int32_t(3)}, {0, 2.0}});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.Value, Variant(23.0));
    // Scale(2, Factor:=2): the factor is given twice
    EXPECT_EQ(InvokeMember(d, 2, DISPATCH_METHOD, std::vector<Variant>{2.0}, {{0, 2.0}}).hr, DISP_E_PARAMNOTFOUND);
}

TEST_F(DispatchTest, DispatchFaultsGiveTheirCodes) {
    struct Case {
        const char16_t* name;
        std::uint16_t flags;
        std::vector<Variant> args;
        HRESULT hr;
        // Checked only for type-mismatch and overflow rows. Positions count in declared order, so
        // Factor is 0 and Offset is 1.
        unsigned argErr;
    };
    const Case cases[] = {
        {u"Nothing", DISPATCH_METHOD, {}, DISP_E_UNKNOWNNAME, 0},
        {u"Scale", DISPATCH_PROPERTYPUT, {1.0}, DISP_E_MEMBERNOTFOUND, 0},   // no put
        {u"Item", DISPATCH_PROPERTYPUT, {1.0}, DISP_E_MEMBERNOTFOUND, 0},    // read-only
        {u"Fail", DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND, 0},       // a method, not a property
        {u"Value", DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 0},
        {u"Value", 0, {}, DISP_E_MEMBERNOTFOUND, 0},
        {u"Scale", DISPATCH_METHOD, {1.0}, DISP_E_BADPARAMCOUNT, 0},
        {u"Scale", DISPATCH_METHOD, {1.0, 2, 3}, DISP_E_BADPARAMCOUNT, 0},
        {u"Value", DISPATCH_PROPERTYGET, {1}, DISP_E_BADPARAMCOUNT, 0},
        {u"Value", DISPATCH_PROPERTYPUT, {}, DISP_E_PARAMNOTFOUND, 0},
        {u"Scale", DISPATCH_METHOD, {1.0, u"two"}, DISP_E_TYPEMISMATCH, 1},
        {u"Scale", DISPATCH_METHOD, {SafeArray{}, 1}, DISP_E_TYPEMISMATCH, 0},
        {u"Scale", DISPATCH_METHOD, {1.0, std::int64_t(1) << 33}, DISP_E_OVERFLOW, 1},
        {u"Item", DISPATCH_PROPERTYGET, {-1}, DISP_E_OVERFLOW, 0},
        {u"Value", DISPATCH_PROPERTYPUT, {1e10}, DISP_E_OVERFLOW, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        const InvokeResult r = Call(c.name, c.flags, c.args);
        EXPECT_EQ(r.hr, c.hr);
        // No failure leaves a partial value behind.
        EXPECT_TRUE(r.Value.IsEmpty());
        if (c.hr == DISP_E_TYPEMISMATCH || c.hr == DISP_E_OVERFLOW) {
            EXPECT_EQ(r.ArgErr, c.argErr);
        }
    }
    // A put must carry its value as the named argument DISPID_PROPERTYPUT.
    const Variant value(std::int32_t(1));
    // The value is passed only as a positional argument, without the DISPID_PROPERTYPUT name.
    EXPECT_EQ(d.Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, DispParams{{&value, 1}, {}}, nullptr, nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
    // The value is still 0, so the refused put changed nothing.
    EXPECT_EQ(Call(u"Value", DISPATCH_PROPERTYGET).Value, Variant(std::int32_t(0)));
}

TEST_F(DispatchTest, MemberFailureArrivesAsExceptionWithItsRecord) {
    const InvokeResult r = Call(u"fail", DISPATCH_METHOD);
    // The handler's E_UNEXPECTED becomes DISP_E_EXCEPTION, with that code kept in Scode.
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(r.Excep.Scode, E_UNEXPECTED);
    EXPECT_EQ(r.Excep.Description, u"It broke.");
    EXPECT_EQ(r.Excep.Source, u"Sample.Object");
    EXPECT_TRUE(r.Value.IsEmpty());
    EXPECT_FALSE(GetErrorInfo().has_value());  // the record went into the report
}

TEST_F(DispatchTest, TypeInfoDescribesTheTable) {
    unsigned count = 0;
    EXPECT_EQ(d.GetTypeInfoCount(count), S_OK);
    EXPECT_EQ(count, 1u);
    const TypeInfo* info = nullptr;
    // Only index 0 holds type info.
    EXPECT_EQ(d.GetTypeInfo(1, 0, info), DISP_E_BADINDEX);
    ASSERT_EQ(d.GetTypeInfo(0, 0, info), S_OK);
    const FuncDesc* item = info->Find(3, InvokeKind::PropertyGet);
    ASSERT_NE(item, nullptr);
    // The parameter is described by its type name, UI2 for the uint16 index.
    EXPECT_EQ(item->Params[0].Name, "UI2");
    // DISPID 3 has no put row.
    EXPECT_EQ(info->Find(3, InvokeKind::PropertyPut), nullptr);
}

}  // namespace
}  // namespace pv
