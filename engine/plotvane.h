// The chart engine: one TPlotvane holds every setting and all data of one chart
// and renders it onto an off-screen bitmap.
//
// Settings are public fields named as the engine names them (FWidth, FBGColour, ...):
// the automation object reads and writes them directly, the drawing steps read them.
// Data lists are public for the drawing steps to read; data enter only through the
// data operations, which keep the parallel lists in step.
//
// Numbers entered through a list are held as text: the general format with 15
// significant digits in the settings `fs` (FloatToStrG), parsed back with the same
// settings when drawn. A point keeps its X and Y as given and as their texts read
// back, and writes the texts only when asked: the settings never change, so both
// stay true.
//
// Defaults: every field starts with the value a script sees, except
// FLineGraphTextTransparent, which the bare constructor sets true; the automation
// object's initialisation writes false into it (as it writes its other defaults).
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/regional/regional.h"
#include "platform/surface/surface.h"

namespace pv {

using Word = std::uint16_t;
using Integer = std::int32_t;
using Single = float;

enum class TGraphType { dgtPie, dgtVBar, dgtHBar, dgtLine, dgtVStackedBar, dgtHStackedBar };
using enum TGraphType;

enum class TPointStyle {
    dgpsNone, dgpsDot, dgpsCircle, dgpsDCross, dgpsVCross,
    dgpsSquare, dgpsDiamond, dgpsTriangleU, dgpsTriangleD
};
using enum TPointStyle;

enum class TTextAlign {
    dgtaTopLeft, dgtaTopCentre, dgtaTopRight,
    dgtaBaselineLeft, dgtaBaselineCentre, dgtaBaselineRight,
    dgtaBottomLeft, dgtaBottomCentre, dgtaBottomRight
};
using enum TTextAlign;

enum class TStackedTextAlign { dgstCentreH, dgstCentreV, dgstLeftH, dgstLeftV, dgstRightH, dgstRightV };
using enum TStackedTextAlign;

enum class TDateTimeFormat { dtDateTime, dtDate, dtTime };
using enum TDateTimeFormat;

// How the last picture was made: the raster outputs, the bitmap handle or SVG.
enum class TRendering { None, Raster, Handle, Vector };

// What an image-map area stands for, so that it can be named in its alt text:
// a named value, a line-graph point, a stacked item, a line (by its first point)
// or a custom legend entry, each by list index, or the trend line.
struct TAreaItem {
    enum class TKind { None, Named, Point, Stacked, Line, Custom, Trend };
    TKind kind = TKind::None;
    std::size_t index = 0;
};

// Font escapement of a text turned to read upwards, in tenths of a degree. A turned
// text reads counter-clockwise from the top-left corner of its unturned cell.
inline constexpr int Upward = 900;

// One free text (x, y in pixels) or one line-graph text (x, y in graph units).
struct TTextItem {
    std::u16string Value;
    double x = 0;
    double y = 0;
    Single Angle = 0;  // degrees, counter-clockwise
};

// One marker on the line graph.
struct TMarkerItem {
    double x = 0;
    double y = 0;
    TPointStyle PointStyle = dgpsNone;
    Word PointSize = 0;
    TColor Colour = 0;
};

// A string list kept sorted without regard to case; an item equal to one already
// present (ignoring case) is dropped. Case folding covers Latin-1 letters.
class TSortedStrings {
public:
    // False when the item was dropped as a duplicate.
    bool Add(std::u16string item);
    // Index of the item equal to `item` ignoring case, or -1.
    int IndexOf(std::u16string_view item) const;
    void Clear() { items_.clear(); }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::u16string& operator[](std::size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::u16string> items_;
};

// Case-insensitive ordering of the sorted lists: <0, 0 or >0.
int CompareTextIgnoringCase(std::u16string_view a, std::u16string_view b);

// The letters a to z made upper case; colour strings of points and the census.
std::u16string UpperCaseAscii(std::u16string_view s);

using TStrings = std::vector<std::u16string>;

// Text of a number as a list stores it: 15 significant digits in `fs`; "0" when not finite.
std::u16string StoredText(double value, const FormatSettings& fs);

// A number as a point holds it: as given, and as its stored text reads back.
struct TStoredNumber {
    double Given = 0;
    double Value = 0;
};

// The points of the line graph. Each colour's points form one run, in the order
// in which they were added, and the runs stand in the order in which their
// colours first appeared; a point's list index is its place in that order.
// Points are kept in order of entry with the number of their run, and the list
// order is worked out when first read after a change, so adding a point costs
// the same however the colours interleave.
class TLinePoints {
public:
    // `fs` writes the X and Y texts; it must outlive the points.
    explicit TLinePoints(const FormatSettings& fs) : fs_(fs) {}
    // `colour` is the run's key as given (compared exactly); x and y as
    // TPlotvane::StoredNumber gives them, so that each value is its text's.
    void Add(std::u16string colour, TStoredNumber x, TStoredNumber y, std::u16string name);
    void Clear();
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // The four parallel lists by list index, 0 <= i < size().
    std::u16string X(std::size_t i) const { return StoredText(Entry(i).X.Given, fs_); }
    std::u16string Y(std::size_t i) const { return StoredText(Entry(i).Y.Given, fs_); }
    const std::u16string& Name(std::size_t i) const { return Entry(i).Name; }
    const std::u16string& Colour(std::size_t i) const { return runs_[Entry(i).Run].Colour; }
    // What the X, Y and colour texts stand for, read once when the point was added:
    // the numbers as the texts read back, the colour (black when the text is none).
    double XValue(std::size_t i) const { return Entry(i).X.Value; }
    double YValue(std::size_t i) const { return Entry(i).Y.Value; }
    TColor ColourValue(std::size_t i) const { return runs_[Entry(i).Run].Value; }
    // Each line's colour once, in order of first appearance. Points of one run
    // have the same colour text: a change of run between neighbours starts a line.
    std::size_t Run(std::size_t i) const { return Entry(i).Run; }
    std::size_t RunCount() const { return runs_.size(); }
    const std::u16string& RunColour(std::size_t run) const { return runs_[run].Colour; }

private:
    struct TEntry {
        TStoredNumber X, Y;
        std::u16string Name;
        std::uint32_t Run = 0;
    };
    struct TRun {
        std::u16string Colour;
        TColor Value = 0;
        std::size_t Count = 0;
    };
    // Inline, as the drawing steps read every point several times per rendering.
    const TEntry& Entry(std::size_t i) const {
        if (order_.size() != entries_.size()) Order();
        return entries_[order_[i]];
    }
    void Order() const;  // works out order_

    std::vector<TEntry> entries_;  // in order of entry
    std::vector<TRun> runs_;       // in order of first appearance
    const FormatSettings& fs_;
    std::unordered_map<std::u16string, std::uint32_t> runOf_;
    std::uint32_t lastRun_ = 0;  // the run of the point added last
    mutable std::vector<std::uint32_t> order_;  // list index to entry; stale when shorter
};

// One of the four lists of TLinePoints, read like a TStrings.
class TPointColumn {
public:
    using Field = std::u16string (*)(const TLinePoints&, std::size_t);
    TPointColumn(const TLinePoints& points, Field field) : points_(points), field_(field) {}
    TPointColumn(const TPointColumn&) = delete;
    TPointColumn& operator=(const TPointColumn&) = delete;

    std::size_t size() const { return points_.size(); }
    bool empty() const { return points_.empty(); }
    std::u16string operator[](std::size_t i) const { return field_(points_, i); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::u16string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::u16string;
        const_iterator() = default;
        const_iterator(const TPointColumn* column, std::size_t i) : column_(column), i_(i) {}
        reference operator*() const { return (*column_)[i_]; }
        const_iterator& operator++() { ++i_; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++i_; return was; }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;

    private:
        const TPointColumn* column_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::u16string;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    friend bool operator==(const TPointColumn& column, const TStrings& list) {
        return column.size() == list.size() && std::equal(list.begin(), list.end(), column.begin());
    }

private:
    const TLinePoints& points_;
    Field field_;
};

// One area of the image map as data, beside its markup: the shape's name as the
// markup writes it (u"rect", u"poly" or u"circle"), its coordinates in chart
// units, the index of its link entry and its alt text.
struct TMapArea {
    std::u16string_view Shape;
    std::vector<std::int32_t> Coords;
    std::int32_t Link = 0;
    std::u16string Alt;
};

// Number of entries of RandomPalette.
inline constexpr int RandomPaletteSize = 211;

// The fixed palette of random colours: six lower-case hexadecimal digits each.
std::u16string_view RandomPalette(int index);

// Colour value as six upper-case hexadecimal digits, red first; the high byte is ignored.
std::u16string GetColour(TColor colour);
// Colour string to value; `oldColour` when the string is no colour.
TColor SetColour(std::u16string_view colour, TColor oldColour);
// One leading "#" or "$" dropped (only when more follows); letters o and O made 0.
std::u16string NormaliseColour(std::u16string_view s);

class TPlotvane {
public:
    // `settings` are the regional settings every value text uses; they must outlive
    // the engine (the process settings do).
    explicit TPlotvane(const FormatSettings& settings = FormatSettings::Process());
    ~TPlotvane();
    TPlotvane(const TPlotvane&) = delete;
    TPlotvane& operator=(const TPlotvane&) = delete;

    const FormatSettings& fs;

    // ---- Picture and pie
    Word FWidth = 400;
    Word FHeight = 300;
    TColor FBGColour = 0xFFFFFF;
    Word FCentreX = 175;
    Word FCentreY = 150;
    Word FPieDia = 200;
    Word FOffset = 10;
    Single FStartAngle = 0;
    TColor FGraphPen = 0;
    Integer FRNDColour = 0;  // write through SetRNDColour
    bool FTransparent = false;
    TColor FTransColour = 0xFFFFFF;
    TColor FPlotAreaColor = 0xFFFFFF;

    // ---- Labels and numbers
    bool FShowLabel = true;
    bool FShowNumbers = true;
    bool FShowPercent = false;
    bool FLabelVertical = false;
    TFont FLabelFont;
    TColor FLabelBGColour = 0xFFFFFF;
    bool FLabelTransparent = false;
    Integer FDecimals = 0;
    std::u16string FPrefix, FSuffix;
    std::u16string FPrefixX, FSuffixX, FPrefixY, FSuffixY;
    bool FShowSeparator = false;
    bool FShowSeparatorX = false;
    bool FShowSeparatorY = false;

    // ---- Legend
    bool FShowLegend = true;
    bool FShowLegendBox = true;
    Word FLegendX = 320;
    Word FLegendY = 10;
    Word FSquare = 8;
    Word FPadding = 5;
    bool FLegendVertical = true;
    TTextAlign FLegendAlign = dgtaTopLeft;
    bool FLegendInvert = false;
    bool FLegendHideEmptyNames = false;
    TFont FLegendFont;
    TColor FLegendBGColour = 0xFFFFFF;
    bool FCustomLegend = false;

    // ---- Title, axis captions, free texts
    std::u16string FTitle;
    Word FTitleX = 0;
    Word FTitleY = 0;
    TTextAlign FTitleTextAlign = dgtaTopLeft;
    TFont FTitleFont{.Bold = true};
    TColor FTitleBGColour = 0xFFFFFF;
    bool FTitleTransparent = false;
    std::u16string FXAxisText, FYAxisText;
    TFont FAxisTextFont;
    TColor FAxisTextBGColour = 0xFFFFFF;
    bool FAxisTextTransparent = false;
    TFont FTextFont;
    TColor FTextBGColor = 0xFFFFFF;
    bool FTextTransparent = true;

    // ---- Axes, grid and bars
    Word FOriginX = 50;
    Word FOriginY = 250;
    Word FMaxX = 250;
    Word FMaxY = 200;
    Word FXAxisNegative = 0;
    Word FYAxisNegative = 0;
    double FYTop = 0;
    double FYGrad = 0;
    double FXTop = 0;
    double FXGrad = 0;
    double FXOffset = 0;
    double FYOffset = 0;
    Word FXMarkSize = 4;
    Word FYMarkSize = 4;
    bool FXValuesVertical = true;
    Integer FBarWidth = 0;
    Integer FBarGap = 0;
    bool FShowBarTotal = false;
    bool FShowTotalIfZero = true;
    bool FBarTotalVertical = false;
    bool FShowGrid = false;
    TPenStyle FGridStyle = TPenStyle::psDot;
    TColor FGridColour = 0;
    bool FHideVGrid = false;
    bool FHideHGrid = false;
    bool FShowPlotBorder = false;
    bool FUseXAxisLabels = false;
    bool FUseYAxisLabels = false;
    bool FUseXAxisDates = false;
    bool FUseYAxisDates = false;
    TDateTimeFormat FDateTimeFormat = dtDateTime;
    std::u16string FDateFormat;  // DateFormatString
    std::u16string FTimeFormat;  // TimeFormatString

    // ---- Line graph
    bool FShowLine = true;
    Word FLineWidth = 1;
    TPointStyle FPointStyle = dgpsNone;
    Word FPointSize = 2;
    TFont FLineGraphFont;
    TColor FLineGraphTextBGColor = 0xFFFFFF;
    bool FLineGraphTextTransparent = true;  // the automation object makes it false
    TTextAlign FLineGraphTextAlign = dgtaTopLeft;
    Integer FLineGraphTextXOffset = 0;
    Integer FLineGraphTextYOffset = 0;
    bool FLineGraphTextLeader = false;
    bool FLineGraphTextBorder = false;
    TColor FLineGraphLeaderColor = 0;
    TColor FLineGraphBorderColor = 0;
    bool FShowLinesWithBars = false;

    // ---- Stacked bars
    bool FShowStackedValues = false;
    TStackedTextAlign FStackedTextAlign = dgstCentreH;
    TFont FStackedTextFont;
    TColor FStackedTextBGColor = 0xFFFFFF;
    bool FStackedTextTransparent = true;

    // ---- Trend line
    bool FShowTrendLine = false;
    TColor FTrendLineColour = 0;
    Integer FTrendLineWidth = 1;
    std::u16string FTrendLineName;

    // ---- Image map
    bool FUseImageMap = false;  // set by AddMapArea, never reset
    std::u16string FIMName = u"map1";
    bool FIMDataArea = true;
    bool FIMLabel = true;
    bool FIMLegend = true;
    std::u16string FImageMapExtra;
    std::u16string FImageMapText;  // markup of the last rendering
    std::vector<TMapArea> FImageMapAreas;  // its areas as data, in the same order

    // ---- Web output: SVG, high-density rasters, text alternatives. At their
    // defaults every classic output is what it was.
    double FScale = 1;     // raster pixels per chart unit, 1 to 4
    bool FIMAlt = false;   // an area without a title gets the item's name and value as alt
    TRendering FLastRendering = TRendering::None;  // None again after ClearData
    TGraphType FLastGraphType = dgtPie;
    // Below 1 reads back 1, above 4 reads back 4; NaN keeps the value.
    void SetScale(double scale) {
        if (scale == scale) FScale = scale < 1 ? 1 : scale > 4 ? 4 : scale;
    }
    // While an SVG is drawn: the side every new bitmap's canvas draws to; those
    // bitmaps keep no pixels.
    TVectorSide* FVectorSide = nullptr;
    // Characters of the last SVG document, the room the next one is drawn into.
    std::size_t FLastSvgSize = 0;
    // Work units one drawing may use, 0 for no bound (a put holds it to 0 and up),
    // and the meter of the drawing under way or last made: every canvas of a
    // drawing charges it, and it raises EOutOfResources past the budget.
    Integer FWorkBudget = 0;
    TWorkMeter FWork;

    // ---- Read-back values of the last rendering (0 before it and after ClearData)
    double FXPixelsPerUnit = 0;
    double FYPixelsPerUnit = 0;
    Integer FFirstBarPos = 0;
    Integer FLastBarPos = 0;
    double FReadXGrad = 0;
    double FReadXTop = 0;
    double FReadYGrad = 0;
    double FReadYTop = 0;
    Integer FReadBarGap = 0;
    Integer FReadBarWidth = 0;

    // ---- Data lists (read freely; fill through the data operations)
    TStrings NameList, ValueList, ColourList;             // AddData
    TLinePoints Points{fs};                               // AddPoint
    // The points' X and Y texts, line names and upper-cased colour texts, in list order.
    const TPointColumn XList{Points, [](const TLinePoints& p, std::size_t i) { return p.X(i); }};
    const TPointColumn YList{Points, [](const TLinePoints& p, std::size_t i) { return p.Y(i); }};
    const TPointColumn LNameList{Points, [](const TLinePoints& p, std::size_t i) { return p.Name(i); }};
    const TPointColumn LColourList{Points, [](const TLinePoints& p, std::size_t i) { return p.Colour(i); }};
    TStrings StackedNameList, StackedValueList, StackedColourList;  // AddStackedData
    TStrings StackedGroupList;                            // distinct groups, first-seen order
    TSortedStrings XAxisValues, YAxisValues;              // "key=label"
    std::vector<TTextItem> TextList;                      // AddText
    std::vector<TTextItem> LineGraphTextList;             // AddLineGraphText
    std::vector<TMarkerItem> MarkerList;                  // AddMarker
    TStrings ExtraLines;                                  // "x1,y1,x2,y2,thickness,penstyle,colour"
    TStrings IMURLList, IMTitleList, IMAreaExtra;         // AddMapArea
    TStrings CustomLegendNameList, CustomLegendColourList;  // AddCustomLegend

    Integer TextListCount() const { return Integer(TextList.size()); }
    Integer LineGraphTextListCount() const { return Integer(LineGraphTextList.size()); }
    Integer MarkerListCount() const { return Integer(MarkerList.size()); }

    // ---- Working fields
    std::unique_ptr<TBitmap> FBitmap;  // the bitmap of the last rendering; null before it
    TSortedStrings ColoursUsed;        // colour census of the last rendering
    double Total = 0;
    Integer TextLeft = 0;
    Integer TextBottom = 0;
    double XLinePX = 1.0;
    double YLinePX = 1.0;
    std::u16string DefaultShortDate;
    std::u16string DefaultLongTime;

    // ---- Data entry (never fails on bad input)
    void AddData(std::u16string_view name, double value, std::u16string_view colour);
    void AddPoint(double x, double y, std::u16string_view color, std::u16string_view lineName);
    void AddStackedData(std::u16string_view group, std::u16string_view name, double value,
                        std::u16string_view colour);
    void AddXValue(double name, std::u16string_view value);
    void AddYValue(double name, std::u16string_view value);
    void AddText(std::u16string_view value, Integer x, Integer y, Single angle);
    void AddLineGraphText(std::u16string_view value, Single x, Single y, Single angle);
    void AddMarker(double x, double y, TPointStyle pointStyle, Word pointSize,
                   std::u16string_view colour);
    void AddExtraLine(Integer x1, Integer y1, Integer x2, Integer y2, Integer thickness,
                      TPenStyle penStyle, TColor colour);
    void AddMapArea(std::u16string_view url, std::u16string_view title, std::u16string_view extra);
    void AddCustomLegend(std::u16string_view value, std::u16string_view colour);

    // ---- Clearing
    void ClearData();
    void ClearCustomLegend();
    void ClearAxisLabels();

    // ---- Reading back
    Integer DataCount() const { return Integer(NameList.size()); }
    std::u16string ReadName(Integer index) const;       // empty outside the list
    double ReadValue(Integer index) const;              // 0 outside the list or unparsable
    std::u16string ReadColor(Integer index) const;      // "000000" outside the list

    // ---- Colours (colours.cpp)
    // The engine's own conversions; the same as the free functions above.
    static std::u16string GetColour(TColor colour) { return pv::GetColour(colour); }
    static TColor SetColour(std::u16string_view colour, TColor oldColour) {
        return pv::SetColour(colour, oldColour);
    }
    static std::u16string NormaliseColour(std::u16string_view s) { return pv::NormaliseColour(s); }
    static std::u16string_view RandomPalette(int index) { return pv::RandomPalette(index); }
    // The RNDColor property write: values outside 0 to 210 are ignored.
    void SetRNDColour(Integer index);
    // Advances FRNDColour after a random colour was taken.
    void NextRandomColour();

    // ---- Numbers held in the lists
    // Text of a number as stored: 15 significant digits in `fs`; "0" when not finite.
    std::u16string StoredText(double value) const;
    // A stored text parsed back with `fs`; 0 when it does not parse.
    double StoredValue(std::u16string_view text) const;
    // A number with the value its stored text reads back as.
    TStoredNumber StoredNumber(double value) const;

    // Value texts (valuetext.cpp)

    // Number patterns from FDecimals and the grouping switches (see numberformat.h):
    // all number texts, X-axis texts of the line graph, vertical-axis texts.
    std::u16string ValueFormat() const;
    std::u16string XValueFormat() const;
    std::u16string YValueFormat() const;
    // `value` written in a pattern of the three above, in the regional settings `fs`.
    std::u16string NumberText(double value, std::u16string_view pattern) const;
    // The number text of a percentage and "%"; a percent text takes no prefix or suffix.
    std::u16string PercentText(double percent, std::u16string_view pattern) const;
    // FPrefix + text + FSuffix; a leading "-" of the text stays in front of the prefix.
    std::u16string AddPrefixSuffix(std::u16string_view text) const;
    // The same with FPrefixX / FSuffixX (FPrefixY / FSuffixY) where FPrefix (FSuffix)
    // is empty.
    std::u16string AddPrefixSuffixX(std::u16string_view text) const;
    std::u16string AddPrefixSuffixY(std::u16string_view text) const;
    // Date-time serial `value` in FDateFormat / FTimeFormat (or the regional short date
    // and long time patterns, which it copies into DefaultShortDate and
    // DefaultLongTime) as FDateTimeFormat selects; " " instead of an empty text.
    // Raises EConvertError for a value outside the years 1 to 9999 (see datetime.h).
    std::u16string DateTimeText(double value);

    // Scales (scale.cpp)

    // Largest values of the data, each stored number rounded up to a whole number:
    // of the bar values (in percent of Total in percent mode; the smallest value when
    // no value is above 0), of the point coordinates (at least 0), of the stacked
    // group totals (at least 0).
    std::int64_t MaxBarValue() const;
    std::int64_t MaxPointX() const;
    std::int64_t MaxPointY() const;
    Integer MaxStackTotal() const;
    // Fills in whichever of `grad` and `top` is 0 for an axis of `axisLength` pixels
    // starting at `bottom` whose largest value is `maxValue`; `grad` ends positive.
    void AutoScale(double& grad, double& top, double bottom, std::int64_t maxValue,
                   Word axisLength) const;
    // The value axis scale: FYOffset reset to 0 when not below a non-zero FYTop, then
    // AutoScale of FYGrad and FYTop where they are 0.
    void ScalePrelude(std::int64_t maxValue);
    // Whether a tick of `value` lies beyond an axis ending at `top`, compared to
    // |FDecimals| + 1 decimal places.
    bool IsBeyondAxisEnd(double value, double top) const;
    // The X scale of the line graph (offset rule and AutoScale on the X fields); sets
    // XLinePX and returns the tick spacing in pixels.
    double LineXScale();
    // The user label registered in XAxisValues (YAxisValues) for the number in a tick
    // text, or empty. Raises EConvertError when the text is no number.
    std::u16string GetXAxisLabel(std::u16string_view valueText) const;
    std::u16string GetYAxisLabel(std::u16string_view valueText) const;

    // Value axes and grid (axes.cpp)

    // The vertical value axis of dgtVBar, dgtLine or dgtVStackedBar: the grid first
    // when it is shown, then the scale, YLinePX, the axis line, ticks, tick texts
    // and TextLeft (leftmost column of the tick texts).
    void DrawVerticalValueAxis(TGraphType graphType);
    // The horizontal value axis of dgtHBar or dgtHStackedBar with its own grid
    // lines; recomputes Total for bars and sets TextBottom (a height, not a row).
    void DrawHorizontalValueAxis(TGraphType graphType);
    // Grid lines of the vertical charts at the value ticks, and for the line graph
    // also at the X ticks (its X scale is chosen here first).
    void DrawGrid(TGraphType graphType);

    // Render driver (render.cpp)

    // Renders a graph of the type and hands the caller a copy of the picture in
    // `bitmap`, replacing what it held. A bar, line or stacked type without data
    // raises EInvalidGraphic ("No data items or points defined.") and leaves the
    // caller's bitmap untouched.
    void GetGraph(std::unique_ptr<TBitmap>& bitmap, TGraphType graphType);
    // Renders as GetGraph does but gives the caller FBitmap itself, which is
    // null afterwards: an output encodes the picture once and nothing reads
    // the engine's copy, so a large picture is not held twice, nor kept by the
    // engine between calls. The encoding is charged to the work meter, a unit
    // per kPixelsPerEncodeUnit pixels (encoders take some nanoseconds a pixel).
    static constexpr std::uint64_t kPixelsPerEncodeUnit = 8;
    std::unique_ptr<TBitmap> ReleaseGraph(TGraphType graphType);
    // The reduced rendering: no data check, no overlays, markers, free texts or
    // extra lines; FBitmap gives its pixels up to the returned handle.
    HBITMAP Handle(TGraphType graphType);
    // GetGraph's steps up to the picture in FBitmap: map text emptied, data
    // checked, drawing steps, free texts and extra lines.
    void DrawGraph(TGraphType graphType);
    // The graph as a standalone SVG document in the chart's own units, the map's
    // areas as links; the image map text is made as for the raster outputs.
    std::u16string SVG(TGraphType graphType);
    // Plain sentences describing the last rendered graph (empty before one).
    std::u16string AltText();
    // The last rendered graph's data as an HTML table (empty before one).
    std::u16string DataTableHTML();
    // A new, empty FBitmap; when FVectorSide is set, one without pixels whose
    // canvas draws to that side.
    void NewBitmap();
    // An area's alt text under FIMAlt: the item's name and value as the chart
    // shows them (describe.cpp).
    std::u16string AreaAlt(const TAreaItem& item);
    // A new FBitmap whose pixel format and palette follow the colour census.
    void PrepareBitmap(TGraphType graphType);
    // Sizes FBitmap to Width x Height chart units at FScale pixels each, sets its
    // canvas to that scale and fills it with BGColor.
    void PaintBackground();
    // Size of a text in the font selected into FBitmap's canvas (empty: 0 wide).
    Integer MeasureTextWidth(std::u16string_view s);
    Integer MeasureTextHeight(std::u16string_view s);
    // Text drawing convention: selects the kind's font, puts its background
    // colour in the brush and clears the brush when the kind is transparent.
    // Returns the brush style to restore once the text is written.
    TBrushStyle SelectTextKind(const TFont& font, TColor background, bool transparent);
    // Nearest integer, halves to the even neighbour; NaN gives 0 and values
    // beyond +-2^30 are held there, so any setting maps to a drawable coordinate.
    static Integer RoundPixel(double value);
    // A sum of pixel positions held to +-2^30, as RoundPixel holds its values.
    static Integer ClampPixel(std::int64_t value);
    // A decimal integer with an optional sign; EConvertError when the text is none.
    static Integer StrToInt(std::u16string_view text);
    // Absolute pixel height of a font, held to 2^24 (far beyond any drawable font)
    // so that sums of a few positions and heights stay within Integer.
    static Integer FontHeight(const TFont& font);

    // Main and overlay steps that the driver runs for the other graph types.
    // What a bar with this value shows: its share of Total in percent (0 when
    // Total is 0) in percent mode, else the value itself.
    double ShownBarValue(double value) const;    // bars.cpp
    // Total = the sum of the absolute bar values.
    void SumBarValues();                         // bars.cpp
    void DrawVBarChart();                        // bars.cpp
    void DrawHBarChart();                        // bars.cpp
    // A stacked item "group=name": the group is the text before the last "=" (empty
    // without one), the name the text after it (the whole text without one).
    static std::u16string_view StackedItemGroup(std::u16string_view item);  // stacked.cpp
    static std::u16string_view StackedItemName(std::u16string_view item);   // stacked.cpp
    // Item indices of each group, in list order; an item whose group text names
    // no group belongs nowhere.
    std::vector<std::vector<Integer>> StackedItemsByGroup() const;  // stacked.cpp
    void DrawVStackedBarChart();                 // stacked.cpp
    void DrawHStackedBarChart();                 // stacked.cpp
    void DrawTrendLine(TGraphType graphType);    // overlays.cpp
    void DrawLinesWithBars(TGraphType graphType);  // overlays.cpp
    void DrawMarkers();                          // annotations.cpp
    // Every line-graph text in list order, at its data point on the scale of the
    // last line graph.
    void DrawLineGraphTexts();                   // annotations.cpp
    // Every extra line, in list order; restores the pen afterwards.
    void DrawExtraLines();                       // annotations.cpp

    // Line graph (linegraph.cpp)

    // The line graph's main step: background, plot area, both axes, the border and
    // the series. The scale settings chosen automatically are put back when it
    // ends, also when it fails; XOffset and YOffset keep the offset rule's reset.
    void DrawLineGraph();
    // The X axis: line, ticks, tick texts and the origin text; sets XLinePX and
    // TextBottom (the lowest row of the tick texts).
    void DrawLineXAxis();
    // Read-back values, then the lines by colour, then every symbol and
    // image-map circle, all in list order.
    void DrawLineSeries();
    // One point symbol of half-size `size` centred on (x, y); the pen colour is
    // kept and the brush ends solid.
    void DrawPoint(Integer x, Integer y, TPointStyle style, Word size, TColor colour);
    // The pixel of a value pair on the scale of the last line graph.
    TPoint LinePixel(double x, double y) const;

    // Coordinate queries (queries.cpp)

    // The X (Y) value at a pixel column (row) on the scale of the last line graph;
    // 0 until a rendering has filled the read-back values.
    double GraphX(Integer pixelX) const;
    double GraphY(Integer pixelY) const;
    // A pixel of the last picture; 0xFFFFFFFF outside it or before any rendering.
    TColor PixelColour(Integer x, Integer y) const;

    // Pie (pie.cpp)

    // The pie's main step: background, wedges, labels and their image-map areas.
    // Makes PieDia odd; draws nothing at all when the values sum to 0.
    void DrawPieChart();
    // The point of the pie's circle at an angle in radians (0 straight down,
    // growing counter-clockwise on the screen).
    TPoint PiePoint(double angle) const;

    // Legends (legend.cpp)

    void DrawLegend(TGraphType graphType);  // pie and bar charts
    void DrawLineLegend();
    void DrawStackedLegend();

    // Title, axis captions, free texts (captions.cpp)

    void DrawTitle();
    void DrawAxisCaptions(TGraphType graphType);
    void DrawTextItems();
    // The reference point of a text for each TTextAlign (out of range: top left).
    static TTextAlignment TextAlignment(TTextAlign align);

    // Image map (imagemap.cpp)

    // Area builders: each appends one area element for link entry k to
    // FImageMapText, and nothing when there is no entry k. URL and title are
    // HTML-escaped; the extra attribute text is raw markup by design. `item`
    // names the area in its alt text when FIMAlt is on and the title is empty.
    void AddRectArea(Integer x1, Integer y1, Integer x2, Integer y2, Integer k, const TAreaItem& item = {});
    // A pie wedge: end point, centre, start point and three points on the circle
    // between the angles.
    void AddPolyArea(Integer endX, Integer endY, Integer startX, Integer startY, Integer k,
                     double startAngle, double endAngle, const TAreaItem& item = {});
    // A circle of radius 2 x PointSize around a line-graph point.
    void AddCircleArea(Integer x, Integer y, Integer k, const TAreaItem& item = {});
    // Wraps the collected areas and ImageMapExtra in the map element; the
    // bitmap-handle rendering leaves the id attribute out.
    void WrapImageMap(bool withId);

private:
    void AddAxisValue(TSortedStrings& list, double name, std::u16string_view value);
};

}  // namespace pv
