// The drawing surface: an off-screen bitmap with a canvas, pen, brush and font.
// Geometry follows the classic raster rules: rectangles and ellipses exclude their
// right and bottom edge, lines exclude their end pixel. Nothing is anti-aliased:
// every pixel written is exactly one colour (on an indexed bitmap, the nearest
// palette colour).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

// 0x00BBGGRR: red in the low byte.
using TColor = std::uint32_t;

constexpr TColor RGB(int r, int g, int b) {
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit };

constexpr int BitsPerPixel(TPixelFormat format) {
    switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf24bit: return 24;
    }
    return 24;
}

// Bytes of a row of `width` pixels, packed.
constexpr std::int64_t RowBytesOf(TPixelFormat format, int width) {
    return (std::int64_t(width) * BitsPerPixel(format) + 7) / 8;
}

// Ordinals are those stored in extra-line entries. Patterns, in pixels along
// the line, for one-pixel pens: dot 1 on 1 off; dash 18 on 6 off; dash-dot
// 9-6-3-6; dash-dot-dot 9-3-3-3-3-3. Their gaps take the brush colour while the
// brush is solid. Wider pens, and the outlines of ellipses and pies, draw solid.
// An inside-frame pen keeps a shape's outline within its bounding box.
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = 0;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
};

class TBrush {
public:
    TColor Color() const { return color_; }
    // A clear brush that is given a colour becomes solid.
    void SetColor(TColor c) { color_ = c; style_ = TBrushStyle::bsSolid; }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle s) { style_ = s; }

private:
    TColor color_ = 0xFFFFFF;
    TBrushStyle style_ = TBrushStyle::bsSolid;
};

struct TFont {
    std::u16string Name = u"Arial";
    int Size = 8;  // points
    TColor Color = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int Escapement = 0;  // tenths of a degree, counter-clockwise

    // Character (em) height in pixels at 96 pixels per inch: MulDiv(Size, 96, 72).
    int PixelHeight() const;
};

// Reference point of TextOut, as a horizontal and a vertical choice.
enum class THAlign { Left, Centre, Right };
enum class TVAlign { Top, Baseline, Bottom };
struct TTextAlignment {
    THAlign h = THAlign::Left;
    TVAlign v = TVAlign::Top;
    friend bool operator==(const TTextAlignment&, const TTextAlignment&) = default;
};

struct TTextMetric {
    int Height = 0;   // cell height
    int Ascent = 0;
    int Descent = 0;
    int InternalLeading = 0;
    int AveCharWidth = 0;
};

class TBitmap;
class TPixelWriter;
class TCanvas;

// The work of one drawing, counted rather than timed, so that a drawing passes
// or fails its budget alike on every machine and under any load. A canvas with
// a meter charges a unit per shape, per character of text it lays out and per
// kPixelsPerUnit raster pixels of a shape's box on the bitmap, and more for a
// shape handed to a vector side. A unit is some tens of nanoseconds of work.
class TWorkMeter {
public:
    static constexpr std::uint64_t kPixelsPerUnit = 256;
    static constexpr std::uint64_t kUnitsPerVectorShape = 8;

    // Starts a drawing: nothing used, at most `budget` units (0: no bound).
    void Start(std::uint64_t budget) {
        budget_ = budget;
        used_ = 0;
    }
    // Raises EOutOfResources once more than the budget is used.
    void Spend(std::uint64_t units) {
        used_ += units;
        if (budget_ != 0 && used_ > budget_) Exceeded();
    }
    std::uint64_t Used() const { return used_; }

private:
    [[noreturn]] void Exceeded() const;

    std::uint64_t budget_ = 0;
    std::uint64_t used_ = 0;
};

// One line of text as the canvas places it: the reference point, and the corner of
// the unturned cell relative to it (the font's escapement turns the cell about the
// reference point). Lengths are in canvas units.
struct TPlacedText {
    TPoint reference;
    int left = 0;
    int top = 0;
    int width = 0;   // advance width of the line
    int height = 0;  // cell height
    int ascent = 0;  // baseline below the cell's top
    int emPixels = 0;
    std::string_view face;  // the family the raster draws with
    std::u16string_view text;
};

// The drawing as shapes: a canvas with a vector side hands it every primitive,
// in canvas units, before painting it (or instead). The canvas is passed for
// its pen, brush, font and the colours its raster would use.
class TVectorSide {
public:
    virtual ~TVectorSide() = default;
    virtual void Rectangle(const TCanvas& canvas, int x1, int y1, int x2, int y2) = 0;
    // The wedge of the box's ellipse from the radial through rays[0] counter-
    // clockwise through each following one; the whole ellipse for two equal points.
    virtual void Pie(const TCanvas& canvas, int x1, int y1, int x2, int y2, std::span<const TPoint> rays) = 0;
    virtual void Polygon(const TCanvas& canvas, std::span<const TPoint> points) = 0;
    virtual void Line(const TCanvas& canvas, TPoint from, TPoint to) = 0;
    virtual void Text(const TCanvas& canvas, const TPlacedText& line) = 0;
    virtual void Pixel(const TCanvas& canvas, int x, int y, TColor color) = 0;
};

namespace raster {
class TRingStamp;
}

class TCanvas {
public:
    explicit TCanvas(TBitmap& owner);
    ~TCanvas();

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // Raster pixels per canvas unit. Everything is given in canvas units and drawn
    // magnified: a canvas pixel becomes a block, pens, fonts and dash patterns
    // grow with it. Text measures stay in canvas units (the unscaled font), so
    // layout does not depend on the scale. Held to 1..kMaxScale; NaN keeps it.
    static constexpr double kMaxScale = 4;
    void SetScale(double scale);
    double Scale() const { return scale_; }
    // The raster pixel edge of a canvas coordinate: round(c x scale), halves up.
    int PixelEdge(int c) const;

    // Pens wider than 1 are centred on the outermost pixels (an even width has
    // the odd pixel outside); without a pen the brush fills the whole box.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    // Wedge of the ellipse in the box, from the radial through (x3, y3)
    // counter-clockwise to the radial through (x4, y4).
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // A wedge too wide for its two end points to tell it from a sliver: from the
    // radial through `from` counter-clockwise through `via` to `to`, painted as
    // two wedges that meet at the radial through `via`.
    void WidePie(int x1, int y1, int x2, int y2, TPoint from, TPoint via, TPoint to);
    // Filled even-odd with the brush, then outlined through every point.
    void Polygon(std::span<const TPoint> points);
    void MoveTo(int x, int y);
    // Lines wider than 1 pixel have round ends.
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }

    // The first raster pixel of a canvas pixel's block; SetPixel fills the block.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    void SetTextAlign(TTextAlignment a) { align_ = a; }
    TTextAlignment TextAlign() const { return align_; }
    // One line of text at the reference point, in Font (rotated by Font.Escapement).
    void TextOut(int x, int y, std::u16string_view text);
    // Several lines (line breaks start a new line, no wrapping), each placed with
    // the current alignment one cell height below the one before.
    void TextOutLines(int x, int y, std::u16string_view text);
    TSize TextExtent(std::u16string_view text);
    int TextWidth(std::u16string_view text) { return TextExtent(text).cx; }
    int TextHeight(std::u16string_view text) { return TextExtent(text).cy; }
    // Widest line and total height of a multi-line text.
    TSize TextBlockExtent(std::u16string_view text);
    TTextMetric TextMetrics();

    // Every primitive from now on also goes to `side` (null: none), and to the
    // bitmap only when `paintRaster` is true. Text measuring never needs pixels.
    void SetVectorSide(TVectorSide* side, bool paintRaster = true);
    // False also on a bitmap that keeps no pixels.
    bool PaintsRaster() const;
    // Every primitive and text from now on is charged to `meter` (null: none);
    // the meter must outlive the canvas or be unset first.
    void SetWorkMeter(TWorkMeter* meter) { meter_ = meter; }
    // The colour a pixel painted in `color` gets (the nearest palette entry when indexed).
    TColor DrawnColour(TColor color) const;

private:
    void PaintPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // A shape, and the raster pixels of its box (canvas units, grown by the pen
    // and clipped to the bitmap) when it is painted, or `share` of them.
    void ChargeShape(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, double share = 1);
    // Text laid out: a unit and one per UTF-16 code unit, more for each when
    // painted with a large em (raster pixels; 0 when only measured).
    void ChargeText(std::size_t length, int paintedEm = 0);

    TBitmap& bitmap_;
    TWorkMeter* meter_ = nullptr;
    TPoint penPos_;
    TTextAlignment align_;
    TVectorSide* vector_ = nullptr;
    bool paintRaster_ = true;
    double scale_ = 1;
    std::unique_ptr<raster::TRingStamp> ringStamp_;  // made at the first ellipse
};

// Bitmap handle handed to a caller: an entry of the process-wide handle table.
using HBITMAP = std::uintptr_t;

// Largest pixel buffer a bitmap may hold; SetSize raises EOutOfResources beyond it.
inline constexpr std::int64_t kMaxBitmapBytes = std::int64_t(512) << 20;

// Whether a bitmap keeps pixels. One without keeps its format, palette and size
// only, for a drawing that goes to a vector side alone: its canvas measures text
// and knows the colours the raster would use, but paints nothing, and no size is
// too large for it.
enum class TRaster { Pixels, Absent };

class TBitmap {
public:
    explicit TBitmap(TRaster raster = TRaster::Pixels);
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    // Takes the pixels; the source is left empty (0 x 0) with its own canvas.
    TBitmap(TBitmap&& other);
    TBitmap& operator=(TBitmap&& other);
    ~TBitmap();

    // Changing the format keeps the size, clears the pixels (to 0) and gives an
    // indexed format a grey ramp as its palette until SetPalette.
    void SetPixelFormat(TPixelFormat format);
    TPixelFormat PixelFormat() const { return format_; }
    // Palette of an indexed format (2, 16 or 256 entries); empty for 24 bits.
    // Set the format first: short lists are padded with black, long ones cut,
    // and a 24-bit bitmap ignores the call.
    void SetPalette(std::vector<TColor> entries);
    const std::vector<TColor>& Palette() const { return palette_; }

    // Raises EOutOfResources ("Not enough memory for a bitmap of W x H pixels.")
    // when the pixels would pass kMaxBitmapBytes or cannot be had. Negative sizes
    // count as 0. Pixels of the area kept keep their colour; new ones are 0.
    // Without pixels only the size changes.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool HasPixels() const { return raster_ == TRaster::Pixels; }

    // Rows top-down, each RowBytes() long: 1/4-bit packed from the high bit,
    // 8-bit one index a byte, 24-bit blue, green, red. ScanLine of a row outside
    // the bitmap, or of any row without pixels, is nullptr.
    int RowBytes() const { return int(RowBytesOf(format_, width_)); }
    const std::uint8_t* ScanLine(int y) const;
    std::uint8_t* ScanLine(int y);

    // Colour of a pixel; outside the bitmap or without pixels: 0xFFFFFFFF (no colour).
    TColor Pixel(int x, int y) const;
    // Stores the colour (nearest palette entry when indexed); ignored outside
    // and without pixels.
    void SetPixel(int x, int y, TColor color);
    // Palette index of the entry nearest to a colour (exact match first).
    std::uint8_t NearestIndex(TColor color) const;

    TCanvas& Canvas() { return *canvas_; }
    void Assign(const TBitmap& other) { *this = other; }

    // Hands the pixels to the handle table and leaves this bitmap empty.
    HBITMAP ReleaseHandle();

private:
    friend class TCanvas;
    friend class TPixelWriter;
    // NearestIndex, remembering the last few colours asked for: drawing keeps
    // switching between a handful (pen, brush, font) and a miss walks the palette.
    std::uint8_t CachedIndex(TColor color);
    void ForgetCachedIndices() { cachedCount_ = cachedNext_ = 0; }
    void Reallocate(TPixelFormat format, int width, int height, bool keepPixels);

    TRaster raster_;
    TPixelFormat format_ = TPixelFormat::pf24bit;
    int width_ = 0;
    int height_ = 0;
    std::vector<TColor> palette_;
    std::vector<std::uint8_t> pixels_;
    std::unique_ptr<TCanvas> canvas_;
    struct TCachedIndex {
        TColor color = 0;
        std::uint8_t index = 0;
    };
    std::array<TCachedIndex, 4> cachedIndices_{};
    int cachedCount_ = 0;  // entries in use
    int cachedNext_ = 0;   // entry the next miss replaces
};

// The process-wide handle table: a handle stays valid until DeleteObject.
struct THandleInfo {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
};
bool DeleteObject(HBITMAP handle);
// False when the handle is not in the table.
bool GetHandleInfo(HBITMAP handle, THandleInfo& info);
// A copy of the bitmap behind a handle; raises EInvalidGraphic for an unknown handle.
TBitmap BitmapFromHandle(HBITMAP handle);

// Windows BMP file (file header, information header, colour table, bottom-up rows).
std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap);

}  // namespace pv
