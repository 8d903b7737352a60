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
    int index = 0;
    std::string family;
    std::shared_ptr<const std::vector<unsigned char>> data;
};

// Best installed face for a family name ("" for the default sans face).
FaceMatch MatchFace(const std::string& family, bool bold, bool italic);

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

using GlyphVisitor = std::function<void(const FaceMetrics&, const GlyphInk&)>;

// Visits the glyphs of `text` in order, turned by `escapement` (0..3599 tenths of a
// degree counter-clockwise), all under one lock; returns the face's metrics.
// A visitor must not call back into the text layer.
FaceMetrics VisitGlyphs(const FontSpec& font, std::u32string_view text, int escapement,
                        const GlyphVisitor& visit);

}  // namespace pv::text::detail
