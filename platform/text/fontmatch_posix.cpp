// Family names to font files through fontconfig. Its configuration maps the
// common Windows names to metric-compatible faces ("Arial" to Liberation Sans)
// and appends the default sans face, so an unknown name still finds a font.
#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/errors.h"
#include "platform/text/fontstore.h"

namespace pv::text::detail {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};

FcConfig* Config() {
    static const std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    return config.get();
}

std::string StringOf(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s) return {};
    return reinterpret_cast<const char*>(s);
}

int IntegerOf(FcPattern* p, const char* object, int fallback) {
    int value = fallback;
    return FcPatternGetInteger(p, object, 0, &value) == FcResultMatch ? value : fallback;
}


// A request for a family and style, with fontconfig's substitutions applied;
// `cp`, when given, asks for a face that has that character.
Pattern Request(const std::string& family, bool bold, bool italic, char32_t cp = 0) {
    Pattern pattern(FcPatternCreate());
    if (!pattern) throw EOutOfResources("Out of memory.");
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (cp != 0) {
        const std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> wanted(FcCharSetCreate(), FcCharSetDestroy);
        if (!wanted || !FcCharSetAddChar(wanted.get(), cp)) throw EOutOfResources("Out of memory.");
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    }
    FcConfigSubstitute(Config(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

FaceMatch MatchOf(FcPattern* font) {
    FaceMatch out;
    out.file = StringOf(font, FC_FILE);
    out.index = IntegerOf(font, FC_INDEX, 0);
    out.family = StringOf(font, FC_FAMILY);
    return out;
}

bool Covers(FcPattern* font, char32_t cp) {
    FcCharSet* charset = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch && FcCharSetHasChar(charset, cp);
}

}  // namespace

FaceMatch MatchFace(const std::string& family, bool bold, bool italic) {
    Pattern pattern = Request(family, bold, italic);
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(Config(), pattern.get(), &result));
    return match ? MatchOf(match.get()) : FaceMatch{};
}

// fontconfig's sort puts the faces that have the character first and, among
// them, the family's own substitutes before the rest.
FaceMatch MatchCovering(const std::string& family, bool bold, bool italic, char32_t cp) {
    Pattern pattern = Request(family, bold, italic, cp);
    FcResult result = FcResultNoMatch;
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> sorted(
        FcFontSort(Config(), pattern.get(), FcFalse, nullptr, &result), FcFontSetDestroy);
    if (!sorted) return {};
    for (int i = 0; i < sorted->nfont; ++i)
        if (Covers(sorted->fonts[i], cp)) return MatchOf(sorted->fonts[i]);
    return {};
}

}  // namespace pv::text::detail
