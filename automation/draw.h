// The automation object: IDraw, the dual interface scripts call, IDraw2, which
// adds the web outputs to it, and Tdraw, the object that serves both. Tdraw owns one chart engine for its whole life; almost
// every member reads or writes one engine field with a fixed conversion or
// forwards to one engine operation.
//
// The interfaces are written once, as data, in members.def (IDraw) and
// members2.def (what IDraw2 adds): the function tables, GetIDsOfNames/Invoke and
// the Python host all come from them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/plotvane.h"
#include "platform/com/dispatch.h"
#include "platform/com/typed.h"
#include "platform/com/typed_table.h"

namespace pv {

// ---- The deliverables: the 64-bit build and the 32-bit build differ in their
// names, identifiers and the width of a bitmap handle. Both are described here,
// so that the type library of either can be written on any machine.

inline constexpr std::size_t kEnumerationCount = 6;

struct Deliverable {
    std::u16string_view ProgID;          // the library name, "." and the class name
    std::u16string_view DrawHelpString;  // of the coclass
    std::u16string_view VersionText;
    GUID LibId, IDraw, Draw, IDraw2;
    std::array<GUID, kEnumerationCount> EnumerationIds;  // in the order of kEnumerations
    std::string_view HandleType;  // the interface type of BMPHandle's result
};

inline constexpr Deliverable kPlotvane64{
    u"Plotvane64.Draw", u"draw Object", u"Plotvane 3.1.1.0 (64 bit)",
    MakeGuid("0DFFF352-A057-4F8A-94EB-99900545C9C7"), MakeGuid("3DE47413-EF39-4538-9E84-0CBAFD98C879"),
    MakeGuid("6B434E45-EAD3-46D4-9901-E34E45D4B167"), MakeGuid("12864847-34D6-4B43-94F1-9A047D1DAD8E"),
    {MakeGuid("02D8E71A-8FD1-4BB0-A692-82C6015C7DE2"), MakeGuid("71B0D9B0-E185-41DD-8F8F-A15627A420DC"),
     MakeGuid("D0FA3157-B848-4BF0-8118-9B39DF7EA211"), MakeGuid("8DD75B67-E4D8-491E-989E-AF22B9288037"),
     MakeGuid("713B4D6C-EDF8-49FD-8C3C-ABB2D59BFA27"), MakeGuid("3B9A6DFC-7C2B-4F7E-921C-D3E46FF4C5AE")},
    "I8"};

inline constexpr Deliverable kPlotvane32{
    u"Plotvane32.Draw", u"Draw Object", u"Plotvane 3.1.1.0 (32 bit)",
    MakeGuid("89E911AC-AD4A-4B63-900F-78695F5A0159"), MakeGuid("AEEB53C2-C81B-432C-9846-D56E80F6A62D"),
    MakeGuid("6750D22B-3317-465C-92CF-1302C85BBA22"), MakeGuid("9A072862-B1FA-4046-BBBD-D54F2CBDFAFF"),
    {MakeGuid("CA649F98-C4EB-418B-B011-253125AE292C"), MakeGuid("ED0F93DC-CBAA-40A0-B364-25DB0B51C5D4"),
     MakeGuid("7EF8F4FD-3458-47AF-8839-19FD1E2E04D8"), MakeGuid("7776719E-0131-40A7-8FA6-727521166D79"),
     MakeGuid("8C4A2B81-FE94-4101-83D6-CAF05D7DFC42"), MakeGuid("39F4A96E-58E7-4CAF-A48A-83CCBE3E20A1")},
    "I4"};

inline constexpr bool kBuild64 = sizeof(void*) == 8;
// The deliverable this build is.
inline constexpr const Deliverable& kThisBuild = kBuild64 ? kPlotvane64 : kPlotvane32;

inline constexpr std::u16string_view kProgID = kThisBuild.ProgID;
inline constexpr std::u16string_view kDrawHelpString = kThisBuild.DrawHelpString;
inline constexpr std::u16string_view kVersionText = kThisBuild.VersionText;
inline constexpr GUID LIBID_Plotvane = kThisBuild.LibId;
inline constexpr GUID IID_IDraw = kThisBuild.IDraw;
inline constexpr GUID CLSID_Draw = kThisBuild.Draw;
inline constexpr GUID IID_IDraw2 = kThisBuild.IDraw2;

// A bitmap handle as BMPHandle returns it: I8, or I4 in the 32-bit build.
using BMPHandleResult = std::conditional_t<kBuild64, std::int64_t, std::int32_t>;

// ---- The interface enumerations (32-bit), each with its identifier.

struct EnumValue {
    std::string_view Name;
    std::int32_t Value;
};

struct Enumeration {
    std::string_view Name;
    GUID Id;
    std::span<const EnumValue> Values;
};

#define PV_TX_GRID_STYLE(V) V(gsSolid, 0) V(gsDot, 1) V(gsDash, 2)
#define PV_TX_POINT_STYLE(V)                                                                  \
    V(psxNone, 0) V(psxDot, 1) V(psxCircle, 2) V(psxDiagCross, 3) V(psxCross, 4) V(psxSquare, 5) \
    V(psxDiamond, 6) V(psxTriangleU, 7) V(psxTriangleD, 8)
#define PV_TX_GRAPH_TYPE(V) V(gtPie, 0) V(gtBar, 1) V(gtLine, 2) V(gtStackedBar, 3)
#define PV_TX_TEXT_ALIGN(V)                                                                    \
    V(taTopLeft, 0) V(taTopCentre, 1) V(taTopRight, 2) V(taBaselineLeft, 3) V(taBaselineCentre, 4) \
    V(taBaselineRight, 5) V(taBottomLeft, 6) V(taBottomCentre, 7) V(taBottomRight, 8)
#define PV_TX_STACKED_TEXT_ALIGN(V) \
    V(stCentreH, 0) V(stCentreV, 1) V(stLeftH, 2) V(stLeftV, 3) V(stRightH, 4) V(stRightV, 5)
#define PV_TX_IMAGE_FORMAT(V) V(ifPNG, 0) V(ifGIF, 1) V(ifBMP, 2) V(ifJPG, 3)

#define PV_ENUM_MEMBER(name, value) name = value,
#define PV_ENUM_ENTRY(name, value) EnumValue{#name, value},
// The enumeration type, its table of names and how it travels (as I4).
#define PV_DECLARE_ENUMERATION(Type, LIST)                                      \
    enum Type : std::int32_t { LIST(PV_ENUM_MEMBER) };                          \
    inline constexpr EnumValue Type##Values[] = {LIST(PV_ENUM_ENTRY)};         \
    PV_VARTYPE_OF(Type, VT_I4, #Type)

PV_DECLARE_ENUMERATION(TxGridStyle, PV_TX_GRID_STYLE);
PV_DECLARE_ENUMERATION(TxPointStyle, PV_TX_POINT_STYLE);
PV_DECLARE_ENUMERATION(TxGraphType, PV_TX_GRAPH_TYPE);
PV_DECLARE_ENUMERATION(TxTextAlign, PV_TX_TEXT_ALIGN);
PV_DECLARE_ENUMERATION(TxStackedTextAlign, PV_TX_STACKED_TEXT_ALIGN);
PV_DECLARE_ENUMERATION(TxImageFormat, PV_TX_IMAGE_FORMAT);

inline constexpr Enumeration kEnumerations[kEnumerationCount] = {
    {"TxGridStyle", kThisBuild.EnumerationIds[0], TxGridStyleValues},
    {"TxPointStyle", kThisBuild.EnumerationIds[1], TxPointStyleValues},
    {"TxGraphType", kThisBuild.EnumerationIds[2], TxGraphTypeValues},
    {"TxTextAlign", kThisBuild.EnumerationIds[3], TxTextAlignValues},
    {"TxStackedTextAlign", kThisBuild.EnumerationIds[4], TxStackedTextAlignValues},
    {"TxImageFormat", kThisBuild.EnumerationIds[5], TxImageFormatValues},
};

// The chart kind of an output member; bars and stacked bars follow VerticalBars.
enum class TOutputKind { Pie, Bar, Line, StackedBar };

// ---- Tdraw

class Tdraw final : public DispatchFrom<IDispatch>, public RefCounted<Tdraw> {
public:
    // A new object with its defaults set, holding one reference.
    static ComPtr<Tdraw> Create();

    Tdraw();
    ~Tdraw();
    Tdraw(const Tdraw&) = delete;
    Tdraw& operator=(const Tdraw&) = delete;

    // IUnknown: the object answers for IUnknown, IDispatch, IDraw and IDraw2 (dual,
    // one table: IDraw2's starts with IDraw's).
    HRESULT QueryInterface(const GUID& iid, void** object) override;
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }

    std::unique_ptr<TPlotvane> Graph;
    Integer FJpegQuality = 100;
    bool FVerticalBars = true;
    bool FUseLZW = true;  // stored and returned only
    Integer FDPI = 0;

    // ---- Members served by code (members.def names them; arguments as the interface has them)
    void AddData(const BSTR& Name, double Value, const BSTR& Colour);
    BSTR ReadName(std::uint16_t Index);
    float ReadValue(std::uint16_t Index);
    BSTR ReadColor(std::uint16_t Index);
    void ClearData();
    std::int32_t DataCount();
    BSTR Version();
    void AddPoint(double X, double Y, const BSTR& Color, const BSTR& LineName);
    void AddXValue(double Name, const BSTR& Value);
    void AddYValue(double Name, const BSTR& Value);
    void AddText(const BSTR& Value, std::int32_t X, std::int32_t Y, float Angle);
    void AddMapArea(const BSTR& URL, const BSTR& HelpText, const BSTR& ExtraHTML);
    void SetImageMapParams(const BSTR& MapName, bool DataArea, bool MapLabel, bool Legend);
    void AddLineGraphText(const BSTR& Text, double X, double Y, float Angle);
    BSTR OLEColorToStr(OLE_COLOR Color);
    void AddGroupedData(const BSTR& Group, const BSTR& Name, double Value, const BSTR& Color);
    BSTR CreateGUID();
    void AddExtraLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                      std::int32_t Thickness, TxGridStyle PenStyle, const BSTR& Colour);
    void AddMarker(double X, double Y, TxPointStyle PointStyle, std::int32_t PointSize,
                   const BSTR& Colour);
    void AddCustomLegend(const BSTR& Value, const BSTR& Colour);
    void ClearCustomLegend();

    // ---- Output members (output.cpp): the byte-array properties and file methods
    // of every kind and format go through ImageBytes and SaveImage.
    Variant ImageBytes(TOutputKind kind, TxImageFormat format);
    void SaveImage(TOutputKind kind, TxImageFormat format, const BSTR& FileName);
    BMPHandleResult BMPHandle(TxGraphType GraphType);
    void DummyGraph(TxGraphType GraphType);
    BSTR Base64Out(TxGraphType GraphType, TxImageFormat FileFormat);
    // The chart as an SVG document, and the same written to a file as UTF-8.
    BSTR SVGText(TOutputKind kind);
    void SaveSVG(TOutputKind kind, const BSTR& FileName);

    // ---- Text alternatives of the last rendered chart (IDraw2)
    BSTR AltText();
    BSTR DataTableHTML();

    // The engine graph type of an output kind under the current VerticalBars.
    TGraphType GraphTypeOf(TOutputKind kind) const;
    // The same for a script's graph type; raises EInvalidGraphic ("Invalid graph
    // type.") outside gtPie to gtStackedBar.
    TGraphType GraphTypeOf(TxGraphType type) const;

private:
    void Initialize();
};

// The IDraw function table: the 341 accessors in interface order (a property's get
// directly before its put), after the seven IUnknown/IDispatch entries.
std::span<const FuncDesc> DrawFunctionTable();
// The same table as typed slots, what a compiled client calls (after the seven
// IUnknown/IDispatch slots the server puts in front).
std::span<const TypedSlotFn> DrawTypedSlots();
// The IDraw2 function table: IDraw's accessors, then the ones IDraw2 adds.
std::span<const FuncDesc> Draw2FunctionTable();
// The same as typed slots (IDraw's slots first, so one table serves both interfaces).
std::span<const TypedSlotFn> Draw2TypedSlots();
// IDraw2's table as a TypeInfo: what the object's GetTypeInfo hands out and its
// Invoke dispatches through, so scripts reach every member late-bound.
const TypeInfo& DrawTypeInfo();

}  // namespace pv
