// FreeType faces, their sizes and their glyphs, kept for the life of the process.
// FreeType objects are not thread-safe, so each store is used by one thread at
// a time; a few stores, each behind its own lock, let threads draw text at once.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <tuple>
#include <unordered_map>

#include "platform/errors.h"
#include "platform/text/fontstore.h"
#include "platform/text/layout.h"
#include "platform/text/utf.h"

namespace pv::text::detail {
namespace {

constexpr int kMinEm = 1;
constexpr int kMaxEm = 2048;
// Bounds on what scripts can make each store keep: distinct names, sizes and
// glyph ink.
constexpr size_t kMaxNames = 1024;
constexpr size_t kMaxSizes = 256;
constexpr size_t kMaxGlyphBytes = size_t{8} << 20;
// Lines whose measures are remembered: how many, and how long at most.
constexpr size_t kMeasuredLines = 32;
constexpr size_t kMaxMeasuredLength = 256;
// Bounds on the faces standing in for one face's missing characters of one
// script, and on the system searches made to find them.
constexpr size_t kMaxFallbacks = 4;
constexpr int kMaxSearches = 16;
// Widths stop growing here, far beyond any bitmap, so sums never overflow.
constexpr long long kMaxExtent = 1 << 30;

struct HbFaceDeleter {
    void operator()(hb_face_t* f) const { hb_face_destroy(f); }
};
struct HbFontDeleter {
    void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};

// One opened font file with the design-unit figures the metrics come from.
struct FontFile {
    FT_Face face = nullptr;
    std::string path;
    int index = 0;
    std::unique_ptr<hb_face_t, HbFaceDeleter> shaping;  // made when a run is first shaped
    std::shared_ptr<const std::vector<unsigned char>> data;  // the bytes of a face opened from memory
    int unitsPerEm = 2048;
    int winAscent = 0;
    int winDescent = 0;
    int avgCharWidth = 0;
    int underlinePosition = 0;  // top of the line, above the baseline
    int underlineThickness = 0;
    int strikePosition = 0;  // top of the line, above the baseline
    int strikeThickness = 0;
    int sizedEm = 0;  // pixel size the face is set to now
};

struct Face;

// The faces that stand in for one face's missing characters of one script, in
// the order they are tried; chosen as characters need them and kept.
struct Fallbacks {
    bool seeded = false;  // the preferred families have been looked up
    std::vector<Face*> faces;
    int searches = 0;
};

struct Face {
    FontFile* file = nullptr;
    std::string family;
    std::string path;
    bool embolden = false;
    bool oblique = false;
    std::map<unsigned, Fallbacks> fallbacks;  // by script
};

struct SizedFace {
    Face* face = nullptr;
    int em = 0;
    FaceMetrics metrics;
    std::unordered_map<std::uint64_t, GlyphInk> glyphs;  // by glyph index and escapement
    std::unique_ptr<hb_font_t, HbFontDeleter> shaping;    // made when a run is first shaped
};

// A glyph of a laid-out line: pen position from the line's start, y down from the baseline.
struct Placed {
    SizedFace* sized = nullptr;
    FT_UInt index = 0;
    int x = 0;
    int y = 0;
};

bool Has(const Face& face, char32_t cp) { return FT_Get_Char_Index(face.file->face, cp) != 0; }

bool SameFamily(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                  std::tolower(static_cast<unsigned char>(y)); });
}

// 26.6 to whole pixels, halves up.
int Pixels(long long v26) { return static_cast<int>((v26 + 32) >> 6); }

int Advance(long long pen, long long by) { return static_cast<int>(std::clamp(pen + by, -kMaxExtent, kMaxExtent)); }

std::uint64_t GlyphKey(FT_UInt index, int escapement) {
    return (std::uint64_t{index} << 12) | static_cast<std::uint64_t>(escapement);
}

int ScaleRound(long long units, int em, int unitsPerEm) {
    return static_cast<int>(std::llround(static_cast<double>(units) * em / unitsPerEm));
}

// Windows rounds cell ascent and descent up to whole pixels.
int ScaleCeil(long long units, int em, int unitsPerEm) {
    return static_cast<int>(std::ceil(static_cast<double>(units) * em / unitsPerEm));
}

FaceMetrics MetricsAt(const FontFile& f, int em) {
    FaceMetrics m;
    Metrics& c = m.cell;
    c.ascent = ScaleCeil(f.winAscent, em, f.unitsPerEm);
    c.descent = ScaleCeil(f.winDescent, em, f.unitsPerEm);
    c.height = c.ascent + c.descent;
    c.internalLeading = c.height - em;
    c.aveCharWidth = ScaleRound(f.avgCharWidth, em, f.unitsPerEm);
    // Lines stay inside the cell however odd the font's figures are.
    m.underlineThickness = std::clamp(ScaleRound(f.underlineThickness, em, f.unitsPerEm), 1, std::max(1, c.height));
    m.underlineTop = std::clamp(-ScaleRound(f.underlinePosition, em, f.unitsPerEm), -c.ascent,
                                std::max(-c.ascent, c.descent - m.underlineThickness));
    m.strikeThickness = std::clamp(ScaleRound(f.strikeThickness, em, f.unitsPerEm), 1, std::max(1, c.height));
    m.strikeTop = std::clamp(-ScaleRound(f.strikePosition, em, f.unitsPerEm), -c.ascent,
                             std::max(-c.ascent, c.descent - m.strikeThickness));
    return m;
}

// Em height for a requested size: positive is the em, negative the cell height
// (the largest em whose cell is no taller, give or take the rounding up).
int EmFor(const FontFile& f, int requested) {
    long long em = requested;
    if (requested < 0) {
        const long long cell = std::max(1, f.winAscent + f.winDescent);
        em = -static_cast<long long>(requested) * f.unitsPerEm / cell;
    }
    return static_cast<int>(std::clamp<long long>(em, kMinEm, kMaxEm));
}

void ReadFigures(FontFile& f) {
    FT_Face face = f.face;
    f.unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    f.winAscent = std::max<int>(0, face->ascender);
    f.winDescent = std::max<int>(0, -face->descender);
    f.avgCharWidth = f.unitsPerEm / 2;
    f.underlinePosition = face->underline_position;
    f.underlineThickness = face->underline_thickness;
    f.strikePosition = f.unitsPerEm / 4;
    f.strikeThickness = f.underlineThickness;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            f.winAscent = os2->usWinAscent;
            f.winDescent = os2->usWinDescent;
        }
        if (os2->xAvgCharWidth > 0) f.avgCharWidth = os2->xAvgCharWidth;
        if (os2->yStrikeoutSize > 0) {
            f.strikePosition = os2->yStrikeoutPosition;
            f.strikeThickness = os2->yStrikeoutSize;
        }
    }
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
        post && post->underlineThickness > 0) {
        f.underlinePosition = post->underlinePosition;
        f.underlineThickness = post->underlineThickness;
    }
}

bool PixelSet(const FT_Bitmap& b, const unsigned char* row, unsigned col) {
    if (b.pixel_mode == FT_PIXEL_MODE_MONO) return row[col >> 3] & (0x80 >> (col & 7));
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY) return row[col] >= 128;
    return false;
}

// Next column from `col` whose pixel is `set` (or the width); whole bytes of a
// monochrome row are skipped at once, which matters for large glyphs.
unsigned NextColumn(const FT_Bitmap& b, const unsigned char* row, unsigned col, bool set) {
    const unsigned char skip = set ? 0x00 : 0xFF;
    while (col < b.width) {
        if (b.pixel_mode == FT_PIXEL_MODE_MONO && (col & 7) == 0 && row[col >> 3] == skip) {
            col += 8;
        } else {
            if (PixelSet(b, row, col) == set) return col;
            ++col;
        }
    }
    return b.width;
}

// Runs of set pixels of a rendered bitmap whose top-left pixel is (left, top).
std::vector<Span> SpansOf(const FT_Bitmap& b, int left, int top) {
    std::vector<Span> spans;
    const unsigned stride = static_cast<unsigned>(std::abs(b.pitch));
    for (unsigned r = 0; r < b.rows; ++r) {
        const unsigned stored = b.pitch >= 0 ? r : b.rows - 1 - r;
        const unsigned char* row = b.buffer + static_cast<size_t>(stored) * stride;
        for (unsigned c = NextColumn(b, row, 0, true); c < b.width;) {
            const unsigned end = std::min(NextColumn(b, row, c, false), b.width);
            spans.push_back({top + int(r), left + int(c), left + int(end)});
            c = NextColumn(b, row, end, true);
        }
    }
    return spans;
}

void SetBounds(GlyphInk& g) {
    if (g.ink.empty()) return;
    g.left = g.top = INT32_MAX;
    g.right = g.bottom = INT32_MIN;
    for (const Span& s : g.ink) {
        g.left = std::min(g.left, s.x0);
        g.right = std::max(g.right, s.x1);
        g.top = std::min(g.top, s.y);
        g.bottom = std::max(g.bottom, s.y + 1);
    }
}

// Turns a glyph's pixels by quarter * 90 degrees counter-clockwise, exactly:
// pixel (x, y) goes where its centre goes, e.g. to (y, -x - 1) for one quarter.
GlyphInk TurnQuarter(const GlyphInk& g, int quarter) {
    GlyphInk out;
    out.advance = g.advance;
    if (g.ink.empty()) return out;
    const int w = g.right - g.left, h = g.bottom - g.top;
    const bool across = quarter % 2 == 1;
    const int tw = across ? h : w, th = across ? w : h;
    std::vector<unsigned char> turned(static_cast<size_t>(tw) * th);
    int tx0 = 0, ty0 = 0;  // top-left of the turned box
    switch (quarter) {
        case 1: tx0 = g.top; ty0 = -g.right; break;
        case 2: tx0 = -g.right; ty0 = -g.bottom; break;
        default: tx0 = -g.bottom; ty0 = g.left; break;
    }
    for (const Span& s : g.ink) {
        for (int x = s.x0; x < s.x1; ++x) {
            int qx, qy;
            switch (quarter) {
                case 1: qx = s.y; qy = -x - 1; break;
                case 2: qx = -x - 1; qy = -s.y - 1; break;
                default: qx = -s.y - 1; qy = x; break;
            }
            turned[static_cast<size_t>(qy - ty0) * tw + (qx - tx0)] = 1;
        }
    }
    for (int y = 0; y < th; ++y) {
        for (int x = 0; x < tw;) {
            if (!turned[static_cast<size_t>(y) * tw + x]) { ++x; continue; }
            const int start = x;
            while (x < tw && turned[static_cast<size_t>(y) * tw + x]) ++x;
            out.ink.push_back({ty0 + y, tx0 + start, tx0 + x});
        }
    }
    SetBounds(out);
    return out;
}

// Counter-clockwise on screen is counter-clockwise in FreeType's y-up frame too.
FT_Matrix Rotation(int escapement) {
    const double a = escapement * M_PI / 1800.0;
    const FT_Fixed c = static_cast<FT_Fixed>(std::lround(std::cos(a) * 65536.0));
    const FT_Fixed s = static_cast<FT_Fixed>(std::lround(std::sin(a) * 65536.0));
    return FT_Matrix{c, -s, s, c};
}

class Store {
public:
    Store() {
        if (FT_Init_FreeType(&library_)) throw EOutOfResources("The font library could not be started.");
        buffer_ = hb_buffer_create();
        if (!hb_buffer_allocation_successful(buffer_)) {
            FT_Done_FreeType(library_);
            throw EOutOfResources("The font library could not be started.");
        }
    }
    ~Store() {
        hb_buffer_destroy(buffer_);
        for (auto& [key, file] : files_) FT_Done_Face(file.face);
        FT_Done_FreeType(library_);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    LineMetrics Visit(const FontSpec& font, std::u32string_view text, int escapement, const GlyphVisitor& visit) {
        if (!visit) return Measure(font, text);
        return VisitLine(font, text, escapement, visit);
    }

    FaceInfo Describe(const FontSpec& font) {
        const Face& face = Resolve(font);
        return {face.family, face.path, face.embolden, face.oblique};
    }

private:
    // A chart measures a text to place it, may measure it again to align it and
    // hands it to a vector side, which needs its width too; every text call asks
    // for its font's metrics. The last few short lines measured are remembered.
    LineMetrics Measure(const FontSpec& font, std::u32string_view text) {
        const std::span<const Measured> known(measured_.data(), measuredCount_);
        const auto same = [&](const Measured& m) { return m.text == text && m.font == font; };
        if (const auto it = std::ranges::find_if(known, same); it != known.end()) return it->metrics;
        const LineMetrics metrics = VisitLine(font, text, 0, nullptr);
        if (text.size() <= kMaxMeasuredLength) {
            measured_[nextMeasured_] = {font, std::u32string(text), metrics};
            nextMeasured_ = (nextMeasured_ + 1) % measured_.size();
            measuredCount_ = std::min(measuredCount_ + 1, measured_.size());
        }
        return metrics;
    }

    LineMetrics VisitLine(const FontSpec& font, std::u32string_view text, int escapement, const GlyphVisitor& visit) {
        // Sizes are forgotten only here: a line's layout holds on to several.
        if (sizes_.size() >= kMaxSizes) {
            sizes_.clear();
            glyphBytes_ = 0;
        }
        SizedFace& sized = Sized(Resolve(font), font);
        long long width = 0;
        const std::vector<Placed> glyphs = Lay(sized, font, text, width);
        if (visit)
            for (const Placed& p : glyphs) visit(sized.metrics, Glyph(*p.sized, p.index, escapement), p.x, p.y);
        return {sized.metrics, width};
    }

    SizedFace& Sized(Face& face, const FontSpec& font) { return SizedAt(face, EmFor(*face.file, font.emPixels)); }

    SizedFace& SizedAt(Face& face, int em) {
        if (auto it = sizes_.find({&face, em}); it != sizes_.end()) return it->second;
        SizedFace& sized = sizes_[{&face, em}];
        sized.face = &face;
        sized.em = em;
        sized.metrics = MetricsAt(*face.file, em);
        return sized;
    }

    Face& Resolve(const FontSpec& font) {
        std::u16string key(1, char16_t((font.bold ? 1 : 0) | (font.italic ? 2 : 0)));
        key += font.name;
        if (auto it = names_.find(key); it != names_.end()) return *it->second;
        if (names_.size() >= kMaxNames) names_.clear();
        Face* face = Open(MatchFace(ToUtf8(font.name), font.bold, font.italic), font);
        if (!face) face = Open(MatchFace("sans-serif", font.bold, font.italic), font);
        if (!face) throw EOutOfResources("No usable font is installed.");
        names_[key] = face;
        return *face;
    }

    Face* Open(const FaceMatch& match, const FontSpec& font) {
        if (match.file.empty()) return nullptr;
        FontFile* file = OpenFile(match);
        if (!file) return nullptr;
        // The file's own style flags tell whether it is the style asked for: the
        // weight and slant fontconfig reports echo the request for some files.
        const bool embolden = font.bold && !(file->face->style_flags & FT_STYLE_FLAG_BOLD);
        const bool oblique = font.italic && !(file->face->style_flags & FT_STYLE_FLAG_ITALIC);
        return &faces_.try_emplace({match.file, match.index, embolden, oblique},
                                   Face{file, match.family, match.file, embolden, oblique, {}})
                    .first->second;
    }

    FT_Face OpenFace(const FaceMatch& match, int index) {
        FT_Face face = nullptr;
        const FT_Error error =
            match.data ? FT_New_Memory_Face(library_, match.data->data(), FT_Long(match.data->size()), index, &face)
                       : FT_New_Face(library_, match.file.c_str(), index, &face);
        return error ? nullptr : face;
    }

    // The face of a collection whose family is the one matched (the first if none is).
    int FaceInCollection(const FaceMatch& match) {
        FT_Face probe = OpenFace(match, -1);
        const long count = probe ? probe->num_faces : 0;
        if (probe) FT_Done_Face(probe);
        for (int i = 0; i < count; ++i) {
            FT_Face face = OpenFace(match, i);
            const bool named = face && face->family_name && SameFamily(face->family_name, match.family);
            if (face) FT_Done_Face(face);
            if (named) return i;
        }
        return 0;
    }

    FontFile* OpenFile(const FaceMatch& match) {
        const std::string& path = match.file;
        const int index = match.index;
        if (auto it = files_.find({path, index}); it != files_.end()) return &it->second;
        const int inFile = index < 0 ? FaceInCollection(match) : index;
        FT_Face face = OpenFace(match, inFile);
        if (!face) return nullptr;
        if (!FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return nullptr;
        }
        FontFile& file = files_[{path, index}];
        file.face = face;
        file.path = path;
        file.index = inFile;
        file.data = match.data;
        ReadFigures(file);
        return &file;
    }

    // The line as it always was laid out, when every character is simple and in
    // the requested face (controls keep its box); false, with nothing added, otherwise.
    bool LayPlain(std::vector<Placed>& out, SizedFace& sized, std::u32string_view text, long long& pen) {
        const Face& face = *sized.face;
        for (char32_t cp : text)
            if (!IsSimple(cp) || (!IsControl(cp) && !Has(face, cp))) return false;
        AddNominal(out, sized, text, 0, text.size(), pen);
        return true;
    }

    void AddNominal(std::vector<Placed>& out, SizedFace& sized, std::u32string_view text, size_t begin, size_t end,
                    long long& pen) {
        FT_Face face = sized.face->file->face;
        for (size_t i = begin; i < end; ++i) {
            const FT_UInt index = FT_Get_Char_Index(face, text[i]);
            out.push_back({&sized, index, static_cast<int>(pen), 0});
            pen = Advance(pen, Glyph(sized, index, 0).advance);
        }
    }

    // Whole pixels: the glyph's hinted advance, changed by as much as shaping
    // changed its own; marks that shaping sets on their base take none.
    void AddShaped(std::vector<Placed>& out, SizedFace& sized, std::u32string_view text, const Run& run,
                   long long& pen) {
        for (const ShapedGlyph& g : Shape(ShapingFont(sized), buffer_, text, run)) {
            out.push_back({&sized, g.index, Advance(pen, Pixels(g.xOffset)), -Pixels(g.yOffset)});
            if (g.advance != 0)
                pen = Advance(pen, Glyph(sized, g.index, 0).advance + Pixels(g.advance - g.nominalAdvance));
        }
    }

    std::vector<Placed> Lay(SizedFace& primary, const FontSpec& font, std::u32string_view text, long long& width) {
        std::vector<Placed> out;
        out.reserve(text.size());
        long long pen = 0;
        if (!LayPlain(out, primary, text, pen)) {
            const std::vector<unsigned char> levels = BidiLevels(text);
            const std::vector<hb_script_t> scripts = Scripts(text);
            std::vector<Face*> faces;  // distinct faces of the line
            std::vector<int> faceOf(text.size());
            Face* previous = nullptr;
            for (size_t i = 0; i < text.size(); ++i) {
                previous = FaceFor(*primary.face, font, text[i], scripts[i], previous);
                const auto at = std::find(faces.begin(), faces.end(), previous);
                faceOf[i] = static_cast<int>(at - faces.begin());
                if (at == faces.end()) faces.push_back(previous);
            }
            for (const Run& run : VisualRuns(levels, scripts, faceOf)) {
                SizedFace& sized = SizedAt(*faces[run.face], primary.em);
                if (IsSimpleRun(text, run))
                    AddNominal(out, sized, text, run.begin, run.end, pen);
                else
                    AddShaped(out, sized, text, run, pen);
            }
        }
        width = pen;
        return out;
    }

    // The face for one character: with the mark or format character before it,
    // the requested face, or the first stand-in for the script that has it; the
    // requested face's box when none does.
    Face* FaceFor(Face& primary, const FontSpec& font, char32_t cp, hb_script_t script, Face* previous) {
        if (IsIgnorable(cp)) return previous ? previous : &primary;  // shaping hides it in any face
        if (previous && JoinsPrevious(cp) && Has(*previous, cp)) return previous;
        if (IsControl(cp) || Has(primary, cp)) return &primary;
        Fallbacks& chain = primary.fallbacks[script];
        if (!chain.seeded) Seed(chain, primary, font, script);
        for (Face* face : chain.faces)
            if (Has(*face, cp)) return face;
        if (chain.faces.size() < kMaxFallbacks && chain.searches < kMaxSearches) {
            ++chain.searches;
            Face* found = Open(MatchCovering(ToUtf8(font.name), font.bold, font.italic, cp), font);
            if (found && Has(*found, cp)) {
                chain.faces.push_back(found);
                return found;
            }
        }
        return &primary;
    }

    void Seed(Fallbacks& chain, const Face& primary, const FontSpec& font, hb_script_t script) {
        chain.seeded = true;
        for (const std::string& family : PreferredFallbacks(script)) {
            const FaceMatch match = MatchFace(family, font.bold, font.italic);
            if (!SameFamily(match.family, family)) continue;  // not installed
            if (Face* face = Open(match, font); face && face != &primary) chain.faces.push_back(face);
        }
    }

    hb_font_t* ShapingFont(SizedFace& sized) {
        if (!sized.shaping) {
            sized.shaping.reset(hb_font_create(ShapingFace(*sized.face->file)));
            hb_font_set_scale(sized.shaping.get(), sized.em * 64, sized.em * 64);
        }
        return sized.shaping.get();
    }

    static hb_face_t* ShapingFace(FontFile& file) {
        if (!file.shaping) {
            hb_blob_t* blob = file.data ? hb_blob_create(reinterpret_cast<const char*>(file.data->data()),
                                                         static_cast<unsigned>(file.data->size()),
                                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr)
                                        : hb_blob_create_from_file(file.path.c_str());
            file.shaping.reset(hb_face_create(blob, static_cast<unsigned>(file.index)));
            hb_blob_destroy(blob);
        }
        return file.shaping.get();
    }

    void ForgetGlyphs() {
        for (auto& [key, sized] : sizes_) sized.glyphs.clear();
        glyphBytes_ = 0;
    }

    // Glyphs are kept by glyph index, so every missing character shares one .notdef.
    const GlyphInk& Glyph(SizedFace& sized, FT_UInt index, int escapement) {
        const std::uint64_t key = GlyphKey(index, escapement);
        if (auto it = sized.glyphs.find(key); it != sized.glyphs.end()) return it->second;
        // Nothing handed out earlier is still in use here, so the caches may start afresh.
        if (glyphBytes_ > kMaxGlyphBytes) ForgetGlyphs();
        GlyphInk glyph = escapement % 900 == 0 && escapement != 0
                             ? TurnQuarter(Glyph(sized, index, 0), escapement / 900)
                             : Raster(sized, index, escapement);
        glyphBytes_ += sizeof(GlyphInk) + glyph.ink.size() * sizeof(Span);
        return sized.glyphs.emplace(key, std::move(glyph)).first->second;
    }

    // Hinted for monochrome and rendered without anti-aliasing. Characters the face
    // lacks come here as glyph 0, its .notdef box. Angles other than quarter turns
    // rotate the hinted outline before it is rendered.
    GlyphInk Raster(const SizedFace& sized, FT_UInt index, int escapement) {
        FontFile& file = *sized.face->file;
        FT_Face face = file.face;
        if (file.sizedEm != sized.em) {
            if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(sized.em))) return {};
            file.sizedEm = sized.em;
        }
        GlyphInk glyph;
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO)) return glyph;
        FT_GlyphSlot slot = face->glyph;
        const bool outline = slot->format == FT_GLYPH_FORMAT_OUTLINE;
        if (outline && sized.face->oblique) FT_GlyphSlot_Oblique(slot);
        if (outline && sized.face->embolden) FT_GlyphSlot_Embolden(slot);
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (escapement != 0) {
            if (!outline) return glyph;
            const FT_Matrix turn = Rotation(escapement);
            FT_Outline_Transform(&slot->outline, &turn);
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0)
            glyph.ink = SpansOf(slot->bitmap, slot->bitmap_left, -slot->bitmap_top);
        SetBounds(glyph);
        return glyph;
    }

    FT_Library library_ = nullptr;
    // Files and faces are few (bounded by the installed fonts) and keep their addresses.
    std::map<std::pair<std::string, int>, FontFile> files_;
    std::map<std::tuple<std::string, int, bool, bool>, Face> faces_;
    std::unordered_map<std::u16string, Face*> names_;
    std::map<std::pair<Face*, int>, SizedFace> sizes_;
    size_t glyphBytes_ = 0;
    hb_buffer_t* buffer_ = nullptr;
    struct Measured {
        FontSpec font;
        std::u32string text;
        LineMetrics metrics;
    };
    std::array<Measured, kMeasuredLines> measured_{};
    size_t measuredCount_ = 0;  // entries in use
    size_t nextMeasured_ = 0;   // entry the next measure replaces
};

// Text is drawn while its glyphs are visited, so one shared store would make
// threads that render separate objects wait on each other; one store a thread
// would start cold in every new thread (servers that start one per request).
// A thread takes the first free store of a few, starting at its own (so a busy
// thread keeps its store warm in its core's cache), and waits only when all are
// busy; the stores are made when first needed. The thread's own slot is a plain
// number: nothing per thread needs destroying when a host's thread ends.
template <class Work>
auto WithStore(Work&& work) {
    constexpr std::size_t kStores = 8;
    struct Slot {
        std::mutex mutex;
        std::unique_ptr<Store> store;
    };
    static std::array<Slot, kStores> slots;
    static std::atomic<std::size_t> threadsSeen{0};
    thread_local const std::size_t home = threadsSeen++ % kStores;
    auto use = [&](Slot& slot) {
        if (!slot.store) slot.store = std::make_unique<Store>();
        return work(*slot.store);
    };
    for (std::size_t i = 0; i < kStores; ++i) {
        Slot& slot = slots[(home + i) % kStores];
        if (std::unique_lock lock(slot.mutex, std::try_to_lock); lock.owns_lock()) return use(slot);
    }
    std::lock_guard lock(slots[home].mutex);
    return use(slots[home]);
}

}  // namespace

LineMetrics VisitGlyphs(const FontSpec& font, std::u32string_view text, int escapement, const GlyphVisitor& visit) {
    return WithStore([&](Store& store) { return store.Visit(font, text, escapement, visit); });
}

}  // namespace pv::text::detail

namespace pv::text {

FaceInfo DescribeFace(const FontSpec& font) {
    return detail::WithStore([&](detail::Store& store) { return store.Describe(font); });
}

}  // namespace pv::text
