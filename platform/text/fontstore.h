// Inside the text layer: fonts found through the system's font lookup (fontconfig,
// or GDI on Windows), opened with FreeType,
// sized, and their glyphs rasterised once and kept. Not for use outside
// platform/text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace pv::text::detail {

// What the system chose for a name and style: a font file, or the file's bytes
// where the system hands out bytes rather than paths (GDI's GetFontData).
struct FaceMatch {
    std::string file;  // empty when nothing matched; with `data`, a name for the bytes
    int index = 0;  // in a collection; -1: the face of `family` in it
    std::string family;
    std::shared_ptr<const std::vector<unsigned char>> data;
};

// Best installed face for a family name ("" for the default sans face).
FaceMatch MatchFace(const std::string& family, bool bold, bool italic);
// An installed face that has `cp`, the family's own substitutes first where the
// system ranks them (fontconfig); empty when no face has it.
FaceMatch MatchCovering(const std::string& family, bool bold, bool italic, char32_t cp);
// Families tried first for characters of `script` (an hb_script_t) that a face lacks.
const std::vector<std::string>& PreferredFallbacks(unsigned script);

// One glyph's monochrome pixels, relative to its pen origin on the baseline.
struct GlyphInk {
    int advance = 0;  // hinted advance of the unturned glyph, whole pixels
    std::vector<Span> ink;
    int left = 0, top = 0, right = 0, bottom = 0;  // bounds of ink, right and bottom excluded
};

// Cell metrics of a sized face, and where its lines go (rows from the baseline, y down).
struct FaceMetrics {
    Metrics cell;
    int underlineTop = 0;
    int underlineThickness = 1;
    int strikeTop = 0;
    int strikeThickness = 1;
};

// A glyph with its pen position from the start of the line on the baseline (y
// down); the metrics are the line's, which are the requested face's.
using GlyphVisitor = std::function<void(const FaceMetrics&, const GlyphInk&, int x, int y)>;

// The requested face's metrics, which are the line's, and the line's advance width.
struct LineMetrics {
    FaceMetrics face;
    long long width = 0;
};

// Lays out one line (faces per character, bidirectional order, shaping) and
// visits its glyphs, turned by `escapement` (0..3599 tenths of a degree
// counter-clockwise), all under one lock. A visitor must not call back into the
// text layer; without one, only the metrics are worked out.
LineMetrics VisitGlyphs(const FontSpec& font, std::u32string_view text, int escapement,
                        const GlyphVisitor& visit = nullptr);

}  // namespace pv::text::detail
