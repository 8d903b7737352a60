// Cutting a line into runs: scripts (HarfBuzz's Unicode data), and the display
// order of the runs (the levels come from bidi.cpp).
#include <fribidi.h>

#include <algorithm>
#include <climits>

#include "platform/text/layout.h"

namespace pv::text::detail {
namespace {

// Looked up once and kept in a function-local static, so every query below uses the same Unicode
// table.
hb_unicode_funcs_t* Unicode() {
    static hb_unicode_funcs_t* const funcs = hb_unicode_funcs_get_default();
    return funcs;
}

bool IsMark(hb_unicode_general_category_t category) {
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Standard variation selectors, the supplement range, and the Mongolian free variation selectors.
bool IsVariationSelector(char32_t cp) {
    return (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF) || (cp >= 0x180B && cp <= 0x180D);
}

// Arabic numbers, explicit and isolate controls, boundary neutrals and non-spacing marks count as
// well, so any of them keeps a character off the simple path.
bool IsRightToLeftType(FriBidiCharType type) {
    return FRIBIDI_IS_RTL(type) || type == FRIBIDI_TYPE_AN || FRIBIDI_IS_EXPLICIT_OR_ISOLATE_OR_BN_OR_NSM(type);
}

bool Inherits(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

}  // namespace

// C0 controls below 0x20, then DEL and the C1 range 0x7F..0x9F.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

bool IsIgnorable(char32_t cp) {
    return hb_unicode_general_category(Unicode(), cp) == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
           IsVariationSelector(cp);
}

bool JoinsPrevious(char32_t cp) { return IsIgnorable(cp) || IsMark(hb_unicode_general_category(Unicode(), cp)); }

bool IsSimple(char32_t cp) {
    // Everything below U+0300 is simple without any lookup.
    if (cp < 0x300) return true;
    const hb_script_t script = hb_unicode_script(Unicode(), cp);
    if (script != HB_SCRIPT_LATIN && script != HB_SCRIPT_GREEK && script != HB_SCRIPT_CYRILLIC &&
        script != HB_SCRIPT_COMMON)
        return false;
    return !JoinsPrevious(cp) && !IsRightToLeftType(fribidi_get_bidi_type(cp));
}

// Example "1a": '1' is Common and 'a' is Latin, so the loop gives Common, Latin; firstReal is 1,
// and the fill gives index 0 Latin too.
std::vector<hb_script_t> Scripts(std::u32string_view text) {
    std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_COMMON);
    hb_script_t current = HB_SCRIPT_COMMON;
    std::size_t firstReal = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const hb_script_t own = hb_unicode_script(Unicode(), text[i]);
        if (!Inherits(own)) {
            current = own;
            firstReal = std::min(firstReal, i);
        }
        scripts[i] = current;
    }
    // When no character has a script of its own, firstReal stays at size and every entry stays
    // Common.
    if (firstReal < text.size()) std::fill_n(scripts.begin(), firstReal, scripts[firstReal]);
    return scripts;
}

// `scripts` and `faces` are indexed alongside `levels`, so all three need the same length.
std::vector<Run> VisualRuns(const std::vector<unsigned char>& levels, const std::vector<hb_script_t>& scripts,
                            const std::vector<int>& faces) {
    std::vector<Run> runs;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // A new run starts at the first character whose level, script or face differs from the run
        // before it.
        if (runs.empty() || runs.back().level != levels[i] || runs.back().script != scripts[i] ||
            runs.back().face != faces[i])
            runs.push_back({i, i, levels[i], scripts[i], faces[i]});
        runs.back().end = i + 1;
    }
    // From the highest level down to the lowest odd one, reverse every stretch of
    // runs at that level or above.
    unsigned char highest = 0, lowestOdd = UCHAR_MAX;
    for (const Run& r : runs) {
        highest = std::max(highest, r.level);
        if (r.level % 2) lowestOdd = std::min(lowestOdd, r.level);
    }
    // With no odd level, lowestOdd stays UCHAR_MAX and nothing is reversed. Example: levels
    // 0,1,2,1 give runs A,B,C,D; the level 2 pass leaves C alone, and the level 1 pass reverses
    // B..D, giving A,D,C,B.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (auto it = runs.begin(); it != runs.end();) {
            if (it->level < level) {
                ++it;
                continue;
            }
            // The stretch ends at the first run below this level, or at the end.
            auto end = std::find_if(it, runs.end(), [&](const Run& r) { return r.level < level; });
            std::reverse(it, end);
            it = end;
        }
    }
    return runs;
}

bool IsSimpleRun(std::u32string_view text, const Run& run) {
    // An odd level is right to left, which never takes the simple path.
    if (run.level % 2) return false;
    for (std::size_t i = run.begin; i < run.end; ++i)
        if (!IsSimple(text[i])) return false;
    return true;
}

}  // namespace pv::text::detail
