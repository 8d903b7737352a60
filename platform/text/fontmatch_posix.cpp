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

}  // namespace

FaceMatch MatchFace(const std::string& family, bool bold, bool italic) {
    Pattern pattern(FcPatternCreate());
    if (!pattern) throw EOutOfResources("Out of memory.");
    if (!family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(Config(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(Config(), pattern.get(), &result));
    FaceMatch out;
    if (!match) return out;
    out.file = StringOf(match.get(), FC_FILE);
    out.index = IntegerOf(match.get(), FC_INDEX, 0);
    out.family = StringOf(match.get(), FC_FAMILY);
    return out;
}

}  // namespace pv::text::detail
