// Tdraw through IDispatch, as a script host drives it: conversions of the
// properties, the data and computed members, defaults and the error path.
#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>

#include "automation/draw.h"
#include "platform/com/client.h"
#include "platform/errors.h"
#include "platform/text/utf.h"
#include "tests/platform/com/variant_print.h"

namespace pv {
namespace {

// Each test gets its own Tdraw. engine is the object the properties write, so tests can check its
// fields directly.
class DrawTest : public testing::Test {
protected:
    ComPtr<Tdraw> object = Tdraw::Create();
    Tdraw& draw = *object;
    TPlotvane& engine = *draw.Graph;
    // The helpers call whatever target points at. PutsAreAbsorbedByTheirRules points it at a fresh
    // object for each case and then back again.
    IDispatch* target = object.get();  // what the helpers call

    InvokeResult Invoke(std::u16string_view name, std::uint16_t flags, std::vector<Variant> args) {
        return InvokeByName(*target, name, flags, args);
    }
    Variant Get(std::u16string_view name, std::vector<Variant> args = {}) {
        // Asks for a property get or a method, because members like ReadName take arguments. A
        // failure is reported with the member's name and its exception text, and the test goes on.
        InvokeResult r = Invoke(name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args));
        EXPECT_EQ(r.hr, S_OK) << ToUtf8(name) << ": " << ToUtf8(r.Excep.Description);
        return r.Value;
    }
    void Put(std::u16string_view name, Variant value) {
        EXPECT_EQ(Invoke(name, DISPATCH_PROPERTYPUT, {std::move(value)}).hr, S_OK) << ToUtf8(name);
    }
    Variant Call(std::u16string_view name, std::vector<Variant> args = {}) {
        InvokeResult r = Invoke(name, DISPATCH_METHOD, std::move(args));
        EXPECT_EQ(r.hr, S_OK) << ToUtf8(name) << ": " << ToUtf8(r.Excep.Description);
        return r.Value;
    }
};

// Builds a 32-bit integer Variant explicitly, so the argument's automation type is always I4.
Variant I4(std::int32_t v) { return Variant(v); }

struct PutCase {
    const char16_t* property;
    Variant before;  // put first (EMPTY: nothing)
    Variant put;
    Variant expected;
};

// Each case on a fresh object: optional first value, the put, what the get returns.
TEST_F(DrawTest, PutsAreAbsorbedByTheirRules) {
    // The 16-bit properties keep the low bits: 70000 is 65536 + 4464, so Width reads 4464, -1
    // reads 65535, and 65536 + 7 reads 7. Colours read back as six upper-case hex digits. A bad
    // colour text either keeps the old value or becomes black or white, depending on the property.
    const PutCase cases[] = {
        {u"Width", {}, I4(70000), I4(4464)},  // low 16 bits
        {u"Width", {}, I4(-1), I4(65535)},
        {u"PointSize", {}, I4(65536 + 7), I4(7)},
        {u"BarWidth", {}, I4(-1), I4(-1)},  // signed 32-bit, unchanged
        {u"LineGraphTextX", {}, I4(INT32_MIN), I4(INT32_MIN)},
        {u"JPegQuality", {}, I4(356), I4(356)},  // stored whole; the encoder takes the low byte
        {u"LabelSize", {}, I4(-3), I4(-3)},      // font size unchecked
        {u"ShowLegend", {}, I4(1), Variant(true)},
        {u"ShowGrid", {}, I4(2), Variant(true)},
        {u"ShowLabel", {}, I4(0), Variant(false)},
        {u"BGColor", {}, u"#ff0000", u"FF0000"},
        {u"BGColor", u"123456", u"not a colour", u"123456"},  // kept
        {u"BGColor", u"123456", u"", u"000000"},              // empty text is black
        {u"LabelColor", u"abcdef", u"#", u"ABCDEF"},
        {u"LineGraphTextColor", u"123456", u"nope", u"000000"},
        {u"LineGraphTextBGColor", u"123456", u"nope", u"FFFFFF"},
        {u"LineGraphBorderColor", u"123456", u"GGGGGG", u"000000"},
        {u"LineGraphLeaderColor", u"123456", u"red", u"000000"},
        {u"LineGraphTextBGColor", {}, u"$00ff00", u"00FF00"},
        {u"GridStyle", {}, I4(gsDot), I4(gsDot)},
        {u"GridStyle", {}, I4(gsDash), I4(gsDash)},
        {u"GridStyle", I4(gsSolid), I4(7), I4(gsSolid)},  // unknown style: kept
        {u"GridStyle", I4(gsDash), I4(-1), I4(gsDash)},
        {u"PointStyle", {}, I4(psxCross), I4(psxCross)},
        {u"PointStyle", I4(psxDot), I4(psxSquare), I4(psxNone)},
        {u"PointStyle", I4(psxDot), I4(9), I4(psxNone)},
        {u"LegendAlign", I4(taBottomRight), I4(9), I4(taTopLeft)},
        {u"LineGraphTextAlign", I4(taBottomRight), I4(9), I4(taTopLeft)},
        {u"TitleTextAlign", I4(taTopRight), I4(-1), I4(taTopLeft)},
        {u"TitleTextAlign", {}, I4(taBaselineCentre), I4(taBaselineCentre)},
        {u"StackedTextAlign", I4(stRightV), I4(6), I4(stRightV)},  // kept
        {u"StackedTextAlign", I4(stRightV), I4(-1), I4(stRightV)},
        {u"StackedTextAlign", {}, I4(stLeftV), I4(stLeftV)},
        {u"DateTimeFormat", {}, I4(1), I4(1)},
        {u"DateTimeFormat", {}, I4(2), I4(2)},
        {u"DateTimeFormat", I4(2), I4(5), I4(0)},
        {u"DateTimeFormat", I4(1), I4(0), I4(0)},
        {u"RNDColor", {}, I4(210), I4(210)},
        {u"RNDColor", I4(17), I4(211), I4(17)},  // out of range: kept
        {u"RNDColor", I4(17), I4(-1), I4(17)},
        {u"StartAngle", {}, 0.1, Variant(0.1f)},  // single precision
        {u"YTop", {}, 0.1, 0.1},
        {u"Title", {}, BSTR(), BSTR()},
        {u"Title", {}, BSTR(u"a\0b\xD800\xDFFF\xDC00", 6), BSTR(u"a\0b\xD800\xDFFF\xDC00", 6)},
        {u"Prefix", {}, BSTR(100000, u'\x20AC'), BSTR(100000, u'\x20AC')},
    };
    for (const PutCase& c : cases) {
        SCOPED_TRACE(ToUtf8(c.property));
        // A fresh object for each case keeps one case's puts from leaking into the next.
        ComPtr<Tdraw> fresh = Tdraw::Create();
        target = fresh.get();
        if (!c.before.IsEmpty()) Put(c.property, c.before);
        Put(c.property, c.put);
        EXPECT_EQ(Get(c.property), c.expected);
    }
    // Restores the fixture's object, because the fresh one was released at the end of its
    // iteration.
    target = object.get();
}

TEST_F(DrawTest, PropertiesWriteTheirEngineFields) {
    // 70000 again lands as 4464 in FCentreX, the same low-16-bit rule as Width.
    Put(u"CenterX", I4(70000));
    Put(u"LabelColor", u"0000ff");
    Put(u"LegendTextSize", I4(12));
    Put(u"TitleFont", u"Liberation Serif");
    Put(u"ShowTotalifZero", false);
    Put(u"GridStyle", I4(gsDash));
    Put(u"PointStyle", I4(psxDiagCross));
    Put(u"StackedTextAlign", I4(stLeftH));
    Put(u"DateTimeFormat", I4(2));
    EXPECT_EQ(engine.FCentreX, 4464);
    EXPECT_EQ(engine.FLabelFont.Color, 0xFF0000u);  // blue: 0x00BBGGRR
    EXPECT_EQ(engine.FLegendFont.Size, 12);
    EXPECT_EQ(engine.FTitleFont.Name, u"Liberation Serif");
    EXPECT_FALSE(engine.FShowTotalIfZero);
    EXPECT_EQ(engine.FGridStyle, TPenStyle::psDash);
    EXPECT_EQ(engine.FPointStyle, dgpsDCross);
    EXPECT_EQ(engine.FStackedTextAlign, dgstLeftH);
    EXPECT_EQ(engine.FDateTimeFormat, dtTime);
    Put(u"GridStyle", I4(gsDot));
    EXPECT_EQ(engine.FGridStyle, TPenStyle::psDot);
}

// A new value for a property of the given type, different from `current`.
Variant Another(const FuncDesc& get, const Variant& current) {
    const std::string_view name = get.Name;
    // RNDColor and DateTimeFormat keep or reset values outside their range, as the put cases show.
    // Their new values are therefore picked inside it: 5 or 6, and 1 or 2.
    if (name == "RNDColor") return I4(current.Integer() == 5 ? 6 : 5);
    if (name == "DateTimeFormat") return I4(current.Integer() == 1 ? 2 : 1);
    switch (get.Result.vt) {
    case VT_BOOL: return Variant(current.Integer() == 0);
    case VT_R4: return Variant(float(current.Real() + 1.5));
    case VT_R8: return Variant(current.Real() + 1.5);
    case VT_BSTR:
        // Colour properties read back six hex digits; any other text is taken as it is.
        return Variant(current.Text() == u"123456" ? u"654321" : u"123456");
    // Every other type toggles between 1 and 2, which the test expects each remaining property to
    // read back unchanged.
    default: return I4(std::int32_t(current.Integer() == 1 ? 2 : 1));
    }
}

TEST_F(DrawTest, EachPropertyIsItsOwnSetting) {
    // A property is settable when the table entry right after its get is a put, so the loop looks
    // at neighbouring entries.
    const std::span<const FuncDesc> table = DrawFunctionTable();
    // The snapshot reads every get that takes no parameters. It leaves out VARIANT results, and
    // CreateGUID, whose value differs on each read.
    auto snapshot = [&] {
        std::map<std::string_view, Variant> values;
        for (const FuncDesc& f : table)
            if (f.Kind == InvokeKind::PropertyGet && f.Params.empty() && f.Result.vt != VT_VARIANT &&
                f.Name != "CreateGUID")
                values[f.Name] = Get(FromUtf8(f.Name));
        return values;
    };
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        if (table[i + 1].Kind != InvokeKind::PropertyPut) continue;
        const FuncDesc& get = table[i];
        SCOPED_TRACE(std::string(get.Name));
        auto before = snapshot();
        const Variant value = Another(get, before[get.Name]);
        Put(FromUtf8(get.Name), value);
        auto after = snapshot();
        EXPECT_EQ(after[get.Name], value);
        // The changed property is set back in the copy, so the comparison catches only other
        // properties that moved with it.
        after[get.Name] = before[get.Name];
        EXPECT_EQ(after, before) << "another property changed with it";
    }
}

// Setting one of TextBold, TextItalic or TextUnderline leaves the other two as they were in
// FTextFont.
TEST_F(DrawTest, FontStyleFlagsAreIndependent) {
    Put(u"TextItalic", true);
    EXPECT_EQ(Get(u"TextBold"), Variant(false));
    EXPECT_EQ(Get(u"TextUnderline"), Variant(false));
    Put(u"TextBold", true);
    Put(u"TextItalic", false);
    Put(u"TextUnderline", true);
    EXPECT_TRUE(engine.FTextFont.Bold);
    EXPECT_FALSE(engine.FTextFont.Italic);
    EXPECT_TRUE(engine.FTextFont.Underline);
    EXPECT_EQ(Get(u"TextBold"), Variant(true));
}

TEST_F(DrawTest, FreshObjectHasTheScriptDefaults) {
    const std::pair<const char16_t*, Variant> defaults[] = {
        {u"Width", I4(400)}, {u"Height", I4(300)}, {u"CenterX", I4(175)}, {u"CenterY", I4(150)},
        {u"BGColor", u"FFFFFF"}, {u"PieDia", I4(200)}, {u"Offset", I4(10)}, {u"GraphPen", u"000000"},
        {u"ShowLabel", true}, {u"ShowPercent", false}, {u"Decimals", I4(0)},
        {u"LabelFont", u"Arial"}, {u"LabelSize", I4(8)}, {u"LabelColor", u"000000"},
        {u"LabelBold", false}, {u"LabelBGColor", u"FFFFFF"},
        {u"LegendX", I4(320)}, {u"LegendY", I4(10)}, {u"Square", I4(8)}, {u"Padding", I4(5)},
        {u"ShowLegend", true}, {u"ShowLegendBox", true}, {u"LegendVertical", true},
        {u"TitleBold", true}, {u"TitleSize", I4(8)}, {u"Title", u""},
        {u"OriginX", I4(50)}, {u"OriginY", I4(250)}, {u"MaxX", I4(250)}, {u"MaxY", I4(200)},
        {u"RNDColor", I4(0)}, {u"ShowNumbers", true}, {u"ShowGrid", false},
        {u"GridStyle", I4(gsDot)}, {u"GridColor", u"000000"}, {u"ShowTotalifZero", true},
        {u"TransColor", u"FFFFFF"}, {u"XValuesVertical", true}, {u"LineWidth", I4(1)},
        {u"PointStyle", I4(psxNone)}, {u"PointSize", I4(2)}, {u"XMarkSize", I4(4)},
        {u"YMarkSize", I4(4)}, {u"PlotAreaColor", u"FFFFFF"}, {u"StackedTextTransparent", true},
        {u"StackedTextAlign", I4(stCentreH)}, {u"TextTransparent", true}, {u"ShowLine", true},
        {u"DateTimeFormat", I4(0)}, {u"TrendLineWidth", I4(1)}, {u"LineGraphTextBGColor", u"FFFFFF"},
        {u"JPegQuality", I4(100)}, {u"VerticalBars", true}, {u"UseLZW", true}, {u"DPI", I4(0)},
        {u"ImageMapText", u""}, {u"DataCount", I4(0)},
        // read-back values before any rendering
        {u"ReadBarGap", I4(0)}, {u"ReadBarWidth", I4(0)}, {u"ReadXGrad", 0.0}, {u"ReadXTop", 0.0},
        {u"ReadYGrad", 0.0}, {u"ReadYTop", 0.0}, {u"XPixelsPerUnit", 0.0}, {u"YPixelsPerUnit", 0.0},
        {u"FirstBarPos", I4(0)}, {u"LastBarPos", I4(0)},
    };
    // Each default is read and checked on its own, so a failure names the property.
    for (const auto& [name, expected] : defaults) EXPECT_EQ(Get(name), expected) << ToUtf8(name);
    EXPECT_FALSE(engine.FLineGraphTextTransparent);  // the one default that differs from the engine's
}

// Rounded to the nearest single: the largest single survives its 15-digit text
// (a little above it); only from halfway to 2^128 on is the result infinite.
TEST_F(DrawTest, ReadValueRoundsToTheNearestSingle) {
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Each case adds one more data item, so case i is read back at index i. -3.4028235e38 rounds
    // to the negative largest single, and -1e300 goes to negative infinity.
    const std::pair<double, float> cases[] = {
        {largest, largest}, {-3.4028235e38, -largest}, {3.5e38, infinity}, {-1e300, -infinity}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Call(u"AddData", {u"Big", cases[i].first, u"000000"});
        EXPECT_EQ(Get(u"ReadValue", {I4(std::int32_t(i))}), Variant(cases[i].second)) << cases[i].first;
    }
}

TEST_F(DrawTest, DataMembersForwardToTheEngine) {
    // The colour text "R" is expected to read back as 990033, and "#ff0000" as FF0000 without its
    // '#'.
    Call(u"AddData", {u"North", I4(120), u"R"});
    Call(u"AddData", {u"South", 0.1, u"#ff0000"});
    EXPECT_EQ(Get(u"DataCount"), I4(2));
    EXPECT_EQ(Get(u"ReadName", {I4(0)}), Variant(u"North"));
    EXPECT_EQ(Get(u"ReadColor", {I4(0)}), Variant(u"990033"));
    EXPECT_EQ(Get(u"ReadColor", {I4(1)}), Variant(u"FF0000"));
    EXPECT_EQ(Get(u"ReadValue", {I4(1)}), Variant(0.1f));  // the single nearest to 0.1
    EXPECT_EQ(Get(u"ReadValue", {I4(1)}).vt(), VT_R4);
    // An index past the data reads as an empty name or 0.0, not as an error.
    EXPECT_EQ(Get(u"ReadName", {I4(5)}), Variant(u""));
    EXPECT_EQ(Get(u"ReadValue", {I4(65535)}), Variant(0.0f));
    EXPECT_EQ(Get(u"RNDColor"), I4(48));  // the random colour advanced

    Call(u"AddPoint", {1.0, 2.0, u"ff0000", u"Line"});
    Call(u"AddGroupedData", {u"G", u"a", -3.0, u"00ff00"});
    Call(u"AddXValue", {1234567.8, u"label"});
    Call(u"AddText", {u"Free", I4(10), I4(20), 45.0});
    Call(u"AddLineGraphText", {u"At", 1.5, 2.5, 0.0});
    Call(u"AddMapArea", {u"u.html", u"help", u"x"});
    Call(u"AddCustomLegend", {u"Custom", u"0000ff"});
    EXPECT_EQ(engine.XList.size(), 1u);
    EXPECT_EQ(engine.LColourList[0], u"FF0000");
    // AddGroupedData stores group and name as "G=a", and its value list holds "3" for the -3.0
    // passed.
    EXPECT_EQ(engine.StackedNameList[0], u"G=a");
    EXPECT_EQ(engine.StackedValueList[0], u"3");
    // The x value 1234567.8 is stored rounded to a whole number in front of its label.
    EXPECT_EQ(engine.XAxisValues[0], u"1234568=label");
    ASSERT_EQ(engine.TextList.size(), 1u);
    EXPECT_EQ(engine.TextList[0].Angle, 45.0f);
    ASSERT_EQ(engine.LineGraphTextList.size(), 1u);
    EXPECT_EQ(engine.LineGraphTextList[0].x, 1.5);
    // Adding a map area turns image-map output on.
    EXPECT_TRUE(engine.FUseImageMap);
    EXPECT_EQ(engine.CustomLegendColourList[0], u"0000FF");

    Call(u"ClearData");
    EXPECT_EQ(Get(u"DataCount"), I4(0));
    EXPECT_EQ(engine.CustomLegendNameList.size(), 1u);  // the custom legend stays
    Call(u"ClearCustomLegend");
    EXPECT_TRUE(engine.CustomLegendNameList.empty());
}

TEST_F(DrawTest, ExtraLinesAndMarkersMapStylesAndColours) {
    Call(u"AddExtraLine", {I4(1), I4(2), I4(3), I4(4), I4(5), I4(gsDot), u"FF0000"});
    Call(u"AddExtraLine", {I4(1), I4(2), I4(3), I4(4), I4(5), I4(gsDash), u"not a colour"});
    Call(u"AddExtraLine", {I4(1), I4(2), I4(3), I4(4), I4(5), I4(9), u"00ff00"});
    ASSERT_EQ(engine.ExtraLines.size(), 3u);
    // Colours are stored as the engine's numbers: FF0000 as 255 and 00ff00 as 65280, which are
    // 0x0000FF and 0x00FF00 in 0x00BBGGRR order.
    EXPECT_EQ(engine.ExtraLines[0], u"1,2,3,4,5,2,255");  // dot is the engine's 2
    EXPECT_EQ(engine.ExtraLines[1], u"1,2,3,4,5,1,0");    // dash is 1; bad colour black
    EXPECT_EQ(engine.ExtraLines[2], u"1,2,3,4,5,0,65280"); // unknown style solid

    Call(u"AddMarker", {1.0, 2.0, I4(psxSquare), I4(65536 + 3), u"0000ff"});
    Call(u"AddMarker", {1.0, 2.0, I4(psxTriangleD), I4(4), u"x"});
    Call(u"AddMarker", {1.0, 2.0, I4(9), I4(4), u"x"});
    ASSERT_EQ(engine.MarkerList.size(), 3u);
    EXPECT_EQ(engine.MarkerList[0].PointStyle, dgpsSquare);  // all nine styles pass here
    // A size of 65536 + 3 keeps its low 16 bits, 3, just as PointSize did.
    EXPECT_EQ(engine.MarkerList[0].PointSize, 3);
    EXPECT_EQ(engine.MarkerList[0].Colour, 0xFF0000u);
    EXPECT_EQ(engine.MarkerList[1].PointStyle, dgpsTriangleD);
    EXPECT_EQ(engine.MarkerList[2].PointStyle, dgpsNone);
}

TEST_F(DrawTest, ImageMapParamsSetTheirFields) {
    Call(u"SetImageMapParams", {u"chart", false, true, I4(0)});
    EXPECT_EQ(engine.FIMName, u"chart");
    EXPECT_FALSE(engine.FIMDataArea);
    EXPECT_TRUE(engine.FIMLabel);
    EXPECT_FALSE(engine.FIMLegend);
}

TEST_F(DrawTest, ComputedMembers) {
    EXPECT_EQ(Get(u"Version"), Variant(u"Plotvane 3.1.1.0 (64 bit)"));
    // The OLE colour's low byte comes out first: 255 gives FF0000 and 0x00336699 gives 996633. For
    // 0x8000000F the high byte is expected to be dropped, giving 0F0000; it is passed as int64
    // because it does not fit an I4.
    EXPECT_EQ(Call(u"OLEColorToStr", {I4(255)}), Variant(u"FF0000"));
    EXPECT_EQ(Call(u"OLEColorToStr", {std::int64_t(0x8000000F)}), Variant(u"0F0000"));
    EXPECT_EQ(Call(u"OLEColorToStr", {I4(0x00336699)}), Variant(u"996633"));

    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    std::set<std::u16string> seen;
    // Twenty GUIDs must each match the upper-case 8-4-4-4-12 form and must all differ.
    for (int i = 0; i < 20; ++i) {
        const std::u16string guid = Get(u"CreateGUID").Text();
        EXPECT_TRUE(std::regex_match(ToUtf8(guid), form)) << ToUtf8(guid);
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST_F(DrawTest, FailuresReachTheCallerWithTheirMessage) {
    for (const char16_t* member : {u"BMPHandle", u"DummyGraph"}) {
        // A type past the range and a negative one fail alike: the caller gets DISP_E_EXCEPTION
        // with E_UNEXPECTED, the description and the source filled in, and no value.
        for (std::int32_t type : {4, -1}) {
            const InvokeResult r = Invoke(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {I4(type)});
            EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
            EXPECT_EQ(r.Excep.Scode, E_UNEXPECTED);
            EXPECT_EQ(r.Excep.Description, u"Invalid graph type.");
            EXPECT_EQ(r.Excep.Source, u"Plotvane64.Draw");
            EXPECT_TRUE(r.Value.IsEmpty());
        }
    }
    // Called straight through the function table: E_UNEXPECTED and the record.
    const FuncDesc* base64 = DrawTypeInfo().Find(204, InvokeKind::Func);
    ASSERT_NE(base64, nullptr);
    const std::vector<Variant> args{I4(gtStackedBar + 1), I4(ifPNG)};
    Variant result(u"stale");
    EXPECT_EQ(base64->Call(draw, args, result), E_UNEXPECTED);
    EXPECT_EQ(result, Variant(u"stale"));  // no partial result written
    const auto info = GetErrorInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Description, u"Invalid graph type.");
    EXPECT_EQ(info->Source, u"Plotvane64.Draw");
    EXPECT_EQ(info->Interface, IID_IDraw);
}

TEST_F(DrawTest, GraphTypesFollowVerticalBars) {
    // With VerticalBars on, which is the default, bar and stacked bar map to the vertical engine
    // types.
    EXPECT_EQ(draw.GraphTypeOf(gtBar), dgtVBar);
    EXPECT_EQ(draw.GraphTypeOf(gtStackedBar), dgtVStackedBar);
    Put(u"VerticalBars", false);
    EXPECT_EQ(draw.GraphTypeOf(gtPie), dgtPie);
    EXPECT_EQ(draw.GraphTypeOf(gtBar), dgtHBar);
    EXPECT_EQ(draw.GraphTypeOf(gtLine), dgtLine);
    EXPECT_EQ(draw.GraphTypeOf(gtStackedBar), dgtHStackedBar);
    // 4 is not a type GraphTypeOf accepts, so it throws EInvalidGraphic.
    EXPECT_THROW(draw.GraphTypeOf(TxGraphType(4)), EInvalidGraphic);
}

TEST_F(DrawTest, ScriptFaultsGiveDispatchCodes) {
    // A misspelled name, a put on Version and a missing argument each fail before any member runs.
    EXPECT_EQ(Invoke(u"Widht", DISPATCH_PROPERTYGET, {}).hr, DISP_E_UNKNOWNNAME);
    EXPECT_EQ(Invoke(u"Version", DISPATCH_PROPERTYPUT, {u"x"}).hr, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(u"AddData", DISPATCH_METHOD, {u"a", 1.0}).hr, DISP_E_BADPARAMCOUNT);
    const InvokeResult mismatch = Invoke(u"AddData", DISPATCH_METHOD, {u"a", u"lots", u"R"});
    EXPECT_EQ(mismatch.hr, DISP_E_TYPEMISMATCH);
    // ArgErr points at the text "lots" given where a number belongs. It is the middle of three
    // arguments, so it is position 1 from either end.
    EXPECT_EQ(mismatch.ArgErr, 1u);
    EXPECT_EQ(Invoke(u"ReadName", DISPATCH_PROPERTYGET, {I4(-1)}).hr, DISP_E_OVERFLOW);  // UI2
    // A 64-bit value past the I4 range overflows instead of being cut to 16 bits the way a 32-bit
    // value is.
    EXPECT_EQ(Invoke(u"Width", DISPATCH_PROPERTYPUT, {std::int64_t(1) << 40}).hr, DISP_E_OVERFLOW);
    // The failed calls left no data and no change of width behind.
    EXPECT_EQ(Get(u"DataCount"), I4(0));  // nothing was added
    EXPECT_EQ(Get(u"Width"), I4(400));
}

TEST_F(DrawTest, InterfacesAndIndependentObjects) {
    // The object answers for IUnknown, IDispatch and IDraw, but not for its class id.
    for (const GUID& iid : {IID_IUnknown, IID_IDispatch, IID_IDraw})
        EXPECT_TRUE(object.As<IDispatch>(iid));
    EXPECT_FALSE(object.As<IDispatch>(CLSID_Draw));

    ComPtr<Tdraw> other = Tdraw::Create();
    // Width is set on the fixture's object only, so the other object keeps the 400 default.
    Put(u"Width", I4(123));
    EXPECT_EQ(InvokeByName(*other, u"Width", DISPATCH_PROPERTYGET).Value, I4(400));
}

}  // namespace
}  // namespace pv
