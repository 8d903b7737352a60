// The typed slots of IDraw and IDraw2, what a compiled client calls, against
// Invoke on the same DISPID: the same values, the same effects, the same failures.
// IDraw2's table starts with IDraw's, so the tests call through IDraw2's.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "automation/draw.h"
#include "platform/com/client.h"
#include "platform/text/utf.h"
#include "tests/platform/com/variant_print.h"

namespace pv {
namespace {

// A typed face over a fresh object, and calls through its slots by member name.
class TypedTableTest : public testing::Test {
protected:
    // A new object for each test; the face passes it to every slot as that slot's first argument.
    ComPtr<Tdraw> object = Tdraw::Create();
    TypedFace face{nullptr, object.get(), nullptr};

    // A property's get and put share a name, so a slot is found by name and kind; if none matches,
    // a failure is recorded and slot 0 is returned.
    static std::size_t SlotOf(std::string_view name, InvokeKind kind) {
        const auto table = Draw2FunctionTable();
        for (std::size_t i = 0; i < table.size(); ++i)
            if (table[i].Name == name && table[i].Kind == kind) return i;
        ADD_FAILURE() << "no slot " << name;
        return 0;
    }

    template <class... A>
    HRESULT Slot(std::string_view name, InvokeKind kind, A... args) {
        using Fn = HRESULT(PV_STDCALL*)(TypedFace*, A...);
        // The function type comes from the C++ types of the arguments, so each one must be exactly
        // the slot's type: std::int16_t for a VARIANT_BOOL, std::uint16_t for an index,
        // std::int32_t for an enumeration.
        return reinterpret_cast<Fn>(Draw2TypedSlots()[SlotOf(name, kind)])(&face, args...);
    }
};

// The owned texts a test passes as BSTR arguments.
struct Text {
    WireText p = nullptr;
    // Takes ownership of a copy of the text; a temporary Text lives to the end of the full
    // expression, so its pointer stays valid for the whole slot call.
    explicit Text(const BSTR& s) { ToWireText(s, &p); }
    ~Text() { FreeWireText(p); }
    // Copying is deleted so that the text is never freed twice.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
};

template <class T>
Variant GetThrough(TypedFace& face, TypedSlotFn slot, HRESULT& hr) {
    using Fn = HRESULT(PV_STDCALL*)(TypedFace*, T*);
    // A text result belongs to the caller: it is copied into a Variant and then freed.
    if constexpr (std::is_same_v<T, WireText>) {
        WireText text = nullptr;
        hr = reinterpret_cast<Fn>(slot)(&face, &text);
        Variant v(FromWireText(text));
        FreeWireText(text);
        return v;
    } else if constexpr (std::is_same_v<T, WireVariant>) {
        // The wire variant is allocated before the call and freed by the deleter whatever the slot
        // returns.
        std::unique_ptr<WireVariant, void (*)(WireVariant*)> v(NewWireVariant(), DeleteWireVariant);
        hr = reinterpret_cast<Fn>(slot)(&face, v.get());
        return FromWireVariant(*v);
    } else {
        // Value-initialised, so a slot that writes nothing reads as zero.
        T value{};
        hr = reinterpret_cast<Fn>(slot)(&face, &value);
        return Variant(value);
    }
}

// A parameterless get through its slot, as the Variant Invoke would give.
Variant TypedGet(TypedFace& face, std::size_t index, HRESULT& hr) {
    const TypedSlotFn slot = Draw2TypedSlots()[index];
    switch (Draw2FunctionTable()[index].Result.vt) {
    case VT_I4: return GetThrough<std::int32_t>(face, slot, hr);
    case VT_R4: return GetThrough<float>(face, slot, hr);
    case VT_R8: return GetThrough<double>(face, slot, hr);
    case VT_BOOL: {
        // A VARIANT_BOOL comes back as a 16-bit integer (-1 for true); it is turned into a real
        // bool so that it compares equal to Invoke's result.
        const Variant v = GetThrough<std::int16_t>(face, slot, hr);
        return Variant(v.Integer() != 0);
    }
    case VT_BSTR: return GetThrough<WireText>(face, slot, hr);
    case VT_VARIANT: return GetThrough<WireVariant>(face, slot, hr);
    // Result types without a case here are recorded as failures, not read.
    default: ADD_FAILURE() << "untested result type"; return {};
    }
}

// What a failing slot leaves in its result, read back as TypedGet reads it.
Variant ResultCleared(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR: return Variant(u"");
    case VT_VARIANT: return Variant();
    case VT_BOOL: return Variant(false);
    case VT_R4: return Variant(0.0f);
    case VT_R8: return Variant(0.0);
    default: return Variant(0);
    }
}

bool IsParameterlessGet(const FuncDesc& f) { return f.Kind == InvokeKind::PropertyGet && f.Params.empty(); }

// Every parameterless get of two objects, one read through the slots and one through
// Invoke, must agree; CreateGUID is new on every call and is compared by shape. A
// get that fails leaves a slot's result cleared where Invoke gives none.
void ExpectSameState(TypedFace& typed, IDispatch& late) {
    // Walks the whole IDraw2 table, which covers IDraw's members as well.
    const auto table = Draw2FunctionTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const FuncDesc& f = table[i];
        if (!IsParameterlessGet(f)) continue;
        HRESULT hr = E_FAIL;
        const Variant got = TypedGet(typed, i, hr);
        // The same member is read by DISPID on the other object through Invoke.
        const InvokeResult expected = InvokeMember(late, f.MemberId, DISPATCH_PROPERTYGET, {});
        // A slot's failure HRESULT must equal the scode that Invoke puts in its exception record.
        EXPECT_EQ(hr, expected.ok() ? S_OK : expected.Excep.Scode) << f.Name;
        if (f.Name == "CreateGUID") {
            // Two fresh GUIDs have the same length but never the same text.
            EXPECT_EQ(got.Text().size(), expected.Value.Text().size());
            EXPECT_NE(got, expected.Value);
        } else if (expected.ok()) {
            EXPECT_EQ(got, expected.Value) << f.Name;
        } else {
            // On failure Invoke gives no value, while the slot's result must still hold the
            // cleared value for its type.
            EXPECT_EQ(got, ResultCleared(f.Result.vt)) << f.Name;
        }
    }
}

TEST_F(TypedTableTest, ParameterlessGetsEqualInvoke) {
    // The typed call on this object and the C++ method on the twin must leave the same state.
    EXPECT_EQ(Slot("AddData", InvokeKind::Func, Text(u"North").p, 120.5, Text(u"FF0000").p), S_OK);
    auto twin = Tdraw::Create();
    twin->AddData(u"North", 120.5, u"FF0000");
    ExpectSameState(face, *twin);
}

// Each step done through a slot on one object and through Invoke on another;
// afterwards every readable value of both is the same.
TEST_F(TypedTableTest, PutsAndMethodsWithArgumentsEqualInvoke) {
    auto twin = Tdraw::Create();
    // The slot is called first and Invoke second; both must return S_OK, including for the texts
    // "nope" and "bad", and ExpectSameState checks the effects afterwards.
    const auto both = [&](std::u16string_view name, std::uint16_t flags, std::vector<Variant> args, auto typed) {
        EXPECT_EQ(typed(), S_OK) << ToUtf8(name);
        EXPECT_EQ(InvokeByName(*twin, name, flags, args).hr, S_OK) << ToUtf8(name);
    };
    constexpr auto put = InvokeKind::PropertyPut;
    constexpr auto func = InvokeKind::Func;
    both(u"Width", DISPATCH_PROPERTYPUT, {Variant(70000)}, [&] { return Slot("Width", put, 70000); });
    both(u"BGColor", DISPATCH_PROPERTYPUT, {Variant(u"00FF00")}, [&] { return Slot("BGColor", put, Text(u"00FF00").p); });
    both(u"LineGraphTextColor", DISPATCH_PROPERTYPUT, {Variant(u"nope")},
         [&] { return Slot("LineGraphTextColor", put, Text(u"nope").p); });
    // The slot gets 1 while Invoke gets true, so a VARIANT_BOOL of 1 must count as true.
    both(u"ShowGrid", DISPATCH_PROPERTYPUT, {Variant(true)}, [&] { return Slot("ShowGrid", put, std::int16_t(1)); });
    both(u"StartAngle", DISPATCH_PROPERTYPUT, {Variant(12.5f)}, [&] { return Slot("StartAngle", put, 12.5f); });
    both(u"YTop", DISPATCH_PROPERTYPUT, {Variant(1e300)}, [&] { return Slot("YTop", put, 1e300); });
    both(u"GridStyle", DISPATCH_PROPERTYPUT, {Variant(7)}, [&] { return Slot("GridStyle", put, 7); });
    both(u"PointStyle", DISPATCH_PROPERTYPUT, {Variant(3)}, [&] { return Slot("PointStyle", put, 3); });
    both(u"StackedTextAlign", DISPATCH_PROPERTYPUT, {Variant(4)}, [&] { return Slot("StackedTextAlign", put, 4); });
    both(u"RNDColor", DISPATCH_PROPERTYPUT, {Variant(500)}, [&] { return Slot("RNDColor", put, 500); });
    both(u"AddData", DISPATCH_METHOD, {Variant(u"A"), Variant(2.5), Variant(u"0000FF")},
         [&] { return Slot("AddData", func, Text(u"A").p, 2.5, Text(u"0000FF").p); });
    both(u"AddPoint", DISPATCH_METHOD, {Variant(1.0), Variant(2.0), Variant(u"FF0000"), Variant(u"L")},
         [&] { return Slot("AddPoint", func, 1.0, 2.0, Text(u"FF0000").p, Text(u"L").p); });
    both(u"AddText", DISPATCH_METHOD, {Variant(u"t"), Variant(5), Variant(6), Variant(45.0f)},
         [&] { return Slot("AddText", func, Text(u"t").p, 5, 6, 45.0f); });
    both(u"AddExtraLine", DISPATCH_METHOD,
         {Variant(1), Variant(2), Variant(3), Variant(4), Variant(2), Variant(gsDash), Variant(u"bad")},
         [&] { return Slot("AddExtraLine", func, 1, 2, 3, 4, 2, std::int32_t(gsDash), Text(u"bad").p); });
    both(u"AddMarker", DISPATCH_METHOD, {Variant(1.0), Variant(2.0), Variant(psxDiamond), Variant(9), Variant(u"00FF00")},
         [&] { return Slot("AddMarker", func, 1.0, 2.0, std::int32_t(psxDiamond), 9, Text(u"00FF00").p); });
    both(u"SetImageMapParams", DISPATCH_METHOD, {Variant(u"m"), Variant(true), Variant(false), Variant(true)},
         [&] { return Slot("SetImageMapParams", func, Text(u"m").p, std::int16_t(-1), std::int16_t(0), std::int16_t(5)); });
    both(u"AddMapArea", DISPATCH_METHOD, {Variant(u"u"), Variant(u"h"), Variant(u"x")},
         [&] { return Slot("AddMapArea", func, Text(u"u").p, Text(u"h").p, Text(u"x").p); });
    both(u"DummyGraph", DISPATCH_METHOD, {Variant(gtBar)}, [&] { return Slot("DummyGraph", func, std::int32_t(gtBar)); });
    ExpectSameState(face, *twin);
}

// Gets with arguments, results of every type they have.
TEST_F(TypedTableTest, GetsAndMethodsWithArgumentsReturnWhatInvokeReturns) {
    object->AddData(u"North", 1.1, u"123456");
    WireText text = nullptr;
    // Index 0 is the first data item, the one added just above.
    EXPECT_EQ(Slot("ReadName", InvokeKind::PropertyGet, std::uint16_t(0), &text), S_OK);
    EXPECT_EQ(FromWireText(text), u"North");
    FreeWireText(text);
    float value = 0;
    EXPECT_EQ(Slot("ReadValue", InvokeKind::PropertyGet, std::uint16_t(0), &value), S_OK);
    EXPECT_EQ(Variant(value), InvokeByName(*object, u"ReadValue", DISPATCH_PROPERTYGET, std::vector<Variant>{Variant(0)}).Value);
    EXPECT_EQ(Slot("OLEColorToStr", InvokeKind::Func, std::uint32_t(0x80112233), &text), S_OK);
    // 0x80112233 is read with its low byte 0x33 as red, then 0x22 as green and 0x11 as blue,
    // written red first as 332211; the high byte plays no part in the result.
    EXPECT_EQ(FromWireText(text), u"332211");
    FreeWireText(text);
    EXPECT_EQ(Slot("Base64Out", InvokeKind::Func, std::int32_t(gtPie), std::int32_t(ifGIF), &text), S_OK);
    EXPECT_EQ(Variant(FromWireText(text)),
              InvokeByName(*object, u"Base64Out", DISPATCH_METHOD, std::vector<Variant>{Variant(gtPie), Variant(ifGIF)}).Value);
    FreeWireText(text);
    // A bitmap handle is the system's (none on Linux): the slot fails or succeeds as Invoke does.
    BMPHandleResult handle = 0;
    const InvokeResult late = InvokeByName(*object, u"BMPHandle", DISPATCH_PROPERTYGET, std::vector<Variant>{Variant(gtLine)});
    // The two paths must agree on success or on the scode, whichever happens.
    EXPECT_EQ(Slot("BMPHandle", InvokeKind::PropertyGet, std::int32_t(gtLine), &handle),
              late.ok() ? S_OK : late.Excep.Scode);
}

TEST_F(TypedTableTest, FailuresGiveUnexpectedWithTheRecord) {
    // A non-null pointer goes in, so the test can see that the slot writes null on failure.
    WireText text = reinterpret_cast<WireText>(&face);  // must be cleared, not left dangling
    // Graph type 9 is invalid, so the slot fails with E_UNEXPECTED.
    EXPECT_EQ(Slot("Base64Out", InvokeKind::Func, std::int32_t(9), std::int32_t(ifPNG), &text), E_UNEXPECTED);
    EXPECT_EQ(text, nullptr);
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Description, u"Invalid graph type.");
    EXPECT_EQ(info->Source, kProgID);
    // Base64Out belongs to IDraw, so the record names IID_IDraw.
    EXPECT_EQ(info->Interface, IID_IDraw);
    // The slot fails because the folder does not exist, and it must again leave an error record.
    EXPECT_EQ(Slot("SavePNGPie", InvokeKind::Func, Text(u"/no/such/folder/x.png").p), E_UNEXPECTED);
    ASSERT_TRUE((GetErrorInfo()).has_value());
}

TEST_F(TypedTableTest, NullPointersAreRefusedOrReadAsEmptyText) {
    // The title is set first, so the null put below can be seen to replace it with empty text.
    object->Graph->FTitle = u"kept";
    EXPECT_EQ(Slot("Title", InvokeKind::PropertyGet, static_cast<WireText*>(nullptr)), E_POINTER);
    EXPECT_EQ(Slot("Width", InvokeKind::PropertyGet, static_cast<std::int32_t*>(nullptr)), E_POINTER);
    EXPECT_EQ(Slot("PNGPie", InvokeKind::PropertyGet, static_cast<WireVariant*>(nullptr)), E_POINTER);
    EXPECT_EQ(Slot("Version", InvokeKind::PropertyGet, static_cast<WireText*>(nullptr)), E_POINTER);
    using Fn = HRESULT(PV_STDCALL*)(TypedFace*, std::int32_t);
    // A null face is refused just as a null result pointer is.
    EXPECT_EQ(reinterpret_cast<Fn>(Draw2TypedSlots()[SlotOf("Width", InvokeKind::PropertyPut)])(nullptr, 5), E_POINTER);
    // A null BSTR is the empty text.
    EXPECT_EQ(Slot("Title", InvokeKind::PropertyPut, WireText(nullptr)), S_OK);
    EXPECT_EQ(object->Graph->FTitle, u"");
    // Null texts are read as empty, so the item is added and counted.
    EXPECT_EQ(Slot("AddData", InvokeKind::Func, WireText(nullptr), 1.0, WireText(nullptr)), S_OK);
    EXPECT_EQ(object->DataCount(), 1);
}

// One table serves both interfaces: IDraw's slots are the first of IDraw2's,
// the very same functions, and IDraw2's own follow in its table order.
TEST_F(TypedTableTest, IDraw2SlotsAreIDrawsFollowedByItsOwn) {
    const auto idraw = DrawTypedSlots();
    const auto idraw2 = Draw2TypedSlots();
    ASSERT_EQ(idraw.size(), DrawFunctionTable().size());
    ASSERT_EQ(idraw2.size(), Draw2FunctionTable().size());
    // The first slots of IDraw2 are the very same functions as IDraw's, not copies.
    for (std::size_t i = 0; i < idraw.size(); ++i) EXPECT_EQ(idraw2[i], idraw[i]) << DrawFunctionTable()[i].Name;
    for (std::size_t i = idraw.size(); i < idraw2.size(); ++i)
        EXPECT_EQ(std::ranges::count(idraw2, idraw2[i]), 1) << Draw2FunctionTable()[i].Name;
}

TEST_F(TypedTableTest, IDraw2MembersThroughTheirSlots) {
    double scale = 0;
    EXPECT_EQ(Slot("Scale", InvokeKind::PropertyPut, 2.5), S_OK);
    // The NaN put succeeds but is ignored: the get below still reads 2.5.
    EXPECT_EQ(Slot("Scale", InvokeKind::PropertyPut, std::numeric_limits<double>::quiet_NaN()), S_OK);
    EXPECT_EQ(Slot("Scale", InvokeKind::PropertyGet, &scale), S_OK);
    EXPECT_EQ(scale, 2.5);
    EXPECT_EQ(Slot("Scale", InvokeKind::PropertyPut, 9.0), S_OK);
    // 9.0 is held to 4.0.
    EXPECT_EQ(object->Graph->FScale, 4.0);
    std::int16_t alt = 0;
    EXPECT_EQ(Slot("IMAlt", InvokeKind::PropertyPut, std::int16_t(3)), S_OK);
    EXPECT_EQ(Slot("IMAlt", InvokeKind::PropertyGet, &alt), S_OK);
    // A put of 3 is stored as true and read back as the VARIANT_BOOL -1.
    EXPECT_EQ(alt, -1);
    EXPECT_TRUE(object->Graph->FIMAlt);

    // The documents and texts: what Invoke gives, text or failure.
    for (const char* name : {"SVGPie", "SVGBar", "SVGLine", "SVGStackedBar", "AltText", "DataTableHTML"}) {
        // Starts non-null, so a failing get can be seen to clear it to null.
        WireText text = reinterpret_cast<WireText>(&face);
        const HRESULT hr = Slot(name, InvokeKind::PropertyGet, &text);
        const InvokeResult late = InvokeByName(*object, FromUtf8(name), DISPATCH_PROPERTYGET);
        EXPECT_EQ(hr, late.ok() ? S_OK : late.Excep.Scode) << name;
        if (late.ok()) EXPECT_EQ(Variant(FromWireText(text)), late.Value) << name;
        else EXPECT_EQ(text, nullptr) << name;
        // Only a successful get leaves text to free; on failure the slot wrote null.
        FreeWireText(late.ok() ? text : nullptr);
    }
    EXPECT_EQ(Slot("SaveSVGLine", InvokeKind::Func, Text(u"/no/such/folder/x.svg").p), E_UNEXPECTED);
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    // SaveSVGLine is one of IDraw2's own members, so the record names IID_IDraw2.
    EXPECT_EQ(info->Interface, IID_IDraw2);
    EXPECT_EQ(Slot("SVGPie", InvokeKind::PropertyGet, static_cast<WireText*>(nullptr)), E_POINTER);
}

}  // namespace
}  // namespace pv
